#pragma once

// The text tool's pane of the paint palette ('TXTX'): the font, size, style, justification, text fill and drop
// shadow that typed text is placed with, chosen from three pop-up boxes over a sample; every change is broadcast
// as 'txxx' with the TextEdit style mode it touches (1 font, 2 style, 4 size). The drop shadow's offset is set in a
// dialog with a live sample.

#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include "views/CPane.h"

class CTextPickerPane : public CPane {
public:
    enum : long { kTextChanged = 'txxx' };
    enum : short { kFontChanged = 1, kStyleChanged = 2, kSizeChanged = 4 };
    enum : short { kFontMenu = 2603, kStyleMenu = 2604, kSizeMenu = 2605, kShadowDialog = 2602, kSizeDialog = 2605 };
    enum : short {
        kPlainItem = 1,
        kShadowItem = 10,
        kFirstFillItem = 12,
        kLastFillItem = 15,
        kFirstJustItem = 17,
        kLastJustItem = 19,
        kOtherSizeItem = 13
    };
    // Sizes the Font Manager draws; the shadow offset is held to +-255 so that its regions stay in range.
    enum : short { kLargestSize = 255, kLargestShadow = 255 };
    static constexpr unsigned char kMark = 0xA5;

    CTextPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);
    ~CTextPickerPane() override;
    CTextPickerPane(const CTextPickerPane&) = delete;
    CTextPickerPane& operator=(const CTextPickerPane&) = delete;

    // The current port's font, size and style become the pane's, text mode or.
    virtual void SetPortTextAttribs();
    virtual void GetDropShadow(short* h, short* v) const;
    // 0 left, 1 centre, -1 right: the text box's justifications.
    virtual short GetJustify() const;
    virtual short GetTextFill() const;
    virtual void DoDropDialog();
    // The font menu's item with that name (letter case ignored), searched from the last back; 0 for none.
    virtual short FindFontMenuItem(ConstStr255Param name) const;
    virtual void DrawPopBox(const Rect& box, ConstStr255Param text, short style);
    // The item chosen (0 for none) of the menu popped up on the box with item current.
    virtual short PopUpAMenu(MenuRef menu, const Rect& box, short item);
    // The size menu's item of the current size; 13 when it is not listed.
    virtual short SizeToItem() const;
    // The size of items 1..11; 0 for any other.
    static short ItemToSize(short item);
    virtual void SetStyleChecks();
    virtual void ItemToStyle(short item);
    virtual void CheckRealFonts();
    // True when the offset was accepted.
    virtual bool DropShadowDialog(short dialogID);
    virtual void DoOtherFontSize();

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

    // The settings as the preference record holds them; values out of range leave the setting as it was.
    struct Attributes {
        short font, size, style, justification, shadowH, shadowV, fill;
    };
    Attributes GetAttributes() const;
    void SetAttributes(const Attributes& attributes);
    void SetFontItem(short item);
    short GetFontItem() const { return itsFontItem; }
    MenuRef GetStyleMenu() const { return itsStyleMenu; }
    MenuRef GetSizeMenu() const { return itsSizeMenu; }
    MenuRef GetFontMenu() const { return itsFontMenu; }
    // The offset the shadow dialog's sample shows.
    void GetSampleShadow(short* h, short* v) const;

    // The pop-up boxes' rectangles.
    static Rect FontBox();
    static Rect StyleBox();
    static Rect SizeBox();

private:
    void Changed(short mode);
    void SetShadow(short h, short v, bool sample);
    static void ShadowSampleUserItem(DialogRef dialog, DialogItemIndex item);
    void DrawShadowSample(const Rect& box) const;

    short itsFont = 0;
    short itsSize = 12;
    short itsStyle = 0;
    short itsJust = 0;
    short itsShadowH = 0, itsShadowV = 0;
    short itsSampleH = 0, itsSampleV = 0;
    short itsFill = 1;
    MenuRef itsFontMenu = nullptr;
    MenuRef itsStyleMenu = nullptr;
    MenuRef itsSizeMenu = nullptr;
    short itsFontItem = 1;
};
