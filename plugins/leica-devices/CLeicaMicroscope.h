#pragma once

// The stand of an older Leica microscope ('LMM0'): its nosepiece, lamp, auto-lowering and manual controls. Lamp
// values 0-255 become volts through the plug-in's 256-entry lamp table ('LLMP'); a table of the wrong size is
// refused and the lamp left alone. The lamp answers on unit 68 of the stands that have it, else on the stand's
// unit 50.

#include "shared/devices/CMicroscope.h"

#include <vector>

class CLeicaMicroscope : public CMicroscope {
public:
    enum : SInt32 { kObjectiveID = 63010, kAutoLowerID = 63013, kLampID = 50009, kLampUnitID = 68010 };
    enum : Size { kTableSize = 8 + 256 * 4 };
    enum : short { kLampTableLine = 6 };

    // Loads the lamp table; fails with the resource error when there is none.
    CLeicaMicroscope();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char async) override;
    void SetManualControlsEnable(unsigned char on) override;
    void SetAutoLowering(unsigned char on, unsigned char async) override;
    bool AutoLoweringEnabled() override;
    void SetObjPosition(long position, unsigned char async) override;

    virtual void UpdateObjective();
    virtual void UpdateLamp();
    virtual void UpdateAutoLower();
    virtual void UpdateCapabilities();
    virtual double ValueToVolts(long value);
    virtual long VoltsToValue(double volts);

    // The lamp table of a resource's bytes (big-endian): 256 volts, or none when the size is wrong.
    static std::vector<float> ReadLampTable(const UInt8* bytes, Size size);
    // The lamp value of a voltage in a table: the entry at or below it, 0 below the first, 255 from the last.
    static long ValueOfVolts(const std::vector<float>& table, double volts);
    bool LampUsable() const { return !itsLampTable.empty(); }
    long LampUnit() const { return itsLampUnit; }

private:
    bool OlderStand() const;
    void Poll(long command, SInt32 id);
    void LoadLampTable();

    Boolean itsAutoLowerDue = true;
    std::vector<float> itsLampTable;
    // The unit the lamp answers on: 68 (set 68002, read 68010) or 50 (set 50006, read 50009).
    long itsLampUnit = 50;
};
