#pragma once

// A classic Zeiss stand as the microscope manager sees it: the objective nosepiece (component 2), the halogen lamp
// with its photo preset, the light-path prisms and the AttoArc 2 lamp controller. What the stand has is found when
// it comes online and published as capability bits; the nosepiece, the lamp and the light path are polled in turn.

#include "shared/devices/CMicroscope.h"

class CZeissMicroscope : public CMicroscope {
public:
    enum : SInt32 {
        kObjectiveID = 2,
        kObjectiveCountID = 3,
        kLampID = 4,
        kObjectiveChangeID = 9,
        kLightPathID = 13,
        kObjectiveDriveID = 16,
        kPhotoLampID = 17,
        kAttoArcID = 23,
        kLightPathPriority = 200
    };
    // The longest a waiting objective change waits for the nosepiece to report its place.
    enum : UInt32 { kNosepieceWaitTicks = 600, kNosepiecePollTicks = 5 };
    static constexpr double kPhotoVolts = 10.5;
    static constexpr double kPhotoWindow = 0.3;
    static constexpr double kLampOffBelow = 2.5;

    CZeissMicroscope();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    // Hands the stand back to its own controls.
    void FinishSerialComms() override;
    void Idle() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char async) override;
    double GetLampVolts() override;
    double GetLampMaxVolts() override;
    double GetPhotoVolts() override;
    bool AutoLoweringEnabled() override;
    long GetObjCount() override;
    void SetObjPosition(long position, unsigned char async) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    long GetLightPath() override;

    virtual void UpdateObjective();
    virtual void UpdateLamp();
    virtual void UpdateCaps();
    virtual void UpdateObjectiveCount();
    virtual void UpdatePhotoLamp();
    virtual void SetAttoArc2LampIntensity(double intensity);
    virtual void GetObjDrive();
    virtual void UpdateLightPath(unsigned char async);
    virtual long PrismsToLightPath();
    virtual double ValueToVolts(long value);
    virtual long VoltsToValue(double volts);
    virtual void DiscoverLightPath();
    virtual void SendUpdateLightPath(unsigned char async);

    bool PhotoLampActive() const { return itsPhotoLamp; }
    bool LightPathAvailable() const { return !itsLightPathUnavailable; }

private:
    static long StandType();
    void Ask(const char* text, SInt32 id, SInt32 type, SInt32 priority = 150);
    void Answered(SInt32 id, class CZeissCommand& command);

    SInt32 itsPath = 6;
    Boolean itsLightPathUnavailable = false;
    long itsPrism1 = 0;
    long itsPrism2 = 0;
    Boolean itsPhotoLamp = false;
    Boolean itsLightPathUpdatePending = true;
    long itsObjectiveCount = 5;
};
