#pragma once

// The line-settings dialog of one device's serial line: speed, data bits, stop bits and parity in four pop-ups,
// a button that loads the device's own defaults, OK enabled only while a pop-up shows another value than the
// settings the dialog opened with. The handshake is not shown and is kept as it was.

#include "shared/serial/CSerialPortConfig.h"
#include "toolbox/ui/Dialogs.h"

class CBetterString;

class CSerialSettingsDialog {
public:
    enum : short {
        kOKItem = 1,
        kCancelItem = 2,
        kBaudItem = 5,
        kDataBitsItem = 6,
        kStopBitsItem = 7,
        kParityItem = 8,
        kDefaultsItem = 10,
        kFrameItem = 13
    };
    enum : short { kDialogID = 12501, kDialogFont = 3, kDialogSize = 10 };

    // Made hidden; IsMade is false when the dialog's resource is missing. The port's name is the window's title,
    // the device's name the dialog's ^0.
    CSerialSettingsDialog(const CBetterString& portName, const CBetterString& deviceName,
        const CSerialPortConfig& config, const CSerialPortConfig& defaults);
    ~CSerialSettingsDialog();
    CSerialSettingsDialog(const CSerialSettingsDialog&) = delete;
    CSerialSettingsDialog& operator=(const CSerialSettingsDialog&) = delete;

    bool IsMade() const { return itsDialog != nullptr; }
    DialogRef GetDialog() const { return itsDialog; }
    // The application told a dialog is up, and shown.
    void Show();
    // Answers an item the user hit; true once the dialog is done, Accepted then telling how.
    bool ItemHit(short item);
    bool Accepted() const { return itsAccepted; }
    // The settings accepted: those the dialog opened with, the four pop-ups' values written in.
    const CSerialPortConfig& GetResult() const { return itsResult; }

    // The pop-up entry of a setting's value, 0 for a value the pop-up does not offer; and back (an entry outside
    // the pop-up answers -1).
    static short EntryOf(short item, SInt32 value);
    static SInt32 ValueOf(short item, short entry);

private:
    void ShowConfig(const CSerialPortConfig& config);
    void UpdateOK();

    DialogRef itsDialog = nullptr;
    bool itsShown = false;
    bool itsAccepted = false;
    CSerialPortConfig itsResult;
    CSerialPortConfig itsDefaults;
    // The entries the pop-ups showed when the dialog opened.
    short itsStartEntries[4] = {};
};
