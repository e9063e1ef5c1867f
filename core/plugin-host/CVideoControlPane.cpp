/*
 * Links a pane's value to one control of the frame grabber found at construction. Edits go out
 * through ControlToGrabber or SendAndRead, while the grabber's broadcasts come in through
 * ProviderChanged and end in GrabberToControl. The value passes through Quantize when it is read,
 * so step must be set before a value is fetched. Mapping functions for sliders, and the drawing of
 * name and icon, serve the derived panes.
 */
#include "plugin-host/CVideoControlPane.h"

#include "controls/MUtils.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

enum : short { kTitleFont = 3, kTitleSize = 10, kIconMargin = 3, kIconTop = 5 };
const Rect kTitleBox = { 5, 3, 18, 0 }; // right: the pane's width less 30

} // namespace

CVideoControlPane::CVideoControlPane(CView* enclosure, CBureaucrat* supervisor, short width, short height)
    : CPane(enclosure, supervisor, width, height, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , units("%")
{
    SetWantsClicks(true);
    if (CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature))
        hub->CallPlugIn(kCaptureMsgGetCurrentGrabber, &grabber);
    if (!grabber)
        Failure(memFullErr, 0);
    // From here on the grabber's broadcasts reach ProviderChanged.
    DependUpon(grabber);
}

CVideoControlPane::~CVideoControlPane()
{
    if (icon)
        DisposeCIcon(icon);
}

void CVideoControlPane::SetIcon(CIconHandle newIcon)
{
    // Setting the same handle again must not dispose of it, because the pane goes on using it.
    if (icon && icon != newIcon)
        DisposeCIcon(icon);
    icon = newIcon;
}

void CVideoControlPane::ControlToGrabber()
{
    if (!grabber)
        return;
    value = std::min(std::max(value, minimum), maximum);
    value = Quantize(value);
    // An equal value is not sent, which spares the grabber a repeated write.
    if (grabber->GetControlValue(controlID) != value)
        grabber->SetControlValue(controlID, value);
}

void CVideoControlPane::GrabberToControl()
{
    if (grabber)
        value = Quantize(grabber->GetControlValue(controlID));
}

void CVideoControlPane::UpdateRange()
{
    if (!grabber)
        return;
    grabber->ChangeControlRange(controlID, this);
    // Read after the range call, so that the value is rounded with the step then in force.
    GrabberToControl();
}

void CVideoControlPane::SendAndRead(double v)
{
    // There is no null check here; the callers test grabber first. Reading back replaces the
    // requested value with the one the grabber holds.
    value = v;
    grabber->SetControlValue(controlID, value);
    GrabberToControl();
}

void CVideoControlPane::NudgeUp()
{
    if (grabber)
        SendAndRead(std::min(value + step, maximum));
}

void CVideoControlPane::NudgeDown()
{
    if (grabber)
        SendAndRead(std::max(value - step, minimum));
}

long CVideoControlPane::MapValueToControl(double v, long steps, unsigned char squareLaw)
{
    // A range of one value has a single position.
    if (maximum == minimum)
        return 0;
    const double x = squareLaw ? LogToLin(v, minimum, maximum) : v;
    // The range is cut into steps + 1 equal parts: with 0..100 and 4 steps each part is 20 wide,
    // so 50 gives 2.5 and position 2. MapControlToValue turns position 2 of 4 back into 50.
    return long((x - minimum) * double(steps + 1) / (maximum - minimum));
}

double CVideoControlPane::MapControlToValue(long position, long steps, unsigned char squareLaw)
{
    // Either case has only one possible value, and zero steps would divide by zero below.
    if (steps == 0 || maximum == minimum)
        return minimum;
    double x = (maximum - minimum) * double(position) / double(steps) + minimum;
    // The curve is applied before rounding, so the result still lies on a step.
    if (squareLaw)
        x = LinToLog(x, minimum, maximum);
    return Quantize(x);
}

double CVideoControlPane::Quantize(double v)
{
    // A step of 0 means no rounding and would otherwise be a divisor.
    if (step == 0)
        return v;
    // With a step of 0.25, 0.4 becomes 1.6 steps, rounds to 2 and gives 0.5.
    const double rounded = std::round(v / step) * step;
    // Rounding -0.2 to whole steps yields -0, which NumberText would print with its sign.
    return rounded == 0 ? 0.0 : rounded;
}

void CVideoControlPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // For the grabber's broadcasts info points to the control's number; it is tested for null
    // before it is read, and other controls' changes are ignored.
    if (provider != grabber || !info || *static_cast<const SInt32*>(info) != controlID)
        return;
    if (reason == kGrabberControlChanged)
        GrabberToControl();
    else if (reason == kGrabberRangeChanged)
        UpdateRange();
}

void CVideoControlPane::Draw(const Rect*)
{
    CDrawingEnvironment saved;
    DrawTitle();
    DrawIcon();
}

void CVideoControlPane::DrawName(const Rect& box)
{
    TextFont(kTitleFont);
    TextFace(normal);
    TextMode(srcCopy);
    TextSize(kTitleSize);
    MUtils::DrawThemeText(
        name, CRect(box), teFlushLeft, kThemeCurrentPortFont, ThemeDrawState(GetThemeDrawState()), false, false);
}

void CVideoControlPane::DrawTitle()
{
    if (!ReallyVisible())
        return;
    Rect box = kTitleBox;
    box.right = short(width - 30);
    DrawName(box);
}

void CVideoControlPane::DrawIcon()
{
    if (!ReallyVisible() || !icon)
        return;
    Rect bounds = (*icon)->iconPMap.bounds;
    // Moves the copied bounds to the top right corner: in a pane 200 wide, a 32-pixel icon
    // starting at 0 shifts by 165 and ends at 197.
    OffsetRect(&bounds, short(width - kIconMargin - bounds.right), short(kIconTop - bounds.top));
    PlotCIconHandle(&bounds, kAlignAbsoluteCenter, kTransformNone, icon);
}

CBetterString CVideoControlPane::NumberText(double v)
{
    char digits[64];
    // %g keeps six significant digits and drops trailing zeros, so 1.50 becomes 1.5 and 1234567
    // becomes 1.23457e+06.
    std::snprintf(digits, sizeof digits, "%g", v);
    return CBetterString(digits);
}

CBetterString CVideoControlPane::ValueText(double v) const
{
    CBetterString text = NumberText(v);
    text += units;
    return text;
}
