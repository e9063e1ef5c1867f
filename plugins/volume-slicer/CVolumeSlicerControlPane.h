#pragma once

// The pane of the volume slicer dialog in which the user places the slices: one layer's image scaled into a fixed
// box and, over it, the line where the first slice is cut, a parallel second line where the last one is cut, an
// arrow between their middles and the line of the slice the preview shows. The user drags the line's ends, the
// line as a whole and the second line sideways; everything stays inside the pane's 320 x 284 drawing area, and
// every move is told to the dependants.

#include "X2Vector.h"

#include "views/CPane.h"

#include <memory>

class CGWorld;

class CVolumeSlicerControlPane : public CPane {
public:
    // Change messages, without data.
    enum : long { kLineMoved = 'RCUT', kSecondLineMoved = 'RCUM', kCurrentSliceReset = 'RCUP' };
    // What a point hits.
    enum : short { kNothing = 0, kStartHandle = 1, kEndHandle = 2, kLineMiddle = 3, kSecondMiddle = 5 };
    static constexpr short kAreaWidth = 320;
    static constexpr short kAreaHeight = 284;
    static constexpr Rect kImageBox { 40, 40, 244, 280 };

    CVolumeSlicerControlPane();
    ~CVolumeSlicerControlPane() override;

    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;

    virtual void CommonInit();
    // The line, the signed distance of the second line and the current slice in pane pixels, and the colour
    // around the image; the second line is not pushed back into the area.
    virtual void UseTheseSettings(
        Point start, Point end, double sideLength, double currentSlice, const RGBColor& background);
    virtual void ShowImage();
    virtual void ShowOriginalLine();
    virtual void ShowSecondLine();
    virtual void ShowCurrentSliceLine();
    virtual void ShowArrow();
    // One drag step to mouse (pane coordinates, pinned to the area); true when something moved.
    virtual bool LineEndChanged(short part, Point mouse);
    virtual bool OriginalLineThumbChanged(Point mouse);
    virtual bool SecondLineThumbChanged(Point mouse);
    virtual void UpdateOriginalLineEnds(X2Vector<double>& a, X2Vector<double>& b);
    virtual void UpdateSecondLineEnds();
    virtual void CalculateSideVector();
    virtual void CalculateSideLength(Point mouse);
    virtual void CalculateBaseLength();
    virtual void CalculateOriginalLineVector();
    virtual bool CheckPointIsInControlPane(const X2Vector<double>& p) const;
    virtual void SetGWorld(const CGWorld& image);
    virtual void MakeBorder();
    virtual short WhereOnLine(Point p) const;
    // Position in image pixels.
    virtual void SetCurrentSlice(double position);

    // The line's ends, exchanged when the second line lies on the negative side, so that it lies on the
    // positive side of the line they describe.
    Point GetLineStartPoint() const;
    Point GetLineEndPoint() const;
    X2Vector<double> GetLineStart() const { return X2Vector<double>(GetLineStartPoint()); }
    X2Vector<double> GetLineEnd() const { return X2Vector<double>(GetLineEndPoint()); }

    Point GetStart() const { return lineStart; }
    Point GetEnd() const { return lineEnd; }
    Point GetSecondStart() const { return secondStart; }
    Point GetSecondEnd() const { return secondEnd; }
    const X2Vector<double>& GetSideVector() const { return sideVector; }
    double GetSideLength() const { return sideLength; }
    double GetBaseLength() const { return baseLength; }
    double GetCurrentSlice() const { return currentSlice; }
    double GetScale() const { return scale; }
    const Rect& GetImageRect() const { return imageRect; }
    const RGBColor& GetBackground() const { return background; }
    void SetBackground(const RGBColor& colour) { background = colour; }
    const CGWorld* GetImage() const { return image.get(); }

private:
    // The mouse in pane coordinates, pinned to the area.
    Point PinnedMouse();
    bool DragStep(short part, Point mouse);
    // The pane's top-left corner in the coordinates it is drawn in.
    Point Origin();
    void UpdateMiddles();
    void RedrawNow();

    std::unique_ptr<CGWorld> image;
    Rect sourceBounds {};
    Rect imageRect {};
    Point lineStart {}, lineEnd {}, lineMiddle {};
    Point secondStart {}, secondEnd {}, secondMiddle {};
    Rect area {};
    Point lastMouse {};
    X2Vector<double> lineVector;
    X2Vector<double> sideVector;
    double baseLength = 0.0;
    double sideLength = 0.0;
    double currentSlice = 0.0;
    double scale = 1.0;
    RGBColor background { 0xFFFF, 0xFFFF, 0xFFFF };
    Point origin {};
};

TCL_DECLARE_CLASS_INFO(CVolumeSlicerControlPane)
