#pragma once

#include "controls/CColourPane.h"
#include "foundation/CBetterString.h"

// Truncation of a colour text pane's text: none, at the end, or (any other value) in the middle.
typedef SInt32 TruncParam;
enum : TruncParam { kNoTruncation = 0, kTruncateAtEnd = 1 };

// A colour pane with a line of text in its own font, size, style, alignment, indent and colour.
class CColourTextPane : public CColourPane {
public:
    CColourTextPane() = default;
    CColourTextPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, bool placard);

    // A truncated text replaces the stored one when it is drawn.
    virtual void SetText(const CBetterString& text, TruncParam truncation, bool drawNow);
    virtual const CBetterString& GetText() const;
    // The setters below only store: the pane is not redrawn.
    // -2 flush left, -1 flush right, 0 the system's default, 1 centred.
    virtual void SetAlign(short align);
    virtual short GetAlign() const;
    virtual void SetStyle(short style);
    virtual short GetStyle() const;
    virtual void SetFont(short font);
    virtual short GetFont() const;
    virtual void SetSize(short size);
    virtual short GetSize() const;
    // Kept only: drawing picks its own text mode.
    virtual void SetMode(short mode);
    virtual short GetMode() const;
    virtual void SetIndent(short h, short v);
    virtual void SetForeColour(const RGBColor* colour);
    virtual void SetForeColour(short red, short green, short blue);

    void Draw(const Rect* area) override;

protected:
    void TruncateToWidth(short width, UInt32 drawState);

    CBetterString text;
    short align = -2;
    short style = 0;
    short font = 3;
    short size = 9;
    short mode = 1;
    short hIndent = 0;
    short vIndent = 0;
    TruncParam truncation = kNoTruncation;
    RGBColor textColour { 0, 0, 0 };
};
