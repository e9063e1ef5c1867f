/*
 * Turns grey mosaic frames into colour and carries the three channel balances through the
 * controls, the setup dialog and the settings record. PostProcess passes a frame to GrayToColour,
 * which clips it, finds the mosaic's phase and calls DemosaicRGGB with the gains that FixedGains
 * derives from the current balances. AutoColourBalance works back from a captured frame:
 * ColourBalanceProc collects the maxima and BalancesOfMaxima turns them into balances.
 * WantsToPostProcessGWorlds decides whether the colour depth, the balance controls and the
 * automatic balance are available, so these must keep using the same test.
 */
#include "C4742ColourCamera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"

#include "controls/CButton.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CVideoControlPane.h"
#include "shared/cameras/RGGBDemosaic.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PixelComponents.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

enum : long { kRedControl = 14, kGreenControl = 15, kBlueControl = 16, kBinningControl = 17 };
enum : long { kRecordSize = 32, kAutoBalanceCommand = 13 };
enum : short { kAutoBalanceLabel = 9, kButtonWidth = 120, kButtonRow = 72, kColourDepth = 32 };

UInt32 Fixed1616(double gain)
{
    // A gain of 1.3 gives 85196.8, cut to 85196. Gains of 32768 or more are held at 2147483647, so
    // the result never reaches the top bit.
    const double scaled = std::trunc(gain * 65536.0);
    return scaled <= 0 ? 0 : UInt32(std::min(scaled, double(std::numeric_limits<std::int32_t>::max())));
}

// A balance as the 16-bit field of the settings record holds it.
long Balance(double value)
{
    // Clamped before the cast because the balance setters take any long: 40000 is held at 32767
    // where a plain 16-bit cast would turn it negative.
    return long(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

Rect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return bounds;
}

} // namespace

C4742ColourCamera::C4742ColourCamera(CSnapperDIG16FrameGrabber* grabber, long id)
    : C4742_95Camera(grabber, id)
{
}

std::array<UInt32, 3> C4742ColourCamera::FixedGains() const
{
    return { Fixed1616(RedGain(redBalance)), Fixed1616(GreenGain(greenBalance)), Fixed1616(BlueGain(blueBalance)) };
}

std::array<long, 3> C4742ColourCamera::BalancesOfMaxima(const RGBColor& maxima)
{
    const double rm = maxima.red, gm = maxima.green, bm = maxima.blue;
    // These are the gains already applied to the measured frame, so multiplying one by a ratio of
    // maxima gives the gain that would have made the two channels match.
    double r = RedGain(0), g = GreenGain(0), b = BlueGain(0);
    // The gain of a channel brought up to the largest one's maximum.
    const auto towards = [](double& gain, double largest, double own) {
        // A maximum of 0 offers no ratio; the test also keeps the division from being by zero.
        if (own > 0)
            gain = gain * largest / own;
    };
    if (gm < rm && bm < rm) {
        towards(b, rm, bm);
        towards(g, rm, gm);
    } else if (rm < gm && bm < gm) {
        towards(b, gm, bm);
        towards(r, gm, rm);
    } else {
        towards(g, bm, gm);
        towards(r, bm, rm);
    }
    // Inverts RedGain, GreenGain and BlueGain. Maxima of red 100, green 200 and blue 160 give
    // gains of 6, 1 and 1.625, hence balances of 50, 0 and 5 after truncation.
    return { Balance((r - 3.0) * 50.0 / 3.0), Balance((g - 1.0) * 50.0 / 3.0), Balance((b - 1.3) * 50.0 / 3.0) };
}

void C4742ColourCamera::SetRedBalance(long value)
{
    redBalance = value;
}

void C4742ColourCamera::SetGreenBalance(long value)
{
    greenBalance = value;
}

void C4742ColourCamera::SetBlueBalance(long value)
{
    blueBalance = value;
}

bool C4742ColourCamera::WantsToPostProcessGWorlds()
{
    // Binning merges mosaic pixels and sub-sampling skips them, so the image no longer has the
    // one-to-one pixel pattern that demosaicing needs.
    return binning == 1 && grabber->GetSubSample() == 1;
}

short C4742ColourCamera::GetBestDepth()
{
    return WantsToPostProcessGWorlds() ? short(kColourDepth) : C4742_95Camera::GetBestDepth();
}

short C4742ColourCamera::GetFastestDepth()
{
    return WantsToPostProcessGWorlds() ? short(kColourDepth) : C4742_95Camera::GetFastestDepth();
}

void C4742ColourCamera::GrayToColour(CGWorld* source, CGWorld* destination, Rect* sensor, Rect* area)
{
    if (!source || !destination || !sensor || !area)
        Failure(memFullErr, 0);
    const Rect from = BoundsOf(*source), to = BoundsOf(*destination);
    // The area as it lies in both images, and where it starts in each.
    const long left = std::max({ long(area->left), long(from.left), long(to.left) });
    const long top = std::max({ long(area->top), long(from.top), long(to.top) });
    // The smallest right edge less the largest left edge: an area from 10 to 110 over images from
    // 0 to 100 leaves a width of 90.
    const long width = std::min({ long(area->right), long(from.right), long(to.right) }) - left;
    const long height = std::min({ long(area->bottom), long(from.bottom), long(to.bottom) }) - top;
    // Without any overlap the destination is left as it was.
    if (width <= 0 || height <= 0)
        return;
    const std::array<UInt32, 3> gains = FixedGains();
    // The raw pointers taken below are in use until DemosaicRGGB returns, so both locks must last
    // to the end of the function.
    CGWLocker lockSource(*source, false);
    CGWLocker lockDestination(*destination, false);
    const long sourceRowBytes = source->GetRowBytes(), destinationRowBytes = destination->GetRowBytes();
    // A source pixel takes one byte and a destination pixel four. Each offset counts from that
    // image's own top-left, as the two bounds may differ.
    const auto* grey = reinterpret_cast<const UInt8*>(source->GetBaseAddress()) + (top - from.top) * sourceRowBytes
        + (left - from.left);
    auto* colour = reinterpret_cast<UInt8*>(destination->GetBaseAddress()) + (top - to.top) * destinationRowBytes
        + (left - to.left) * 4;
    // Clipping can move the start off the area's corner, so that shift is added to the sensor
    // position. With a sensor top of 7 and two rows clipped away, the first row is 9, which is
    // odd; ignoring an odd shift would swap the colours.
    const bool oddRow = ((sensor->top + (top - area->top)) & 1) != 0;
    const bool oddColumn = ((sensor->left + (left - area->left)) & 1) != 0;
    const TMosaicFrame frame = { grey, sourceRowBytes, width, height, oddRow, oddColumn };
    DemosaicRGGB(frame, width, height, reinterpret_cast<UInt32*>(colour), destinationRowBytes, gains.data());
}

void C4742ColourCamera::PostProcess(CGWorld* source, CGWorld* destination, Rect* sensor, Rect* area)
{
    if (!source || !destination)
        Failure(memFullErr, 0);
    if (destination->GetDepth() == kColourDepth) {
        GrayToColour(source, destination, sensor, area);
        return;
    }
    const Rect bounds = BoundsOf(*destination);
    // The temporary image has the destination's bounds, so the area means the same place in both
    // and the copy needs no scaling.
    CGWorld colour(&bounds, kColourDepth, nullptr, 0);
    GrayToColour(source, &colour, sensor, area);
    destination->Copy(&colour, srcCopy);
}

short ColourBalanceProc(void* pixel, long refCon)
{
    // refCon carries the address of the caller's RGBColor, which must outlive the scan. The
    // channels are tracked separately, so the three maxima may come from different pixels.
    auto* maxima = reinterpret_cast<RGBColor*>(refCon);
    const UInt32 word = *static_cast<const UInt32*>(pixel);
    maxima->red = std::max<unsigned short>(maxima->red, toolbox::Red32(word));
    maxima->green = std::max<unsigned short>(maxima->green, toolbox::Green32(word));
    maxima->blue = std::max<unsigned short>(maxima->blue, toolbox::Blue32(word));
    return 0;
}

void C4742ColourCamera::AutoColourBalance()
{
    if (!WantsToPostProcessGWorlds())
        Failure(paramErr, 0);
    SetWatchCursor();
    CGrabberStateSaver saver(grabber);
    // BalancesOfMaxima starts from the gains of zero balances, so the old ones must be cleared
    // before the frame is captured.
    SetRedBalance(0);
    SetGreenBalance(0);
    SetBlueBalance(0);
    Rect frame;
    grabber->GetFrameRect(&frame);
    CGWorld image(&frame, kColourDepth, nullptr, 0);
    grabber->StartCapture();
    {
        // The inner block makes the guard end the capture before the pixels are scanned, and also
        // when CaptureFrame throws.
        ScopeGuard finish([this] { grabber->FinishCapture(); });
        grabber->CaptureFrame(&image, &frame, &frame);
    }
    RGBColor maxima = { 0, 0, 0 };
    image.ScanPixels(ColourBalanceProc, nullptr, reinterpret_cast<long>(&maxima));
    const std::array<long, 3> balances = BalancesOfMaxima(maxima);
    SetRedBalance(balances[0]);
    SetGreenBalance(balances[1]);
    SetBlueBalance(balances[2]);
    // The setters only store their values, so the change has to be announced for each control
    // separately.
    for (long id : { kRedControl, kGreenControl, kBlueControl })
        grabber->BroadcastControlChange(id);
}

void C4742ColourCamera::SetBinning(short value)
{
    // Taken before the base class call so that the old and new states can be compared: going from
    // 1 to 2 or back resets the controls, going from 2 to 4 does not.
    const short old = binning;
    C4742_95Camera::SetBinning(value);
    // The balances come and go with the colour.
    if ((value == 1) != (old == 1))
        grabber->BroadcastResetControls();
}

void C4742ColourCamera::MakeControls(CPane* enclosure)
{
    C4742_95Camera::MakeControls(enclosure);
    if (WantsToPostProcessGWorlds())
        for (long id : { kRedControl, kGreenControl, kBlueControl })
            grabber->MakeStandardControl(enclosure, id);
}

std::set<long> C4742ColourCamera::GetListOfControls(bool forUserData)
{
    std::set<long> controls = C4742_95Camera::GetListOfControls(forUserData);
    // The same condition as in MakeControls, so the balances are listed exactly when their
    // controls are made.
    if (WantsToPostProcessGWorlds())
        controls.insert({ kRedControl, kGreenControl, kBlueControl });
    return controls;
}

double C4742ColourCamera::GetControlValue(long id)
{
    switch (id) {
    case kRedControl:
        return double(redBalance);
    case kGreenControl:
        return double(greenBalance);
    case kBlueControl:
        return double(blueBalance);
    default:
        return C4742_95Camera::GetControlValue(id);
    }
}

void C4742ColourCamera::SetControlValue(long id, double value)
{
    // Relies on the three balance ids being consecutive, 14 to 16. A new id placed between them
    // would end up in the final else below and set blue.
    if (id < kRedControl || id > kBlueControl) {
        C4742_95Camera::SetControlValue(id, value);
        return;
    }
    if (!initialised)
        Initialise();
    // Cut to a whole number, so 12.7 becomes 12. The setters send nothing to the board; the value
    // takes effect when GrayToColour next asks for the gains.
    const long balance = Balance(value);
    if (id == kRedControl)
        SetRedBalance(balance);
    else if (id == kGreenControl)
        SetGreenBalance(balance);
    else
        SetBlueBalance(balance);
}

void C4742ColourCamera::SetupDialogPane(CPane* pane)
{
    // The pointer is kept for CameraToSetupDialog, and the command must stay equal to the one
    // DoSetupDialogCommand tests for.
    autoBalanceButton = MakeButton(pane, kButtonWidth, kButtonRow, kAutoBalanceLabel, gRB + kAutoBalanceCommand);
    C4742_95Camera::SetupDialogPane(pane);
}

void C4742ColourCamera::CameraToSetupDialog()
{
    C4742_95Camera::CameraToSetupDialog();
    // Null until SetupDialogPane has run and again after TearDownDialogPane.
    if (!autoBalanceButton)
        return;
    if (WantsToPostProcessGWorlds())
        autoBalanceButton->Enable();
    else
        autoBalanceButton->Disable();
}

bool C4742ColourCamera::DoSetupDialogCommand(long command)
{
    if (command != gRB + kAutoBalanceCommand)
        return C4742_95Camera::DoSetupDialogCommand(command);
    AutoColourBalance();
    return true;
}

void C4742ColourCamera::TearDownDialogPane()
{
    // Cleared before the base class tears down, so a CameraToSetupDialog call from then on skips
    // the button.
    autoBalanceButton = nullptr;
    C4742_95Camera::TearDownDialogPane();
}

Handle C4742ColourCamera::SaveSettingsToHandle()
{
    Handle record = NewSettingsRecord(kRecordSize, RecordMagic(), { binning, widthMode, offset, gain, triggerMode });
    // Points straight into the handle's block, so nothing that could move or resize the handle may
    // come before the last store.
    auto* at = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(at + 14, UInt32(exposure));
    // Balances take two bytes each at 18, 20 and 22, after the four of the exposure at 14. A
    // balance of -5 is stored as FFFB and comes back as -5 through the signed load;
    // RestoreSettingsFromHandle must keep the same offsets.
    toolbox::StoreBE16(at + 18, UInt16(Balance(double(redBalance))));
    toolbox::StoreBE16(at + 20, UInt16(Balance(double(greenBalance))));
    toolbox::StoreBE16(at + 22, UInt16(Balance(double(blueBalance))));
    return record;
}

void C4742ColourCamera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, RecordMagic());
    // An empty result leaves all current settings untouched.
    if (record.empty())
        return;
    const UInt8* at = record.data();
    RestoreCommonSettings(at + 4, at + 6, at + 8, at + 10, at + 14);
    SetRedBalance(toolbox::LoadSignedBE16(at + 18));
    SetGreenBalance(toolbox::LoadSignedBE16(at + 20));
    SetBlueBalance(toolbox::LoadSignedBE16(at + 22));
    // Set last and without reading the record, so the trigger mode is 2 after a restore whatever
    // was saved.
    triggerMode = 2;
}
