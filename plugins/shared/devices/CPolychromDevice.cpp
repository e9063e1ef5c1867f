/*
 * Keeps the wavelength stores and converts between display and device wavelengths through a line
 * drawn by two calibration points. Both conversions share these points and pass values through
 * unscaled until the points make a line. Changing the calibration is broadcast, while changing a
 * store or the range is not. The range must be set before LoadPrefs, which takes its defaults and
 * its plausibility limits from it. SavePrefs writes the current wavelength and the selected store,
 * and LoadPrefs brings them back as the initial wavelength and the previous store, so loading
 * selects no store.
 */
#include "shared/devices/CPolychromDevice.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Marks an unset calibration point. NaN compares unequal even to itself, so it has to be tested
// with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kCalibrationMargin = 100.0;

// Byte offsets in the stored record: doubles take 8 bytes, the selected store 2. The last double
// starts at 76 and ends at 84, the record size. Moving an offset makes records already stored
// unreadable.
enum : long {
    kInitialAt = 0,
    kSelectedAt = 8,
    kFirstStoreAt = 20,
    kCalDisplay1At = 52,
    kCalDisplay2At = 60,
    kCalDevice1At = 68,
    kCalDevice2At = 76
};

struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};

// Doubles are stored as their 64-bit pattern in big-endian order, whatever the byte order of the
// processor.
double LoadDouble(const UInt8* record, long at)
{
    return std::bit_cast<double>(toolbox::LoadBE64(record + at));
}

void StoreDouble(UInt8* record, long at, double value)
{
    toolbox::StoreBE64(record + at, std::bit_cast<UInt64>(value));
}

} // namespace

CPolychromDevice::CPolychromDevice() = default;

CPolychromDevice::~CPolychromDevice() = default;

short CPolychromDevice::RegisterPolychromDevice()
{
    return RegisterWithDeviceManager(kMonochromatorManager, kMonochromatorMsgRegister, this);
}

void CPolychromDevice::Idle() { }

double CPolychromDevice::GetUpperWavelength()
{
    return itsUpperWavelength;
}

double CPolychromDevice::GetLowerWavelength()
{
    return itsLowerWavelength;
}

double CPolychromDevice::GetWavelengthStep()
{
    return itsWavelengthStep;
}

double CPolychromDevice::GetCurrentWavelength()
{
    // The range check keeps kNoStore (-1) away from GetStoreValue, which would raise for it.
    const long store = GetCurrentSelectedStore();
    return store >= 1 && store <= kStores ? GetStoreValue(short(store)) : itsInitialWavelength;
}

void CPolychromDevice::SetUpperWavelength(double wavelength)
{
    itsUpperWavelength = wavelength;
}

void CPolychromDevice::SetLowerWavelength(double wavelength)
{
    itsLowerWavelength = wavelength;
}

void CPolychromDevice::SetToOff() { }

double CPolychromDevice::GetInitialWavelength()
{
    return itsInitialWavelength;
}

long CPolychromDevice::GetPreviouslySelectedStore()
{
    return itsPreviousStore;
}

void CPolychromDevice::SetCurrentSelectedStore(short store)
{
    itsSelectedStore = store;
}

long CPolychromDevice::GetCurrentSelectedStore()
{
    return itsSelectedStore;
}

double& CPolychromDevice::Store(short store)
{
    if (store < 1 || store > kStores)
        Failure(paramErr, 0);
    return itsStores[store - 1];
}

void CPolychromDevice::SetStoreValue(short store, double wavelength)
{
    Store(store) = wavelength;
}

double CPolychromDevice::GetStoreValue(short store)
{
    return Store(store);
}

bool CPolychromDevice::Calibrated() const
{
    // Equal display wavelengths would divide by zero in the slope. The test also covers the
    // initial state, where both points are 0.
    return !std::isnan(itsCalDisplay1) && !std::isnan(itsCalDisplay2) && itsCalDisplay1 != itsCalDisplay2;
}

void CPolychromDevice::SetCalibrationValues(double display, double device)
{
    double* pointDisplay = &itsCalDisplay1;
    double* pointDevice = &itsCalDevice1;
    double* otherDisplay = &itsCalDisplay2;
    // Point 1 is the target unless it is set and point 2 is unset or nearer. With points at 400
    // and 600, a display of 450 replaces point 1 (50 against 150) and 550 replaces point 2; a tie
    // at 500 goes to point 1.
    if (!std::isnan(itsCalDisplay1)) {
        if (std::isnan(itsCalDisplay2) || std::fabs(display - itsCalDisplay1) > std::fabs(display - itsCalDisplay2)) {
            pointDisplay = &itsCalDisplay2;
            pointDevice = &itsCalDevice2;
            otherDisplay = &itsCalDisplay1;
        }
    }
    // Checked before anything is written, so a refused point changes nothing. An unset other point
    // is NaN and equals no display value.
    if (std::isnan(display) || std::isnan(device) || display == *otherDisplay)
        Failure(paramErr, 0);
    *pointDisplay = display;
    *pointDevice = device;
    // Converted after the new point is in, so dependants get the wavelength as the new line shows
    // it. With only one point set, this is the device value itself, clamped to the range.
    double shown = DeviceToDisplayWaveLenConversion(device);
    BroadcastChange(kWavelengthChanged, &shown);
    SInt16 reset = 0;
    BroadcastChange(kCalibrationChanged, &reset);
}

void CPolychromDevice::ResetCalibrationValues()
{
    itsCalDisplay1 = itsCalDisplay2 = itsCalDevice1 = itsCalDevice2 = kNaN;
    SInt16 reset = 1;
    BroadcastChange(kCalibrationChanged, &reset);
}

double CPolychromDevice::DisplayToDeviceWaveLenConversion(double display)
{
    if (!Calibrated())
        return display;
    // With points 400 to 410 and 600 to 620 the slope is 210 / 200 = 1.05, so display 500 gives
    // 410 + 100 * 1.05 = 515.
    const double slope = (itsCalDevice2 - itsCalDevice1) / (itsCalDisplay2 - itsCalDisplay1);
    return itsCalDevice1 + (display - itsCalDisplay1) * slope;
}

double CPolychromDevice::DeviceToDisplayWaveLenConversion(double device)
{
    double display = device;
    if (Calibrated()) {
        const double slope = (itsCalDevice2 - itsCalDevice1) / (itsCalDisplay2 - itsCalDisplay1);
        // A flat line maps every display wavelength to one device wavelength: nothing to map back through.
        if (slope != 0)
            display = (device - itsCalDevice1) / slope + itsCalDisplay1;
    }
    // Applies to uncalibrated values too: with a range of 300 to 700, a device value of 720 shows
    // as 700.
    return std::max(std::min(display, itsUpperWavelength), itsLowerWavelength);
}

void CPolychromDevice::LoadDefaults()
{
    // Also broadcasts the reset, which a successful load does not do.
    ResetCalibrationValues();
    const double middle = (itsLowerWavelength + itsUpperWavelength) * 0.5;
    for (double& store : itsStores)
        store = middle;
    itsInitialWavelength = middle;
    itsPreviousStore = 1;
}

void CPolychromDevice::LoadPrefs()
{
    std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter> record(
        GetPrefResource(itsPrefsType, itsPrefsID, kUserPrefLevel));
    // The size is checked before any offset is read, so a shorter record is never read past its
    // end.
    if (!record || GetHandleSize(record.get()) != kPrefsRecordSize) {
        LoadDefaults();
        return;
    }
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    itsInitialWavelength = LoadDouble(bytes, kInitialAt);
    const SInt16 previous = SInt16(toolbox::LoadBE16(bytes + kSelectedAt));
    // A record saved with no store selected holds -1, which becomes store 1.
    itsPreviousStore = previous > 0 ? previous : 1;
    for (short n = 0; n < kStores; ++n)
        itsStores[n] = LoadDouble(bytes, kFirstStoreAt + 8 * n);
    // A range of 300 to 700 accepts 200 to 800. NaN fails both comparisons, so a point saved unset
    // counts as out of range.
    const auto inRange = [this](double v) {
        return v >= itsLowerWavelength - kCalibrationMargin && v <= itsUpperWavelength + kCalibrationMargin;
    };
    const double stored[4] = { LoadDouble(bytes, kCalDisplay1At), LoadDouble(bytes, kCalDisplay2At),
        LoadDouble(bytes, kCalDevice1At), LoadDouble(bytes, kCalDevice2At) };
    // Each value falls back separately to its end of the range. When all four do, the line runs
    // from lower to lower and upper to upper: slope 1, which changes no wavelength.
    itsCalDisplay1 = inRange(stored[0]) ? stored[0] : itsLowerWavelength;
    itsCalDisplay2 = inRange(stored[1]) ? stored[1] : itsUpperWavelength;
    itsCalDevice1 = inRange(stored[2]) ? stored[2] : itsLowerWavelength;
    itsCalDevice2 = inRange(stored[3]) ? stored[3] : itsUpperWavelength;
}

void CPolychromDevice::SavePrefs()
{
    // Cleared memory leaves the bytes between the selected store and the first store at zero.
    Handle record = NewHandleClear(kPrefsRecordSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    StoreDouble(bytes, kInitialAt, GetCurrentWavelength());
    toolbox::StoreBE16(bytes + kSelectedAt, UInt16(SInt16(itsSelectedStore)));
    for (short n = 0; n < kStores; ++n)
        StoreDouble(bytes, kFirstStoreAt + 8 * n, itsStores[n]);
    StoreDouble(bytes, kCalDisplay1At, itsCalDisplay1);
    StoreDouble(bytes, kCalDisplay2At, itsCalDisplay2);
    StoreDouble(bytes, kCalDevice1At, itsCalDevice1);
    StoreDouble(bytes, kCalDevice2At, itsCalDevice2);
    try {
        // When the call answers an error, the record is still this function's to dispose of; after
        // noErr it is not touched again.
        if (UpdateOrAddPrefResource(itsPrefsType, itsPrefsID, record, kUserPrefLevel) != noErr)
            DisposeHandle(record);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // A record that cannot be written leaves the one stored before; the program goes on.
    }
}

bool CPolychromDevice::CanDeviceBeSwitchedOff()
{
    return itsCanSwitchOff;
}

void CPolychromDevice::SetDeviceSwitchOffFlag(unsigned char on)
{
    itsCanSwitchOff = on != 0;
}
