#pragma once

#include "controls/CDLOGDirector.h"

class CBetterString;
class CClassRegistry;
class CControl;
class CAbstractText;
class CPlugIn;

// The director of the framework's and the plug-ins' dialogs (a CQuorvexDLOGDialog): it builds and places the
// window (centred, or where a dialog of the same id was last closed; at the alert position for modal window
// kinds) and saves its position when it goes, and reaches the dialog's items by their DITL item numbers. Asking
// for an item that is not there, or one of the wrong kind, fails with -50 (-108 for RedrawSubview).
class CQuorvexDLOGDirector : public CDLOGDirector {
public:
    CQuorvexDLOGDirector(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn, CClassRegistry* registry);
    // Saves the window's position under the dialog id; a failure to do so is ignored.
    ~CQuorvexDLOGDirector() override;

    virtual short GetControlValue(short item);
    virtual void SetControlValue(short item, short value);
    virtual Boolean GetControlState(short item);
    // Enabling a field in a dialog where nothing could take the focus moves the focus into the dialog.
    virtual void SetControlState(short item, unsigned char enabled);
    virtual void GetTextItemText(short item, CBetterString& text);
    virtual void GetTextItemText(short item, unsigned char* text);
    virtual void SetTextItemText(short item, const CBetterString& text);
    virtual void SetTextItemText(short item, const unsigned char* text);
    // Redraws the item's pane at once.
    virtual void RedrawSubview(short item);

    // While the application is in the background, the application counts the dialog as up (its menus stay
    // disabled) for the length of the run. The window is hidden afterwards, however the run ends.
    long DoChangeableModalDialog(long defaultCommand, Boolean changeable) override;

    short GetDialogID() const { return dialogID; }

protected:
    CView* ItemView(short item, OSErr missing);
    CControl* ItemControl(short item);
    CAbstractText* ItemText(short item);

    // Centres the window, or puts it where the dialog was last closed; modal kinds at the alert position.
    void PlaceWindow();

    short dialogID;
};
