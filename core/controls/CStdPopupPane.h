#pragma once

#include "controls/CPopupPane.h"
#include "toolbox/ui/Menus.h"

// The labelled pop-up box: the menu's title on the left, then a shadowed box with the current item's text and a
// down-arrow. A width or height of 0 is computed from the text. Only a click inside the box pops the menu up, at
// the box's top-left on the current item; a command key of one of the menu's items chooses that item.
class CStdPopupPane : public CPopupPane {
public:
    CStdPopupPane();
    CStdPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle);

    void IStdPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
        short vEncl, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle);

    // Sizes the pane anew from its text and rebuilds the box.
    virtual void CalcPopupBox();
    virtual void InstallHook();
    virtual void CalcDimensions();
    virtual void MakePopupBox();
    virtual void InvertTitle();
    virtual void SetTextFont(short font, short size);

    // The menu of that number, loaded into the menu bar manager's list when it is not there yet; fails with
    // -108 when it still is not found.
    static MenuRef PreloadStdPopup(short menuID);
    static void HookMenu(MenuRef menu);

    short GetTitleWidth() const { return titleWidth; }
    Point GetPopupPoint() const { return popupPoint; }
    CPane* GetBox() const { return box; }

    // Then bytes 28-29 (not 0: compute the width) and 30-31 (not 0: compute the height).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;
    void NewMenuSelection(short item) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

private:
    // Notes whether the menu bar manager had the menu before; after the pane is made, sizes it and makes the box.
    Boolean MenuWasLoaded(short menuID);
    void FinishSetUp(Boolean wasLoaded);
    short TitleGap() const;
    void SetBoxPattern(const Pattern* pattern);

    short fontNumber;
    short fontSize;
    short titleWidth;
    short baseline;
    CPane* box;
    Point popupPoint;
    Point arrowPoint;
    Rect titleRect;
};

TCL_DECLARE_CLASS_INFO(CStdPopupPane)
