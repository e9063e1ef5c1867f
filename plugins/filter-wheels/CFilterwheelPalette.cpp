#include "CFilterwheelPalette.h"

#include "CFilterwheelAutoModule.h"
#include "foundation/Failure.h"

#include <memory>

CFilterwheelPalette::CFilterwheelPalette(FWDeviceType type)
    : itsDeviceType(type)
{
    if (type == kFilterWheelDevice)
        itsFilters = new CPtrArray<COpticalFilter>(3);
}

CFilterwheelPalette::~CFilterwheelPalette()
{
    if (itsFilters)
        itsFilters->DisposeItems();
    delete itsFilters;
    delete itsDevices;
}

void CFilterwheelPalette::SetSignature(unsigned long signature, const CBetterString& positionName)
{
    itsSignature = signature;
    CFilterwheel* wheel = gModule ? gModule->FindDevice(signature, itsDeviceType) : nullptr;
    if (!wheel || !itsFilters)
        return;
    Str255 defaultName;
    positionName.GetPStr(defaultName);
    const short positions = wheel->GetElementCount();
    for (short n = 0; n < positions; ++n) {
        auto filter = std::make_unique<COpticalFilter>(kFilterKind0);
        filter->SetName(defaultName);
        itsFilters->Add(filter.get());
        filter.release();
    }
    CBetterString wheelName;
    wheel->GetName(wheelName);
    itsTitle = wheelName;
    UpdateIndicatedPosition(wheel->GetFilterPosition());
}

void CFilterwheelPalette::UpdateIndicatedPosition(short position)
{
    if (itsFilters && position >= 1 && position <= itsFilters->GetNumItems())
        itsIndicated = position;
}

void CFilterwheelPalette::AddShutter(CFilterwheel* device)
{
    AddDevice(device, kShutterDevice);
}

void CFilterwheelPalette::AddAperture(CFilterwheel* device)
{
    AddDevice(device, kApertureDevice);
}

void CFilterwheelPalette::AddDevice(CFilterwheel* device, FWDeviceType type)
{
    if (!device || device->GetDeviceType() != type)
        Failure(kErrWrongDeviceKind, 0);
    if (!itsDevices)
        itsDevices = new CPtrArray<CFilterwheel>(3);
    if (!itsDevices->Includes(device))
        itsDevices->Add(device);
}
