/*
 * Drives a tunable filter over its serial line: the stores are written to the filter's palette,
 * and a new wavelength redefines the current palette entry. InitialiseSerialComms registers the
 * line first, then loads the palette and asks for the range. Commands that set something are
 * waited for, while the status poll is queued by Idle. Its outcome goes from ProviderChanged
 * through TakeStatus into the atomic itsStatus, and a later Idle broadcasts it.
 */
#include "CCRIPolychromeDevice.h"

#include "CCRI.h"
#include "CCRIPolychromeCommand.h"
#include "CRILine.h"
#include "app/CSessionLog.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <cmath>

namespace {

enum : short { kLogTexts = 1 };
// How far the version line's range may reach past the default one.
constexpr double kRangeMargin = 200.0;

} // namespace

CCRIPolychromeDevice::CCRIPolychromeDevice()
{
    itsUpperWavelength = 650.0;
    itsLowerWavelength = 420.0;
    itsWavelengthStep = 1.0;
    itsPreviousStore = 1;
    itsPrefsType = kPrefsType;
    SetPrefsID(gRB);
    CPlugLoader own(gModule);
    LoadPrefs();
}

CCRIPolychromeDevice::~CCRIPolychromeDevice()
{
    // An exception that left the destructor would end the program.
    try {
        CPlugLoader own(gModule);
        SavePrefs();
    } catch (...) {
        // The stores are lost, the filter goes all the same.
    }
}

void CCRIPolychromeDevice::GetDeviceName(CBetterString& name)
{
    name = cri::Text(gRB, cri::kTunableName);
}

void CCRIPolychromeDevice::InitialiseSerialComms()
{
    cri::RegisterDevice(*this, cri::kTunableName, 0);
    // The first failure ends the whole set-up: the stores still to come and the version query are
    // skipped.
    try {
        for (short store = 1; store <= kStores; ++store) {
            // The base class's method is called by name so that no "P" command goes out and
            // itsStoreSelected stays unset; it only moves the selection that PaletteEntry reads
            // for Define. The loop leaves store 4 selected.
            CPolychromDevice::SetCurrentSelectedStore(store);
            SetDevicePaletteStore(GetStoreValue(store));
        }
        GetDeviceDetails();
    } catch (const toolbox::ThreadDisposal&) {
        // Passed on, as the catch-all below would otherwise swallow it along with the filter's
        // failures.
        throw;
    } catch (...) {
        // A filter that does not answer yet shows as unusable at the next poll.
    }
}

long CCRIPolychromeDevice::PaletteEntry() const
{
    // Stores count from 1 and palette entries from 0. A selection out of range still gives a valid
    // entry: 0 becomes entry 0, 7 becomes entry 3.
    return std::clamp(long(itsSelectedStore), 1L, long(kStores)) - 1;
}

CBetterString CCRIPolychromeDevice::Define(double wavelength) const
{
    // With store 2 selected, 532.5 becomes "D532.5,1\r".
    CBetterString text("D");
    text += wavelength;
    text += ",";
    text += PaletteEntry();
    text += "\r";
    return text;
}

void CCRIPolychromeDevice::SetDevicePaletteStore(double wavelength)
{
    cri::SendText(*this, Define(wavelength));
}

void CCRIPolychromeDevice::SetCurrentSelectedStore(short store)
{
    // Refused before anything changes, so the selection and the filter stay as they were.
    if (store < 1 || store > kStores)
        Failure(paramErr, 0);
    CPolychromDevice::SetCurrentSelectedStore(store);
    CBetterString text("P");
    text += long(store - 1);
    text += "\r";
    cri::SendText(*this, text);
    itsStoreSelected = true;
    itsSelectedWavelength = GetStoreValue(store);
}

void CCRIPolychromeDevice::SetWavelength(double wavelength)
{
    // Choosing the store already set the filter to its wavelength; another wavelength still goes out.
    const bool selected = itsStoreSelected && wavelength == itsSelectedWavelength;
    // The flag serves one call only. After choosing a store at 500, the first SetWavelength(500)
    // sends and broadcasts nothing, but a second one goes out in full.
    itsStoreSelected = false;
    if (selected)
        return;
    cri::SendByte(*this, kEscape, kTimeout);
    cri::SendText(*this, Define(wavelength));
    // Told only after both commands went out; if either throws, listeners hear of no change.
    BroadcastChange(kWavelengthChanged, &wavelength);
}

void CCRIPolychromeDevice::GetDeviceDetails()
{
    // The query can live on the stack because it is synchronous: it is finished when SendCommand
    // returns, and its reply is read from it afterwards.
    CCRIPolychromeCommand query;
    query.SetCommandString("V?\r");
    query.SetID(kVersionID);
    query.SetType(CSerialCommand::kSynchronous);
    query.SetTimeout(kTimeout);
    SendCommand(&query);
    const CBetterString& answer = query.GetReplyString();
    const char* separators = " ,.?!:;";
    // A word that is no number leaves the limit alone, and so does one too far out. From the limit
    // of 420 the bound is 220, so 400 is taken and 0 is not; from 650 the upper bound is 850, so
    // 720 is taken. The bounds move with the limits when the query is repeated.
    const double lower = double(answer.SubWord(3, 1, separators));
    if (!std::isnan(lower) && lower > itsLowerWavelength - kRangeMargin)
        itsLowerWavelength = lower;
    const double upper = double(answer.SubWord(5, 1, separators));
    if (!std::isnan(upper) && upper < itsUpperWavelength + kRangeMargin)
        itsUpperWavelength = upper;
    if (!gSessionLog)
        return;
    CBetterString line = cri::Text(short(gRB + kLogTexts), 1);
    line.Replace("%1", cri::Text(gRB, cri::kTunableName));
    line.Replace("%2", answer.SubWord(2, 1, separators));
    line.Replace("%3", answer.SubWord(7, 1, separators));
    gSessionLog->AddMessage(line, cri::kLogInfo);
}

void CCRIPolychromeDevice::Idle()
{
    // Reads and clears in one step, so an outcome stored meanwhile by the poll is not lost and
    // each is told at most once. If two polls end between idle calls, only the later outcome is
    // told.
    const SInt8 told = itsStatus.exchange(kNoStatus);
    if (told != kNoStatus) {
        Boolean usable = told != 0;
        BroadcastChange(kEnableChanged, &usable);
    }
    // Unsigned subtraction keeps the interval right when the tick counter wraps.
    if (TickCount() - itsLastPoll <= kPollInterval)
        return;
    // Set before sending, so that a poll that fails or is refused is not tried again on the very
    // next idle call.
    itsLastPoll = TickCount();
    // Made on the heap because the poll outlives this call; with auto-delete set it must not be
    // used here after SendCommand.
    auto* status = new CCRIPolychromeCommand;
    status->SetCommandString("!");
    status->SetID(kStatusID);
    status->SetType(CSerialCommand::kAsynchronous);
    status->SetTimeout(kTimeout);
    status->SetLogErrors(false);
    status->SetAutoDelete(true);
    // Its time-out tells that the filter went quiet: a wavelength waited for then fails at once.
    status->SetProbe(true);
    try {
        SendCommand(status);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Refused before it ran: the queue did not tell of it.
        TakeStatus(kSerialCommandFailed, CBetterString());
    }
}

void CCRIPolychromeDevice::TakeStatus(long reason, const CBetterString& answer)
{
    const bool usable = reason == kSerialCommandExecuted;
    if (usable && answer != "<" && answer != ">")
        return;
    itsStatus = usable ? 1 : 0;
}

void CCRIPolychromeDevice::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CCRIPolychromeCommand*>(provider);
    // The version query and the echo-only commands have the same class but another ID, so they go
    // on to the base class.
    if (command && command->GetID() == kStatusID
        && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)) {
        TakeStatus(reason, command->GetReplyString());
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
