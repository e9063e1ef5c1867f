#pragma once

// The E1000 stand itself for the microscope manager: the lamp (a code 0-255 for 3-10 V, read with LMR, set with
// LMC, switched with LS) and the six-place nosepiece (read with RAR, moved with RD). Its capabilities are read
// with the stand's Q0: lamp, nosepiece, manual controls and a readable objective position when it answers.

#include "shared/devices/CMicroscope.h"

class CNikonMicroscope : public CMicroscope {
public:
    enum : SInt32 {
        kLampID = 'NIKc',
        kLampSetID = 'NIKb',
        kObjectiveID = 'NIKz',
        kMoveID = 'NIKy',
        kMemoryID = 'NIKa'
    };
    enum : UInt32 { kAnsweringCaps = 39 };

    CNikonMicroscope();

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char wait) override;
    double GetLampMaxVolts() override;
    void SetManualControlsEnable(unsigned char on) override;
    void SetObjPosition(long position, unsigned char wait) override;

    virtual void SetRotateAll(bool on) { itsRotateAll = on; }
    virtual bool GetRotateAll() { return itsRotateAll; }
    virtual void SetLampVoltageOnEEPROM(bool on) { itsLampToMemory = on; }
    virtual bool GetLampVoltageOnEEPROM() { return itsLampToMemory; }
    // Reads the capabilities from the stand (with true) or clears them; tells the manager either way.
    virtual void UpdateCaps(bool query);
    // The stand query of the capabilities, whether it was answered, and the capabilities that follow, told.
    CSerialCommand* NewCapsQuery() const;
    static bool CapsAnswered(CSerialCommand& answered);
    void TakeCaps(bool answering);
    // The lamp code of a voltage, and the voltage of a code (0 while the lamp is off).
    virtual long VoltsToHex(double volts);
    virtual double HexToVolts(long code);
    virtual void SetLampState(bool on);
    virtual void UpdateLamp();
    virtual void WriteLampVoltageToEEPROM();
    virtual void UpdateObjective();

private:
    Boolean itsLampOff = false;
    Boolean itsRotateAll = true;
    Boolean itsLampToMemory = false;
};
