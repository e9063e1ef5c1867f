#pragma once

// The base of the camera models on the DIG-16 board that are programmed by text commands over the board's serial
// line: the echo-checked command exchange with its retries, time-outs and error replies, the firmware and data
// width queries, the board set-up these cameras share, and the standard controls exposure (6), gain (7) and
// offset (8). A model supplies its reset and its exposure command, and may add its own commands.

#include "CDIG16Camera.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class CButton;
class CFixedWidthPopupPane;

class CHamamatsuCamera : public CDIG16Camera {
public:
    CHamamatsuCamera(CSnapperDIG16FrameGrabber* grabber, long id);

    // The model's full reset, sending all its settings again.
    virtual void ResetCamera() = 0;
    virtual void SetExposure(unsigned long milliseconds) = 0;
    virtual void SetGain(short gain);
    virtual void SetOffset(short offset);
    virtual void SetTrigger(short trigger);
    virtual short GetGain();
    virtual short GetOffset();
    virtual short GetTrigger();
    // The firmware version ("?ROM", else "?VER"); not-a-number when the camera gives none. Never fails.
    virtual double GetROMVersion(CBetterString* text = nullptr);
    // Sends the command in capitals and checks its echo: no reply gRB + 11, an error reply gRB + 13 at once,
    // another reply gRB + 12; tried retries + 1 times. A time-out of 0 is the frame time, at least 1000 ms.
    virtual void SendSerialCmd(const CBetterString& command, unsigned long milliseconds = 0, long retries = 0);
    // The data widths of the high-speed and slow-scan readouts ("?CAI I", "?CAI S"), each held to 8..16.
    virtual void CalcCamWidths();
    virtual void ReportCameraInfo();

    void Initialise() override;
    bool DoSetupDialogCommand(long command) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void Init16Bit() override;
    // The board set-up these cameras share; the next Init8Bit or Init16Bit completes it.
    void InitSnapper() override;

    long GetHighSpeedWidth() const { return highSpeedWidth; }
    long GetSlowScanWidth() const { return slowScanWidth; }

protected:
    // The set-up panes' menus, numbered from the resource base, and the pop-ups' change.
    enum : short {
        kPowerBinningMenu = 0,
        kScanSpeedMenu = 2,
        kContrastMenu = 3,
        kTriggerMenu = 4,
        kBinningMenu = 6,
        kWidthMenu = 7,
        kAmpGainMenu = 14
    };
    enum : OSType { kPopupChanged = 'POP0' };

    // One query: the reply line, read with the time-out, after the command (flushed first when asked).
    CBetterString Query(const char* command, long milliseconds, bool flush);
    // The number after the reply's echo prefix, held to 8..16.
    long QueryWidth(const char* command);
    void SendSetting(const char* command, short value, long id);
    // The one of the commands for the choice 1 .. count; nothing for another value.
    void SendChoice(short choice, std::initializer_list<const char*> commands);
    // "ssp h" (1, the high-speed width) or "ssp s" (2, the slow-scan width), and the board's data width after it.
    void SendScanSpeed(short speed);
    // The bytes of a settings record of the magic (none for another kind); a null handle fails -108.
    static std::vector<UInt8> RecordOf(Handle settings, long size, OSType magic);
    // A zero-filled settings record of that size: the magic, then the fields as big-endian 16-bit words. A record
    // that cannot be made fails -108.
    static Handle NewSettingsRecord(long size, OSType magic, std::initializer_list<short> fields);
    // Waits until the board is no longer busy with a frame: 5000 ms at most, then gRB + 6.
    void WaitWhileBoardBusy();
    // The binning control (17): a power field from 1 to most, "x" before the value.
    void MakeBinningControl(CPane* enclosure, long most);
    // The board set-up these cameras share, with or without its ROI rounding.
    void SetUpBoard(bool rounding);
    // A set-up pane's pop-up of the menu (from the resource base) at row v, 18 high, its label that wide; the
    // camera hears its changes.
    CFixedWidthPopupPane* MakePopup(CPane* pane, short menu, short v, short labelWidth);
    // A set-up pane's push button titled by the label's entry, that wide at row v, sending the command.
    static CButton* MakeButton(CPane* pane, short width, short v, short label, long command);
    // The reset-camera button that every model's set-up pane shows.
    static CButton* MakeResetButton(CPane* pane, short width, short v);
    // The binning pop-up's item of a binning (1, 2, 4, 8 are items 1, 3, 4, 5; item 2 is none) and back (0 for none).
    static short BinningItem(short binning);
    static short BinningOfItem(short item);
    // A pop-up's choice to the setter of that pop-up, given the item it shows, when the change is a choice in one
    // of the pop-ups (false otherwise); a failure is told to the user and goes no further.
    using PopupSetter = std::pair<CFixedWidthPopupPane*, std::function<void(short)>>;
    bool ChoiceFromPopup(CCollaborator* provider, long reason, std::initializer_list<PopupSetter> setters);

    short offset = 0;
    short gain = 0;
    short triggerMode = 1;
    short topDataBit = 9;
    long highSpeedWidth = 10;
    long slowScanWidth = 12;
};
