/*
 * Keeps a fine-focus device's identity, position and travel limits as plain members and commands
 * no hardware, so MFGetPosition answers the last requested position at once.
 */
#include "shared/devices/CMicrofocus.h"

#include "shared/devices/DeviceManagers.h"

#include <cstring>

CMicrofocus::CMicrofocus(unsigned long id)
    : itsID(UInt32(id))
{
}

CMicrofocus::~CMicrofocus() = default;

void CMicrofocus::GetName(unsigned char* name)
{
    // Byte 0 of a name is its length, so a name of 4 characters copies 4 + 1 = 5 bytes. The
    // caller's buffer needs room for up to 256.
    std::memmove(name, itsName, size_t(itsName[0]) + 1);
}

void CMicrofocus::SetName(const unsigned char* name)
{
    // The length byte travels with the text, which keeps itsName readable by GetName.
    std::memmove(itsName, name, size_t(name[0]) + 1);
}

UInt32 CMicrofocus::GetID()
{
    return itsID;
}

void CMicrofocus::SetID(unsigned long id)
{
    itsID = UInt32(id);
}

short CMicrofocus::RegisterMicrofocus()
{
    return RegisterWithDeviceManager(kMicrofocusManager, kMicrofocusMsgRegister, this);
}

void CMicrofocus::SetDeviceRefCon(long refCon)
{
    itsRefCon = SInt32(refCon);
}

long CMicrofocus::GetDeviceRefCon()
{
    return itsRefCon;
}

void CMicrofocus::MFGoToPosition(double position, long)
{
    itsPosition = position;
}

double CMicrofocus::MFGetPosition()
{
    return itsPosition;
}

void CMicrofocus::MFSetMaximumTravelLimit(double limit)
{
    itsMaxTravel = limit;
}

void CMicrofocus::MFSetMinimumTravelLimit(double limit)
{
    itsMinTravel = limit;
}

double CMicrofocus::MFGetMaximumTravelLimit()
{
    return itsMaxTravel;
}

double CMicrofocus::MFGetMinimumTravelLimit()
{
    return itsMinTravel;
}

void CMicrofocus::MFAutoFocus() { }
