#pragma once

// The base of every motorised XY stage. Device plug-ins derive their stages from it, make them when the stage
// manager invites them (11701), hand each to it (11703) and delete them when it says so (11702). A derived driver
// supplies the reach, the absolute move and the position, names the stage, and broadcasts the position and its
// calibration. Coordinates are in stage units; GetMicronsPerUnit converts them.

#include "shared/devices/CSerialDevice.h"

struct XYStagePoint {
    SInt32 x;
    SInt32 y;
};

// What stages broadcast: a new position (data: the XYStagePoint), calibration starting, calibration finished.
enum : long { kStagePositionChanged = 'nxy0', kStageCalibrationStarting = 'nxy1', kStageCalibrationFinished = 'nxy2' };

class CStageDevice : public CSerialDevice {
public:
    explicit CStageDevice(unsigned long id);
    ~CStageDevice() override;

    virtual UInt32 GetID();
    virtual void GetName(unsigned char* name);
    virtual void SetName(const unsigned char* name);
    virtual void GetMaxStageCoordinates(XYStagePoint* point) = 0;
    virtual void GetMinStageCoordinates(XYStagePoint* point);
    virtual double GetMicronsPerUnit();
    // mode is the posting type of the serial command behind the move.
    virtual void MoveStageTo(XYStagePoint* point, long mode) = 0;
    // From the present position by the distance; the absolute move decides what happens at the edges.
    virtual void MoveStageRel(XYStagePoint* distance, long mode);
    virtual bool StageInMotion();
    virtual void SetVelocity(long x, long y, long z);
    virtual bool SupportsLinearMotion();
    virtual void SetLinearMotionMode(unsigned char on);
    virtual void GetStagePosition(XYStagePoint* point) = 0;
    virtual void Idle();
    virtual bool StageCalibrated();
    virtual void CalibrateStage();
    virtual void SetDeviceRefCon(long refCon);
    virtual long GetDeviceRefCon();
    // Hands the stage to the stage manager: its answer, or 0 when none is loaded.
    virtual short RegisterXYStage();

protected:
    UInt32 itsID;
    Boolean itsCalibrated = false;
    Boolean itsLinearMotion = false;
    Boolean itsInMotion = false;
    SInt32 itsRefCon = 0;
    Str255 itsName = { 0 };
};
