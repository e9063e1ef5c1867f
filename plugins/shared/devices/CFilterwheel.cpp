#include "shared/devices/CFilterwheel.h"

#include "shared/devices/DeviceManagers.h"

#include <cstring>

namespace {

// A device whose driver has not named its kind of hardware yet.
constexpr UInt32 kUnknownDeviceID = 0x3F3F3F3F; // '????'

void CopyPString(const unsigned char* from, unsigned char* to)
{
    std::memmove(to, from, size_t(from[0]) + 1);
}

} // namespace

CFilterwheel::CFilterwheel(FWDeviceType type)
    : itsDeviceType(type)
    , itsID(kUnknownDeviceID)
{
    CopyPString(itsName, itsUserName);
}

CFilterwheel::~CFilterwheel() = default;

void CFilterwheel::GetName(unsigned char* name)
{
    CopyPString(itsName, name);
}

void CFilterwheel::GetName(CBetterString& name)
{
    name = itsName;
}

void CFilterwheel::SetName(const unsigned char* name)
{
    CopyPString(name, itsName);
}

UInt32 CFilterwheel::GetID()
{
    return itsID;
}

void CFilterwheel::SetID(unsigned long id)
{
    itsID = UInt32(id);
}

FWDeviceType CFilterwheel::GetDeviceType()
{
    return itsDeviceType;
}

void CFilterwheel::Idle()
{
}

void CFilterwheel::HomeFilterPosition()
{
    SetFilterPosition(1, 0);
}

void CFilterwheel::SetFilterPosition(short, long)
{
}

short CFilterwheel::GetFilterPosition()
{
    return 0;
}

bool CFilterwheel::IsPresent()
{
    return CSerialDevice::IsPresent() && (GetDeviceType() != kFilterWheelDevice || GetFilterPosition() > 0);
}

bool CFilterwheel::GetDeviceBusy()
{
    return false;
}

void CFilterwheel::SetShutterState(ShutterState, long)
{
}

ShutterState CFilterwheel::GetShutterState()
{
    return kShutterOpen;
}

void CFilterwheel::SetAperture(short, long)
{
}

short CFilterwheel::GetAperture()
{
    return 0;
}

short CFilterwheel::GetMinAperture()
{
    return 0;
}

short CFilterwheel::GetMaxAperture()
{
    return GetElementCount();
}

short CFilterwheel::GetApertureRange()
{
    return short(GetMaxAperture() - GetMinAperture());
}

void CFilterwheel::GetApertureDisplayValue(CBetterString& text)
{
    text = GetAperture();
    text += "%";
}

short CFilterwheel::GetElementCount()
{
    return itsElementCount;
}

short CFilterwheel::RegisterFilterWheel()
{
    return RegisterWithDeviceManager(kFilterWheelDevice, kFilterMsgRegister, this);
}

void CFilterwheel::SetDeviceRefCon(long refCon)
{
    itsRefCon = refCon;
}

long CFilterwheel::GetDeviceRefCon()
{
    return itsRefCon;
}

void CFilterwheel::SetUserName(const unsigned char* name)
{
    CopyPString(name, itsUserName);
}

void CFilterwheel::GetUserName(unsigned char* name)
{
    CopyPString(itsUserName, name);
}
