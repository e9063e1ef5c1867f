#pragma once

// The spatial calibration of one image view: how many units a pixel measures along x and y, where the origin of
// the calibrated coordinates lies and which unit is in use. It converts between pixel positions and calibrated
// coordinates and runs the view's three measuring tools (straight ruler, free-hand ruler, point counter), whose
// measurements go to its dependents as records (MeasureRecords.h). It is stored in documents as a 60-byte block.

#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "foundation/CRegion.h"
#include "image/CPointCount.h"

class CImageSelection;
class CImageView;
class COverlay;

enum : long { kCalibrationChanged = 'cal ', kCalibrationRemoved = 'uncl' };
enum : short { kUnitNamesListID = 138, kOtherUnit = 15 };
enum : long { kCalTagBlockSize = 60 };
enum : short { kPointCounterDialogID = 550, kCounterStartItem = 3, kCounterStepItem = 4 };
enum : SInt32 { kMeasureNothing = 0, kMeasurePoints = 1, kMeasureStraightLine = 2, kMeasureFreeLine = 3 };

class CCalibration : public CCollaborator {
public:
    // The overlay that draws the marks over the view and the calibration dialog belong to the image windows,
    // which install them as the framework loads.
    typedef COverlay* (*OverlayMaker)(CImageView* view, CCalibration* calibration);
    typedef void (*DialogRunner)(CCalibration* calibration, double pixelsX, double pixelsY);
    static void SetOverlayMaker(OverlayMaker maker);
    static void SetDialogRunner(DialogRunner runner);

    // Uncalibrated, one unit per pixel, unit 1, square pixels; the overlay is made hidden.
    explicit CCalibration(CImageView* view);
    // Takes the other calibration's values, unit name and counter settings, with no measurement.
    CCalibration(CImageView* view, const CCalibration& other);
    ~CCalibration() override;
    CCalibration(const CCalibration&) = delete;
    CCalibration& operator=(const CCalibration&) = delete;

    virtual Boolean IsCalibrated() const { return stored.calibrated; }
    // True while uncalibrated; else as the user declared.
    virtual Boolean HasSquarePixels() const;
    // Puts the calibration in force and tells the dependents and the view ('cal ').
    virtual void SetCalibration(double unitsPerPixelX, double unitsPerPixelY);
    // The stored scales, in force or not.
    virtual void GetCalibration(double* unitsPerPixelX, double* unitsPerPixelY) const;
    virtual void SetOrigin(double x, double y);
    virtual void GetOrigin(double* x, double* y) const;
    virtual short GetUnits() const { return stored.units; }
    // Takes the calibration out of force ('uncl'); scales, origin and unit are kept.
    virtual void SetUncalibrated();
    // Runs the calibration dialog for the view's document, seeded with the two distances in pixels.
    virtual void DoCalDialog(double pixelsX, double pixelsY);
    virtual void CalPoint(Point p, double* x, double* y) const;
    // Truncates toward zero; the y-axis-up flag is not applied.
    virtual void LocatePixel(double x, double y, Point* p) const;
    virtual double GetLineLength(Point a, Point b) const;
    // 0 while uncalibrated.
    virtual double GetArea(const Rect* r) const;
    // A new 60-byte block, which the caller disposes of; null while uncalibrated or when memory runs out.
    virtual Handle GetCalTagBlock() const;
    // Reads a block and puts it in force. A block shorter than 60 bytes or with a scale that is not above 0
    // fails with -50 and changes nothing; null does nothing.
    virtual void SetCalTagBlock(Handle block);
    virtual void GetOtherUnitName(Str255 name) const;
    // Keeps at most 31 characters.
    virtual void SetOtherUnitName(ConstStr255Param name);
    virtual void GetUnitsString(Str255 name) const;

    // The measuring tools, given the click in view coordinates.
    virtual void DragStraightLineMeasure(Point click, short modifiers);
    virtual void DragFreeLineMeasure(Point click, short modifiers);
    virtual void PointCounter(Point click, short modifiers);
    virtual void ClearMeasures();
    virtual Boolean IsBeingDragged() const { return dragging; }
    // Broadcasts the area record ('xroi') of the selection.
    virtual void BroadcastROIInfo(CImageSelection* selection);
    // Asks for the counter start and step; true when OK took them (as whole numbers, unchecked).
    Boolean DoPointCounterDialog();

    // Everything a document keeps of its calibration, in force or not (a read that fails puts it back).
    struct Values {
        double originX = 0;
        double originY = 0;
        double unitsPerPixelX = 1.0;
        double unitsPerPixelY = 1.0;
        SInt16 units = 1;
        Boolean calibrated = false;
        Boolean squarePixels = true;
        Boolean yAxisUp = false;
        Str31 otherUnitName = { 0 };
        bool operator==(const Values&) const = default;
    };
    Values GetValues() const;
    // Takes the values, telling the dependants and the view as SetCalibration or SetUncalibrated does.
    void SetValues(const Values& values);

    // What the overlay and the calibration dialog read and set.
    void SetUnits(short unitCode) { stored.units = unitCode; }
    void SetSquarePixels(Boolean square) { stored.squarePixels = square; }
    Boolean GetYAxisUp() const { return stored.yAxisUp; }
    void SetYAxisUp(Boolean up) { stored.yAxisUp = up; }
    SInt32 GetMeasureKind() const { return measureKind; }
    Point GetLineStart() const { return lineStart; }
    Point GetLineEnd() const { return lineEnd; }
    double GetMeasuredLength() const { return lineLength; }
    double GetMeasuredPixels() const { return linePixels; }
    const CRegion& GetPath() const { return path; }
    const CPtrArray<CPointCount>& GetMarks() const { return *marks; }
    COverlay* GetOverlay() const { return overlay; }
    CImageView* GetView() const { return itsView; }
    Boolean GetLastStepLeftward() const { return lastStepLeftward; }
    SInt32 GetCounterStart() const { return counterStart; }
    SInt32 GetCounterStep() const { return counterStep; }
    void SetCounterStart(SInt32 start) { counterStart = start; }
    void SetCounterStep(SInt32 step) { counterStep = step; }

private:
    void MakeMeasureParts();
    // Length of a step of dh, dv pixels in units while calibrated, in pixels otherwise.
    double ScaledLength(double dh, double dv) const;
    Boolean MapClickIntoImage(Point* p) const;
    Point ReadMouse() const;
    void AddToPath(Point from, Point to);
    void RedrawMeasureArea(Rect imageArea);
    void RedrawPathArea();
    void BroadcastDrag(Point current, Boolean stillDragging);
    void BroadcastLine(SInt16 kind, RgnHandle lineRegion, UInt8 flags);

    CImageView* itsView;
    Values stored;
    SInt32 measureKind = kMeasureNothing;
    Point lineStart = { 0, 0 };
    Point lineEnd = { 0, 0 };
    double lineLength = 0;
    double linePixels = 0;
    CRegion path;
    Boolean lastStepLeftward = false;
    CPtrArray<CPointCount>* marks = nullptr;
    COverlay* overlay = nullptr;
    Boolean dragging = false;
    SInt32 counter = 0;
    SInt32 counterStart = 1;
    SInt32 counterStep = 1;
};

// The centre of gravity of the region's pixels (sums truncated by the pixel count). False, with the centre
// untouched, for a region without pixels.
Boolean FindCentreOfGravity(RgnHandle region, Point* centre);
