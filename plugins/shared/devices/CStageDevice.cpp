/*
 * Keeps a stage's identity and flags and builds relative moves out of absolute ones. MoveStageRel
 * needs GetStagePosition and MoveStageTo to work in the same units. Velocity, idling and
 * calibration do nothing here.
 */
#include "shared/devices/CStageDevice.h"

#include "shared/devices/DeviceManagers.h"

#include <cstring>

CStageDevice::CStageDevice(unsigned long id)
    : itsID(UInt32(id))
{
}

CStageDevice::~CStageDevice() = default;

UInt32 CStageDevice::GetID()
{
    return itsID;
}

void CStageDevice::GetName(unsigned char* name)
{
    // Copies the length byte plus the text, so an empty name still writes one byte.
    std::memmove(name, itsName, size_t(itsName[0]) + 1);
}

void CStageDevice::SetName(const unsigned char* name)
{
    std::memmove(itsName, name, size_t(name[0]) + 1);
}

void CStageDevice::GetMinStageCoordinates(XYStagePoint* point)
{
    point->x = 0;
    point->y = 0;
}

double CStageDevice::GetMicronsPerUnit()
{
    // 250 units are 25 microns.
    return 0.1;
}

void CStageDevice::MoveStageRel(XYStagePoint* distance, long mode)
{
    XYStagePoint target;
    // The distance is added to the position reported at this moment: at x = 100 a distance of -30
    // gives a target of 70. A second call during a move starts from whatever is reported then.
    GetStagePosition(&target);
    target.x += distance->x;
    target.y += distance->y;
    MoveStageTo(&target, mode);
}

bool CStageDevice::StageInMotion()
{
    return itsInMotion;
}

void CStageDevice::SetVelocity(long, long, long) { }

bool CStageDevice::SupportsLinearMotion()
{
    return true;
}

void CStageDevice::SetLinearMotionMode(unsigned char on)
{
    itsLinearMotion = on != 0;
}

void CStageDevice::Idle() { }

bool CStageDevice::StageCalibrated()
{
    return itsCalibrated;
}

void CStageDevice::CalibrateStage() { }

void CStageDevice::SetDeviceRefCon(long refCon)
{
    itsRefCon = SInt32(refCon);
}

long CStageDevice::GetDeviceRefCon()
{
    return itsRefCon;
}

short CStageDevice::RegisterXYStage()
{
    return RegisterWithDeviceManager(kXYStageManager, kStageMsgRegister, this);
}
