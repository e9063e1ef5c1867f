#pragma once

// The Conix motorised focus controller on a serial line (9600 baud, 8 data bits, no parity, one stop bit). Newer
// controllers take and report positions in micrometres with one decimal ("PZ"), older ones in whole tenths of a
// micrometre ("WZ"); which one is connected is found out when the controller first answers. Replies arrive on the
// line's queue thread, which updates the position and the motion flag.

#include "shared/devices/CFocusDrive.h"

class CConixFDrive : public CFocusDrive {
public:
    enum : UInt32 { kDeviceSignature = 'Conx', kDriveID = 'CNIX' };
    enum : SInt32 { kQueryTimeout = 30, kMoveTimeoutBase = 120 };

    explicit CConixFDrive(const CBetterString& name);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    void GetFirmwareVersion(CBetterString& version) override;
    // Asks for the firmware version and whether "PZ" is understood; failures only leave the drive unknown.
    virtual void GetDriveInfo();

    // Ticks a move of that many tenths of a micrometre may take: two seconds and 0.3 s for each 20 um.
    static SInt32 MoveTimeout(long distance);
    bool KnowsDrive() const { return itsInfoKnown; }
    bool SpeaksMicrons() const { return itsDecimal; }

private:
    // The move command's text: the amount in micrometres with one decimal, or in tenths of a micrometre.
    CBetterString Amount(long tenths) const;
    void Send(const CBetterString& text, SInt32 id, SInt32 timeout, unsigned char async, bool logErrors = true);
    void Move(const CBetterString& text, SInt32 timeout, unsigned char async);
    void LogDialect();

    bool itsInfoKnown = false;
    bool itsDecimal = false;
    CBetterString itsVersion;
};
