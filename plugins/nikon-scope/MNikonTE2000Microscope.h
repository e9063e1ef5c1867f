#pragma once

// The TE2000 stand itself for the microscope manager: the lamp (3-12 V, read with rLVR, set with cLMC, switched
// with cLMS), the six-place nosepiece (rRAR, cRDM) and the five light paths (rPAR, cPDM). Its capabilities are
// read with rVER. A nosepiece move or a light path is stored and broadcast once the stand has taken it.

#include "shared/devices/CMicroscope.h"

class MNikonTE2000Microscope : public CMicroscope {
public:
    enum : SInt32 { kLampID = 'rLVR', kLampSetID = 'cLMC', kObjectiveID = 'rRAR', kMoveID = 'cRDM' };
    enum : SInt32 { kPathID = 'rPAR', kPathSetID = 'cPDM' };
    enum : UInt32 { kAnsweringCaps = 55 };

    MNikonTE2000Microscope();

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char noWait) override;
    double GetLampMaxVolts() override;
    void SetObjPosition(long position, unsigned char noWait) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    void SetManualControlsEnable(unsigned char on) override;

    virtual void UpdateCaps(bool query);
    // The stand query of the capabilities, whether it was answered, and the capabilities that follow, told.
    CSerialCommand* NewCapsQuery() const;
    static bool CapsAnswered(CSerialCommand& answered);
    void TakeCaps(bool answering);
    virtual void UpdateLamp();
    virtual void SetLampState(bool on);
    virtual void UpdateObjective();
    virtual void UpdateLightPath();

private:
    // A read's value, stored and broadcast when it changed.
    template <class Value> void Take(Value& stored, Value value, long change);

    Boolean itsLampOn = true;
};
