/*
 * Drives a monochromator by turning each wavelength into a DAC voltage. SetWavelength converts the
 * displayed value to the device's, then to volts, and hands it to Output, which writes and waits;
 * SetToOff uses the same Output without a broadcast. Preferences are loaded on construction and
 * saved on destruction.
 */
#include "CPci1200PolychromeSupport.h"

#include "foundation/CSimpleTimer.h"
#include "foundation/Failure.h"
#include "shared/devices/CZephra2Device.h"

namespace {

enum : short { kMicroseconds = 0 };
enum : UInt32 { kWavelengthDac = 0 };

} // namespace

CPci1200PolychromeSupport::CPci1200PolychromeSupport(double upper, double lower, double step, double upperVolts,
    double lowerVolts, UInt8 canSwitchOff, CZephra2Device& device)
    : itsUpperVolts(upperVolts)
    , itsLowerVolts(lowerVolts)
    , itsDevice(device)
{
    itsUpperWavelength = upper;
    itsLowerWavelength = lower;
    itsWavelengthStep = step;
    itsCanSwitchOff = canSwitchOff != 0;
    LoadPrefs();
}

CPci1200PolychromeSupport::~CPci1200PolychromeSupport()
{
    // An exception leaving a destructor would end the program.
    try {
        SavePrefs();
    } catch (...) {
        // The stores are lost; the device goes all the same.
    }
}

bool CPci1200PolychromeSupport::IsPresent()
{
    return itsDevice.IsConnected();
}

void CPci1200PolychromeSupport::GetDeviceName(CBetterString& name)
{
    name = itsDeviceName;
}

void CPci1200PolychromeSupport::SetDeviceName(CBetterString name)
{
    itsDeviceName = name;
}

double CPci1200PolychromeSupport::ConvertWaveLenToVoltage(double wavelength)
{
    // With 300 to 700 nm on 0 to 10 V, 500 nm gives 5 V, but 300 nm gives 10 V, not 0.
    if (wavelength <= itsLowerWavelength)
        return itsUpperVolts;
    return itsLowerVolts
        + (wavelength - itsLowerWavelength) * (itsUpperVolts - itsLowerVolts)
        / (itsUpperWavelength - itsLowerWavelength);
}

void CPci1200PolychromeSupport::Output(double volts)
{
    if (const long result = itsDevice.WriteDAC(kWavelengthDac, volts); result != 0)
        Failure(result, 0);
    // Spins without yielding, so the caller is held for the full settling time.
    CSimpleTimer settle(nullptr, kMicroseconds);
    settle.SetTimer(long(kSettleMicroseconds));
    while (settle.GetTimeRemaining() > 0) { }
}

void CPci1200PolychromeSupport::SetWavelength(double wavelength)
{
    Output(ConvertWaveLenToVoltage(DisplayToDeviceWaveLenConversion(wavelength)));
    // Reached only if Output did not raise; listeners get the displayed wavelength, not the
    // converted one.
    BroadcastChange(kWavelengthChanged, &wavelength);
}

void CPci1200PolychromeSupport::SetToOff()
{
    Output(itsUpperVolts);
}
