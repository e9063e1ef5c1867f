/*
 * Drives the microscope side of the stand: it learns the model, the fitted parts and the contrast
 * modes by question and answer, then mirrors the stand's state in cached fields. Set-up runs in
 * order, since the model decides whether contrast modes are asked for, and the capabilities decide
 * whether light paths are polled and which command switches the manual controls. Polls do not hand
 * back a value; their answers arrive in ProviderChanged, which updates the fields and tells
 * listeners of most changes. The setters send a command and mostly store the requested value
 * themselves, and the getters answer from the fields.
 */
#include "CLeicaCTRMicroscope.h"

#include "CLeicaCTRCommand.h"
#include "CLeicaCTRFilterwheel.h"
#include "CLeicaCTRHardware.h"
#include "CLeicaCTRVersionCommand.h"
#include "CLeicaFIMFilterwheel.h"
#include "LeicaLine.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"
#include "toolbox/ui/Menus.h"

#include <algorithm>
#include <cmath>

namespace {

// Each number serves twice: Poll builds the command text from it and also gives it to the command
// as its ID, by which ProviderChanged tells the answers apart.
enum : long {
    kObjectiveQuery = 76023,
    kLampQuery = 77021,
    kAutoLowerQuery = 76026,
    kLightPathQuery = 80023,
    kContrastQuery = 70028
};
// The first is a line within string list gRB + 4, while the other two are offsets from gRB that
// pick a whole list.
enum : short { kUnknownModeLine = 5, kOlderPaths = 6, kNewerPaths = 7 };
enum : size_t { kMaskLength = 16 };

// Indexed by the stand's mode code, 0 to 14. A mask can also yield code 15, which has no entry
// here and gets the fallback name.
const char* const kModeNames[] = { "TL BF", "TL PH", "TL DF", "TL DIC", "TL POL", "IL BF", "IL PH", "IL DF", "IL DIC",
    "IL POL", "FLUO", "FLUO/PH", "FLUO/DIC", "BF/BF", "CS" };

} // namespace

CLeicaCTRMicroscope::CLeicaCTRMicroscope()
{
    itsID = 'LCM0';
    itsName = leica::Text(gRB, 2);
    // Holds until an answer to 76031 gives another count that is not zero.
    itsObjCount = 6;
}

// Sends the question with errors unlogged and returns no value; the result comes through
// ProviderChanged under the same number.
void CLeicaCTRMicroscope::Poll(long number)
{
    leica::Sending how;
    how.id = SInt32(number);
    how.timeout = kPollTimeout;
    how.priority = kPollPriority;
    how.logErrors = false;
    leica::Send(*this, leica::CommandText(number), how);
}

void CLeicaCTRMicroscope::Request(const CBetterString& text, bool async, SInt32 timeout, SInt32 id)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.timeout = timeout;
    how.id = id;
    leica::Send(*this, text, how);
}

// Reads the result straight after Ask, so callers can use the answer on the next line, unlike with
// Poll.
CBetterString CLeicaCTRMicroscope::Query(const CBetterString& text, bool logErrors)
{
    CLeicaCTRCommand query;
    query.SetLogErrors(logErrors);
    leica::Ask(*this, query, text);
    CBetterString result;
    query.GetResultString(result);
    return result;
}

// A failure in any step skips the steps after it and is not passed to the caller, so the device
// can be left with part of its information.
void CLeicaCTRMicroscope::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    try {
        UpdateVersionInfo();
        UpdateCapabilities();
        UpdateContrastInfo();
        UpdateStatus();
        SetManualControlsEnable(true);
        for (long unit : { 76000, 77000, 80000 })
            SendCommand(new CLeicaCTRVersionCommand(unit));
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal has to go on unwinding the thread, so it must not be swallowed by the
        // catch-all below.
        throw;
    } catch (...) {
    }
}

void CLeicaCTRMicroscope::UpdateVersionInfo()
{
    BeginVersionInfo();
    TakeAnswer(kModelQuestion, Query(leica::CommandText(kModelQuestion), LogsErrors(kModelQuestion)));
}

void CLeicaCTRMicroscope::UpdateCapabilities()
{
    BeginCapabilities();
    for (long number : kCapabilityQuestions) {
        TakeAnswer(number, Query(leica::CommandText(number), LogsErrors(number)));
        TellObjectiveCount();
    }
    FinishCapabilities();
}

bool CLeicaCTRMicroscope::LogsErrors(long question)
{
    return question == kModelQuestion || question == kContrastMaskQuestion;
}

void CLeicaCTRMicroscope::BeginVersionInfo()
{
    itsScopeModel = kUnknownModel;
}

void CLeicaCTRMicroscope::BeginCapabilities()
{
    // Starts again from the lamp alone, so a part reported earlier does not linger when the
    // questions are repeated.
    itsCapabilities = kMicroscopeHasLamp;
}

// False means the mask question need not be asked; the modes are then left as they were.
bool CLeicaCTRMicroscope::BeginContrastInfo()
{
    if (itsScopeModel != kNewerModel)
        return false;
    itsContrastModes.clear();
    itsContrastMode = 0;
    return true;
}

// Sends nothing itself: it turns one answer into fields and flags, and leaves a changed objective
// count for TellObjectiveCount to announce. Questions it does not know are ignored.
void CLeicaCTRMicroscope::TakeAnswer(long question, const CBetterString& result)
{
    switch (question) {
    case kModelQuestion:
        itsScopeModel = CLeicaFIMFilterwheel::HasFIM(result) ? kOlderModel : kNewerModel;
        break;
    case 77024: {
        CBetterString maximum = result;
        maximum.RemoveWhiteSpace(false);
        const long lampMaximum = CLeicaCTRCommand::Number(maximum);
        // The lamp's range divides every conversion: one of 0 keeps the default.
        if (lampMaximum > 0)
            itsLampMaximum = leica::Short(lampMaximum);
        break;
    }
    case 76001:
        if (!result.Contains("CODED"))
            itsCapabilities |= kMicroscopeHasNosepiece | kMicroscopeHasAutoLowering;
        itsCapabilities |= kMicroscopeHasCodedNosepiece;
        break;
    case 80001:
        if (!result.Contains("HARDWARE FAILURE") && !result.Contains("MANUAL"))
            itsCapabilities |= kMicroscopeHasLightPaths;
        break;
    case 76031: {
        const long count = CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(result, 2));
        // A count of 0 withdraws the nosepiece flags that 76001 may have set, so this answer has
        // to be taken after that one.
        if (count == 0) {
            itsCapabilities
                &= ~UInt32(kMicroscopeHasNosepiece | kMicroscopeHasAutoLowering | kMicroscopeHasCodedNosepiece);
        } else if (count != itsObjCount) {
            itsObjCount = SInt32(count);
            itsCountToTell = true;
        }
        break;
    }
    case 70006:
        // An answer to 70006 moves the manual switch to command 70005, which is why capabilities
        // are read before SetManualControlsEnable is called.
        itsManualCommand = 70005;
        itsCapabilities |= kMicroscopeHasManualSwitch;
        break;
    case kContrastMaskQuestion:
        itsContrastModes = CodesOfMask(result);
        break;
    default:
        break;
    }
}

void CLeicaCTRMicroscope::TellObjectiveCount()
{
    if (!itsCountToTell)
        return;
    // Cleared before the broadcast, so the further call from FinishCapabilities does not announce
    // the same count twice.
    itsCountToTell = false;
    short told = leica::Short(itsObjCount);
    BroadcastChange(kObjectiveCountChanged, &told);
}

void CLeicaCTRMicroscope::FinishCapabilities()
{
    TellObjectiveCount();
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

CLeicaCTRMicroscope* CLeicaCTRMicroscope::Current()
{
    CPlugIn* manager = ApplicationPlugIn('micr');
    if (!manager)
        return nullptr;
    CMicroscope* current = nullptr;
    manager->CallPlugIn(kMicroscopeMsgGetCurrent, &current);
    // The cast gives null both when there is no current microscope and when it is of another kind.
    return dynamic_cast<CLeicaCTRMicroscope*>(current);
}

CLeicaCTRMicroscope* CLeicaCTRMicroscope::CurrentNewer()
{
    CLeicaCTRMicroscope* current = Current();
    return current && current->GetScopeModel() == kNewerModel ? current : nullptr;
}

// Takes exactly 16 characters of 0 and 1, the rightmost standing for code 0; anything else fails
// as a bad reply. For example, 0000000000000101 gives codes 0 and 2, in ascending order.
std::vector<unsigned long> CLeicaCTRMicroscope::CodesOfMask(const CBetterString& mask)
{
    const std::string_view bits = mask.View();
    if (bits.size() != kMaskLength || bits.find_first_not_of("01") != std::string_view::npos)
        Failure(kErrSerialBadReply, 0);
    std::vector<unsigned long> codes;
    for (size_t code = 0; code < kMaskLength; ++code) {
        if (bits[kMaskLength - 1 - code] == '1')
            codes.push_back(code);
    }
    return codes;
}

void CLeicaCTRMicroscope::UpdateContrastInfo()
{
    if (BeginContrastInfo())
        TakeAnswer(kContrastMaskQuestion,
            Query(leica::CommandText(kContrastMaskQuestion), LogsErrors(kContrastMaskQuestion)));
}

void CLeicaCTRMicroscope::UpdateStatus()
{
    UpdateObjective();
    UpdateAutoLower();
    UpdateLamp();
    UpdateLightpath();
    UpdateContrastMode();
}

void CLeicaCTRMicroscope::UpdateObjective()
{
    Poll(kObjectiveQuery);
}

void CLeicaCTRMicroscope::UpdateLamp()
{
    Poll(kLampQuery);
}

// Polls just when AutoLoweringEnabled has been called since the last poll. The mark is cleared
// after sending, so it stays set if Poll throws.
void CLeicaCTRMicroscope::UpdateAutoLower()
{
    if (!itsAutoLowerDue)
        return;
    Poll(kAutoLowerQuery);
    itsAutoLowerDue = false;
}

void CLeicaCTRMicroscope::UpdateLightpath()
{
    if (itsCapabilities & kMicroscopeHasLightPaths)
        Poll(kLightPathQuery);
}

void CLeicaCTRMicroscope::UpdateContrastMode()
{
    if (itsScopeModel == kNewerModel)
        Poll(kContrastQuery);
}

// Value 0 is lamp off, 0 V; other values run linearly from 2.5 V to 12 V. With a maximum of 255,
// value 120 gives 120 * 9.5 / 255 + 2.5, about 6.97 V.
double CLeicaCTRMicroscope::ValueToVolts(long value)
{
    if (value == 0)
        return 0.0;
    return double(value) * 9.5 / double(itsLampMaximum) + 2.5;
}

long CLeicaCTRMicroscope::VoltsToValue(double volts)
{
    // Written as a negation so that a NaN also ends as 0, along with voltages below 2.5.
    if (!(volts >= 2.5))
        return 0;
    // Rounds down: with a maximum of 255, 7 V gives 120.79 and so 120, which reads back as about
    // 6.97 V. The cap below keeps the result within a 32-bit long.
    const double value = std::trunc((volts - 2.5) * double(itsLampMaximum) / 9.5);
    return long(std::min(value, 2147483647.0));
}

void CLeicaCTRMicroscope::SetLampVolts(double volts, unsigned char async)
{
    itsLampVolts = volts;
    Request(leica::CommandText(77020, { VoltsToValue(volts) }), async);
    double told = itsLampVolts;
    BroadcastChange(kLampChanged, &told);
}

void CLeicaCTRMicroscope::SetManualControlsEnable(unsigned char on)
{
    itsManualControls = on != 0;
    Request(leica::CommandText(itsManualCommand, { on ? 1 : 0 }), false, 120);
}

void CLeicaCTRMicroscope::SetAutoLowering(unsigned char on, unsigned char async)
{
    itsAutoLowering = on != 0;
    // The stand's sense is inverted: 0 switches lowering on, and ProviderChanged reads the answer
    // to 76026 the same way.
    Request(leica::CommandText(76025, { on ? 0 : 1 }), async);
}

// Returns the cached state and marks it for re-reading, so a change at the stand shows in a later
// call, once UpdateAutoLower has polled and been answered.
bool CLeicaCTRMicroscope::AutoLoweringEnabled()
{
    itsAutoLowerDue = true;
    return itsAutoLowering;
}

void CLeicaCTRMicroscope::SetObjPosition(long position, unsigned char async)
{
    // The timeout is doubled when auto lowering is on. Asking for that state also marks it for the
    // next poll.
    Request(leica::CommandText(76022, { position }), async, AutoLoweringEnabled() ? 600 : 300, 76022);
    // An asynchronous move may still be under way, so the position is left to the poll's answer; a
    // synchronous one is stored at once, without a broadcast.
    if (async)
        UpdateObjective();
    else
        itsObjPosition = SInt32(position);
}

void CLeicaCTRMicroscope::GetLightPathList(CStringTable& paths)
{
    if (!(itsCapabilities & kMicroscopeHasLightPaths))
        return;
    // The caller's list is untouched when the stand has no light paths, but emptied when it has
    // them and the model is still unknown.
    paths.DisposeItems();
    if (itsScopeModel != kOlderModel && itsScopeModel != kNewerModel)
        return;
    CPlugLoader own(gModule);
    paths.LoadStrings(short(gRB + (itsScopeModel == kOlderModel ? kOlderPaths : kNewerPaths)));
}

void CLeicaCTRMicroscope::SetLightPath(long path)
{
    if (!(itsCapabilities & kMicroscopeHasLightPaths))
        return;
    Query(leica::CommandText(80022, { path }), true);
    itsLightPath = SInt32(path);
}

// Takes a position in itsContrastModes, not a mode code: with modes 0, 2 and 10, index 2 sends
// code 10. An index past the end fails with paramErr, and the stored index changes after the query
// has returned.
void CLeicaCTRMicroscope::SetContrastMode(unsigned long index)
{
    if (itsScopeModel != kNewerModel)
        return;
    if (index >= itsContrastModes.size())
        Failure(paramErr, 0);
    CBetterString text = leica::CommandText(70029, { long(itsContrastModes[index]) });
    // Takes off the last character and adds a fresh carriage return after the extra parameter, so
    // that " x" stands before the line end.
    text.StripLast(1);
    text += " x\r";
    Query(text, true);
    itsContrastMode = index;
}

unsigned long CLeicaCTRMicroscope::GetContrastMode()
{
    return itsContrastMode;
}

std::vector<unsigned long> CLeicaCTRMicroscope::GetSupportedContrastModes()
{
    return itsContrastModes;
}

// Expects a mode code, whereas GetContrastMode returns an index; convert through the supported
// modes first.
CBetterString CLeicaCTRMicroscope::GetContrastModeName(unsigned long code)
{
    if (code < std::size(kModeNames))
        return kModeNames[code];
    CBetterString name = leica::Text(short(gRB + 4), kUnknownModeLine);
    name.Replace("%1", CBetterString(long(std::min(code, 2147483647UL))));
    return name;
}

long CLeicaCTRMicroscope::GetScopeModel()
{
    return itsScopeModel;
}

void CLeicaCTRMicroscope::DoMenuCommand(long command)
{
    // Command numbers are gRB plus the mode's index, as AddCustomMenu assigns them;
    // SetContrastMode rejects one beyond the list.
    if (itsScopeModel == kNewerModel && command >= gRB)
        SetContrastMode((unsigned long)(command - gRB));
}

void CLeicaCTRMicroscope::AddCustomMenu(CMiniMBarPane* menuBar)
{
    if (!menuBar || itsScopeModel != kNewerModel)
        return;
    CPlugLoader own(gModule);
    menuBar->InsertInBar(gRB, 0);
    MenuHandle menu = menuBar->GetRealMenu(gRB);
    if (!menu)
        return;
    for (unsigned long code : itsContrastModes) {
        // The count before insertion is the new item's zero-based index. For the third mode it is
        // 2, giving command gRB + 2 and menu item 3; this relies on the menu starting empty.
        const short count = short(CountMenuItems(menu));
        // The real name is set afterwards because the Menu Manager reads a slash in inserted item
        // text as a keyboard equivalent, which would spoil names such as FLUO/PH. SetMenuItemText
        // takes the text literally.
        static const unsigned char kPlaceholder[] = { 1, 'x' };
        menuBar->InsertMenuCmd(gRB + count, kPlaceholder, gRB, count);
        Str255 name;
        GetContrastModeName(code).GetPStr(name);
        SetMenuItemText(menu, short(count + 1), name);
    }
    // UpdateCustomMenu sets the mark of the current mode but never removes one, so the menu has to
    // clear old marks itself.
    menuBar->SetUnchecking(gRB, true);
}

void CLeicaCTRMicroscope::UpdateCustomMenu(CMiniMBarPane* menuBar)
{
    if (!menuBar || itsScopeModel != kNewerModel)
        return;
    for (size_t index = 0; index < itsContrastModes.size(); ++index) {
        menuBar->EnableCmd(gRB + long(index));
        if (index == itsContrastMode)
            menuBar->CheckMarkCmd(gRB + long(index), true);
    }
}

void CLeicaCTRMicroscope::RemoveCustomMenu(CMiniMBarPane* menuBar)
{
    if (menuBar && itsScopeModel == kNewerModel)
        menuBar->RemoveMenu(gRB);
}

// Receives the answers to the polls. Values are compared with the cached ones first, so an
// unchanged answer causes no broadcast; other providers and reasons go to the base class.
void CLeicaCTRMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (!command || reason != kSerialCommandExecuted) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    switch (command->GetID()) {
    case kObjectiveQuery: {
        SInt32 position = SInt32(std::clamp(command->GetResult(), -2147483647L, 2147483647L));
        if (position != itsObjPosition) {
            itsObjPosition = position;
            BroadcastChange(kObjectiveChanged, &position);
        }
        break;
    }
    case kLampQuery: {
        double volts = ValueToVolts(command->GetResult());
        if (volts != itsLampVolts) {
            itsLampVolts = volts;
            BroadcastChange(kLampChanged, &volts);
        }
        break;
    }
    case kAutoLowerQuery: {
        Boolean on = command->GetResult() == 0;
        if (on != itsAutoLowering) {
            itsAutoLowering = on;
            BroadcastChange(kAutoLoweringChanged, &on);
        }
        break;
    }
    case kLightPathQuery: {
        SInt32 path = SInt32(std::clamp(command->GetResult(), -2147483647L, 2147483647L));
        // A path of 0 is not taken over, so the last known path stays.
        if (path != 0 && path != itsLightPath) {
            itsLightPath = path;
            BroadcastChange(kLightPathChanged, &path);
        }
        break;
    }
    case kContrastQuery: {
        const unsigned long code = (unsigned long)command->GetResult();
        // Turns the stand's code back into an index: with modes 0, 2 and 10, code 10 is found
        // first from the end and gives 3 - 0 - 1 = 2. A code not in the list leaves the index
        // unchanged.
        const auto found = std::find(itsContrastModes.rbegin(), itsContrastModes.rend(), code);
        if (found != itsContrastModes.rend())
            itsContrastMode = (unsigned long)(itsContrastModes.rend() - found - 1);
        break;
    }
    default:
        break;
    }
}
