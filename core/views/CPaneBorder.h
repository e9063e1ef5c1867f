#pragma once

#include "foundation/TCL_CClassInfo.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CStream;

// The border a pane draws around its frame: any of the four sides, a framed rectangle with an optional drop
// shadow, an oval or a rounded rectangle, in a pen size and pattern, at a margin from the frame.
class CPaneBorder {
public:
    enum : long {
        kLeft = 1,
        kTop = 2,
        kRight = 4,
        kBottom = 8,
        kFramed = 15,
        kOval = 16,
        kRounded = 32
    };

    CPaneBorder();
    explicit CPaneBorder(long flags);
    virtual ~CPaneBorder() = default;

    void IPaneBorder(long flags);
    // From 'PBrd' id; fails with the Resource Manager's error (-192 when it reports none) when the record, or a
    // pattern it names by a positive id, is missing.
    void IResPaneBorder(short id);

    virtual void SetPattern(const Pattern* pattern);
    virtual void GetPattern(Pattern* pattern) const;
    // Any value other than 15 clears the shadow.
    virtual void SetBorderFlags(long flags);
    virtual long GetBorderFlags() const;
    virtual void SetPenSize(short h, short v);
    virtual void GetPenSize(short* h, short* v) const;
    // Makes the border a framed rectangle; it has a shadow when both sizes are not 0.
    virtual void SetShadow(short hOffset, short vOffset, short hSize, short vSize);
    virtual void GetShadow(short* hOffset, short* vOffset, short* hSize, short* vSize) const;
    // Makes the border a rounded rectangle.
    virtual void SetRounding(short h, short v);
    virtual void GetRounding(short* h, short* v) const;
    virtual void SetMargin(const Rect* margin);
    virtual void GetMargin(Rect* margin) const;
    // Grows a frame rectangle (window coordinates) to what the border covers.
    virtual void CalcBorderRect(Rect* r) const;
    // Draws the border of a frame rectangle into the current port.
    virtual void DrawBorder(const Rect* r);

    Boolean HasShadow() const { return hasShadow; }

    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);

protected:
    long borderFlags;
    short penV, penH;
    short shadowOffsetV, shadowOffsetH;
    short shadowSizeV, shadowSizeH;
    Boolean hasShadow;
    short roundingV, roundingH;
    Pattern pattern;
    Rect margin;
};

TCL_DECLARE_CLASS_INFO(CPaneBorder)
