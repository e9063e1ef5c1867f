#pragma once

// The dialog in which the user defines the key a key-wait task waits for: the first key pressed (Caps Lock alone
// does not count) ends it, and its character and virtual key code are kept.

#include "controls/CQuorvexDLOGDirector.h"
#include "toolbox/events/Events.h"

class CKeyWaitTaskDlg : public CQuorvexDLOGDirector {
public:
    enum : long { kKeyPressed = 100 };

    // -108 when the empty mouse region cannot be made.
    CKeyWaitTaskDlg(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn);
    ~CKeyWaitTaskDlg() override;
    CKeyWaitTaskDlg(const CKeyWaitTaskDlg&) = delete;
    CKeyWaitTaskDlg& operator=(const CKeyWaitTaskDlg&) = delete;

    long DoModalDialog(long command) override;
    long DoChangeableModalDialog(long command, Boolean changeable) override;
    // The next event, waiting with the core's sleep time, the events lock held for the wait only.
    virtual Boolean GetAnEvent(EventRecord* event);

    UInt8 GetKeyChar() const { return keyChar; }
    UInt8 GetKeyCode() const { return keyCode; }

private:
    RgnHandle mouseRegion = nullptr;
    UInt8 keyChar = 0;
    UInt8 keyCode = 0;
};
