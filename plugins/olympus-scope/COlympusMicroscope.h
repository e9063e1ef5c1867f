#pragma once

// The stand object of an older Olympus stand for the microscope manager: objective nosepiece, lamp voltage, light
// path ("BI", "TV1", "TV2") and the observation method (transmitted or reflected side, one of nine methods, one of
// four fluorescence cubes). The record 'OMpp' gRB keeps which objectives and which method-and-cube combinations
// the stand accepts; the discovery in the stand's custom menu finds them by trying each.

#include "shared/devices/CMicroscope.h"

class COlympusMicroscope : public CMicroscope {
public:
    enum : SInt32 { kObjectiveID = 4, kLampID = 5, kLightPathID = 6, kObsMethodID = 13 };
    enum : SInt32 { kQueryTimeout = 30, kMoveTimeout = 300, kQueryPriority = 100 };
    enum : long { kCubeChanged = 'OMcc' };
    enum : short { kMethods = 9, kCubes = 4, kObjectivePlaces = 8 };
    enum : Size { kSetupSize = 120, kObjectivesOffset = 72 };
    // The custom menu's commands, from gRB: the two sides, the nine methods, the discovery.
    enum : short { kDiaCommand = 0, kEpiCommand = 1, kFirstMethodCommand = 2, kDiscoverCommand = 11 };

    COlympusMicroscope();

    void InitialiseSerialComms() override;
    void UpdateStatus() override;
    void SetLampVolts(double volts, unsigned char async) override;
    double GetPhotoVolts() override;
    long GetObjCount() override;
    void SetObjPosition(long position, unsigned char async) override;
    void GetLightPathList(CStringTable& paths) override;
    void SetLightPath(long path) override;
    void AddCustomMenu(CMiniMBarPane* menuBar) override;
    void UpdateCustomMenu(CMiniMBarPane* menuBar) override;
    void DoMenuCommand(long command) override;
    void RemoveCustomMenu(CMiniMBarPane* menuBar) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateObjective(long type);
    virtual void UpdateLamp(long type);
    virtual void UpdateLightpath(long type);
    virtual void UpdateObsMethod(long type);
    virtual void UpdateCapabilities();
    virtual void DiscoverSettings();
    virtual void SetObsMethod(bool reflected, long method, long cube, long type);
    // Replaces the method and cube by the nearest combination the stand accepts on that side.
    virtual void CheckObsMethod(bool& reflected, long& method, long& cube);
    virtual bool IsReflectedMode();
    virtual long GetObsMethod();
    virtual long GetObsCube();
    // The scope setup record (or the default one); the caller disposes of it.
    virtual Handle GetScopeSetup();

    // Whether the setup allows that cube of the method on that side.
    static bool Allows(Handle setup, bool reflected, long method, long cube);

private:
    void PostQuery(const char* text, SInt32 id, long type);
    void PostMove(const CBetterString& text, long type);
    bool Capable(UInt32 bits, void (COlympusMicroscope::*update)(long));
    void TakeReply(SInt32 id, const CBetterString& result);
    void TakeCube(long cube);
    // Runs the discovery's moves into the record; false when the user stopped it.
    bool Discover(Handle record);

    bool itsReflected = false;
    SInt32 itsMethod = 0;
    SInt32 itsCube = 1;
};
