#pragma once

// The serial page of the preferences: one row per listed device, its name (plain when it registered in this run,
// italic otherwise) and the port chosen for it; a click in the port column pops up the ports, and a choice takes
// the port from any other row; a double click elsewhere on a row edits its line settings. The show-all check box lists every device or only those registered now.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Lists.h"

class CSerialPortManager;

class CSerialPreferencePage {
public:
    enum : short { kShowAllItem = 4, kListItem = 7, kRowHeight = 20 };

    CSerialPreferencePage(CSerialPortManager& manager, DialogRef dialog, short itemBase);
    ~CSerialPreferencePage();
    CSerialPreferencePage(const CSerialPreferencePage&) = delete;
    CSerialPreferencePage& operator=(const CSerialPreferencePage&) = delete;

    // A click on one of the page's items, as an offset from its base item.
    void Click(short item);
    void Draw();
    bool IsIn(DialogRef dialog) const { return dialog == itsDialog; }
    // The dialog went without leaving the page: its list went with the dialog's window.
    void Forget() { sList = nullptr; }

    static ListHandle sList;

private:
    void ClickList();
    // A double click on a row: the line-settings dialog when the row has a port, an alert otherwise.
    void EditRowSettings(short row);
    // Pops up the ports under the row and gives it the chosen one.
    void ChoosePortForRow(short row);
    static void DrawRow(SInt16 message, Boolean selected, Rect* cellRect, Cell cell, SInt16 dataOffset,
        SInt16 dataLength, ListHandle list);
    static void DrawUserItem(DialogRef dialog, DialogItemIndex item);

    CSerialPortManager& itsManager;
    DialogRef itsDialog;
    short itsItemBase;
    Rect itsListBox {};
    // Loaded while the module's resources are current, for the rows drawn later.
    CBetterString itsNoPortText;
    PicHandle itsPortPicture = nullptr;
};
