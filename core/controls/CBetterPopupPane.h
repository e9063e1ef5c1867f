#pragma once

#include "views/CControl.h"

// A pop-up menu control: a pane that owns a menu and a pop-up button control showing the selected item (the
// control's 1-based value). A new selection, by the user or by code, is broadcast as 'POP0' with a pointer to the
// 16-bit item and sends the click command, when there is one, to the supervisor.
class CBetterPopupPane : public CControl {
public:
    // The id of the empty menu built when no menu resource is used.
    static constexpr short kNoResourceMenuID = -12345;

    CBetterPopupPane();
    // A menu id below 128 builds an empty menu; otherwise a missing 'MENU' fails with the Resource Manager's
    // error (-192 when it reports none).
    CBetterPopupPane(
        short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    // Detaches the menu from the control before disposing of it.
    ~CBetterPopupPane() override;

    virtual void CommonInit();
    virtual void NewMenuSelection(short item);
    virtual void CalcPopupBox();
    // The text is shown literally: menu metacharacters in it are not interpreted.
    virtual void AppendMenuItem(ConstStr255Param text);
    virtual void InsertMenuItem(ConstStr255Param text, short afterItem);
    virtual void RemoveMenuItem(short item);
    virtual void RemoveAllItems();
    virtual short GetItemCount();
    virtual void SetItemState(long item, bool enabled);
    virtual void SetItemStateAll(bool enabled);
    // Control minimum 0, maximum the item count.
    virtual void UpdateMaxValue();
    virtual MenuRef GetMacMenu();
    // Empty without a menu.
    virtual void GetMenuTitle(Str255 title);
    // The menu's width in the pane's text font and size.
    virtual short GetMenuWidth();
    virtual short GetSelectedItem();
    // Clamps item to 1 ... the item count; a change is announced as the user's choices are.
    virtual void SetSelectedItem(short item, bool drawNow);
    // Empty without a menu or for an item outside 1 ... the count.
    virtual void GetItemString(short item, Str255 text);
    virtual void SetClickCmd(long command);
    virtual long GetClickCmd();
    // The title setters remake the control, keeping the selection.
    virtual void SetTitleWidth(short width);
    virtual short GetTitleWidth();
    // 0 left, 1 centre, -1 right.
    virtual void SetTitleAlign(short align);
    virtual short GetTitleAlign();
    virtual void MakeMacMenu();
    virtual void MakeControl();

    // Then the menu id at offset 22.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    // Every completed choice, also of the item already selected.
    void DoGoodClick(short whichPart) override;
    // The control's data and the pane's, then the pop-up settings and the menu's title and items.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

protected:
    // The pop-up button in the window's font, with the fixed-width or the variable-width variant.
    static constexpr short kFixedWidthProcID
        = kControlPopupButtonProc + kControlPopupUseWFontVariant + kControlPopupFixedWidthVariant;
    static constexpr short kVariableWidthProcID
        = kControlPopupButtonProc + kControlPopupUseWFontVariant + kControlPopupVariableWidthVariant;

    // Makes the control invisible over the frame with the settings and attaches the menu (part 2, 'mhan').
    void NewPopupControl(ConstStr255Param title, short initialValue, short minimum, short maximum, short procID);
    // Takes the menu off the control and disposes of the control.
    void DisposePopupControl();
    short MenuItemCount() const;

    MenuRef macMenu;
    short titleWidth;
    short titleAlign;
    short menuID;
    Boolean fixedWidth;
    long clickCmd;
};

TCL_DECLARE_CLASS_INFO(CBetterPopupPane)
