/*
 * Saves one device's wavelength and sends it back later, finding the device through gPolychrom by
 * name on each call, so no pointer is kept between the two. The stream code uses one fixed order:
 * name, double, reserved words.
 */
#include "MPolychromeState.h"

#include "CPolychrom.h"
#include "foundation/CStream.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"

#include <cmath>

namespace {

enum : short { kReservedWords = 8, kDescriptionText = 1 };

CPolychromDevice* FindNamed(const CBetterString& name)
{
    return gPolychrom ? gPolychrom->FindDevice(name) : nullptr;
}

} // namespace

MPolychromeState::MPolychromeState(CPolychromDevice* aDevice)
{
    QX_ASSERT(aDevice);
    CBetterString deviceName;
    aDevice->GetDeviceName(deviceName);
    SetName(deviceName);
}

void MPolychromeState::SaveState(CBenchMainDocument*)
{
    if (CPolychromDevice* device = FindNamed(name))
        itsWavelength = device->GetCurrentWavelength();
}

void MPolychromeState::RestoreState(bool, CBenchMainDocument*)
{
    CPolychromDevice* device = FindNamed(name);
    // Both ends count as inside: with a range of 300 to 800, 800 is sent and 900 is not.
    if (!device || itsWavelength < device->GetLowerWavelength() || itsWavelength > device->GetUpperWavelength())
        return;
    device->SetWavelength(itsWavelength);
}

CBetterString MPolychromeState::GetStateDescription() const
{
    if (!gPolychrom)
        return CBetterString();
    CBetterString text = gPolychrom->Text(CPolychrom::kStateTexts, kDescriptionText);
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), CBetterString(itsWavelength, CBetterString::kGeneralFormat, 1));
    return text;
}

void MPolychromeState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream.PutDouble(itsWavelength);
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MPolychromeState::GetFrom(CStream& stream)
{
    CBetterString read;
    read.GetPsz(stream);
    // A name of 300 bytes loses its last 45 here.
    if (read.length() > kMaxNameLength)
        read.StripLast(read.length() - kMaxNameLength);
    double wavelength = stream.GetDouble();
    SInt32 reserved = 0;
    // The reserved words are read and dropped, so a record where they are not zero still loads.
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
    // The members change after the last read, so a stream that ends early leaves them as they
    // were.
    name = read;
    itsWavelength = std::isfinite(wavelength) ? wavelength : 0.0;
}

TCL_DEFINE_CLASS_INFO(MPolychromeState)
