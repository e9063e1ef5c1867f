/*
 * Plots the mapping of a density calibration, for one step or for all of them. The setters keep
 * the pointers and rescale when the object of the current mode changes. Draw runs the base class's
 * DrawGraph, which calls SetUpGraphScale again for fresh limits and then samples the curve through
 * GetYFor, so both must follow the same mode.
 */
#include "shared/widgets/CCalibrationGraphPane.h"

#include "foundation/Failure.h"
#include "image/CDensityCalibration.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CPaneBuffer.h"

#include <memory>

namespace {

constexpr RGBColor kGrey { 0xC0C0, 0xC0C0, 0xC0C0 };
constexpr long kNilArgument = -108;

} // namespace

TCL_DEFINE_CLASS_INFO(CCalibrationGraphPane)

void CCalibrationGraphPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CGenericGraphPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // Needs the frame that the base class has just read from the template.
    SetBoundsEqualToFrame();
}

void CCalibrationGraphPane::ResizeFrame(const Rect* delta)
{
    CGenericGraphPane::ResizeFrame(delta);
    SetBoundsEqualToFrame();
}

void CCalibrationGraphPane::SetBoundsEqualToFrame()
{
    LongRect asFrame = frame;
    SetBounds(&asFrame);
}

void CCalibrationGraphPane::SetStep(CDensityCalibrationStep* aStep)
{
    if (!aStep)
        Failure(kNilArgument, 0);
    step = aStep;
    if (!wholeCalibration)
        SetUpGraphScale();
}

void CCalibrationGraphPane::SetCalibration(CDensityCalibration* aCalibration)
{
    calibration = aCalibration;
    if (wholeCalibration)
        SetUpGraphScale();
}

void CCalibrationGraphPane::SetCalibrationMode(bool whole)
{
    wholeCalibration = whole;
    if (whole ? calibration != nullptr : step != nullptr)
        SetUpGraphScale();
}

bool CCalibrationGraphPane::SetUpGraphScale()
{
    if (wholeCalibration) {
        // A calibration without steps has nothing to draw.
        if (!calibration || calibration->empty())
            return false;
        // The steps are chained, so the x limits are those of the first step's input and the y
        // limits those of the last step's output.
        SetMaxX(calibration->front().GetMaxX());
        SetMinX(calibration->front().GetMinX());
        SetMaxY(calibration->back().GetMaxY());
        SetMinY(calibration->back().GetMinY());
        yBase = 10.0;
        // Comes after the limits and yBase: it works out the line interval from them, and samples
        // GetYFor when a limit is infinite.
        AdjustYRange();
        return true;
    }
    if (!step)
        return false;
    SetMaxX(step->GetMaxX());
    SetMinX(step->GetMinX());
    SetMaxY(step->GetMaxY());
    SetMinY(step->GetMinY());
    yBase = 10.0;
    AdjustYRange();
    // Only the calibration's last step gets its x range rounded too; the other steps keep their
    // exact x limits.
    if (calibration && !calibration->empty() && &calibration->back() == step)
        AdjustXRange();
    return true;
}

double CCalibrationGraphPane::GetYFor(double x)
{
    if (wholeCalibration)
        return calibration ? calibration->GetMappedValueFor(x) : x;
    return step ? step->GetMappedValueFor(x) : x;
}

void CCalibrationGraphPane::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    DrawGraph(area);
    if (!wholeCalibration && step && !step->GetFormulaOn())
        DrawPointsInList(area);
    DrawHalfBorder();
}

void CCalibrationGraphPane::DrawPointsInList(const Rect* area)
{
    if (!step)
        return;
    // The list is a copy that this method owns and frees.
    const std::unique_ptr<CDoublePointList> points(step->GetSampleListCopy());
    for (const CDoublePoint& p : *points)
        DrawPoint(area, &p);
}

void CCalibrationGraphPane::DrawHalfBorder()
{
    Rect r;
    FrameToQDR(&frame, &r);
    RGBForeColor(&kGrey);
    MoveTo(r.left, r.top);
    // One less than right, because the QuickDraw pen hangs to the right of its coordinates.
    LineTo(short(r.right - 1), r.top);
    LineTo(short(r.right - 1), r.bottom);
}
