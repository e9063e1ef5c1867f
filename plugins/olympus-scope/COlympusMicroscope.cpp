/*
 * Keeps a picture of the stand (objective, lamp, light path and observation method) and changes it
 * by command. Queries carry an ID; their replies arrive in ProviderChanged, and TakeReply stores
 * and broadcasts what differs. Moves are posted without waiting for such a reply, and most setters
 * store the new value themselves. Which objectives and which combinations of side, method and cube
 * exist is kept in a preference record of one byte each, which DiscoverSettings fills by trying
 * them all and the menu uses to offer only what works.
 */
#include "COlympusMicroscope.h"

#include "COlympusCommand.h"
#include "COlympusHardware.h"
#include "OlympusLine.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CProgress.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"

#include <array>
#include <cstdlib>
#include <string>

namespace {

enum : UInt32 { kLampBits = 0x01, kNosepieceBits = 0x22, kLightPathBits = 0x10 };
enum : short { kProgressTitle = 2, kObjectivesMessage = 3, kMethodsMessage = 4, kProgressFlags = 1 };
enum : short { kProgressDelay = 180, kMemFullErr = -108 };

// The place in this table is the method's number throughout: in commands, in the setup record and
// in the menu, so the order must stay.
constexpr std::array<const char*, COlympusMicroscope::kMethods> kMethodNames
    = { "BF", "DF", "FL", "DIC", "PH", "PO", "FL+PH", "FL+DIC", "FL+BF" };

// The record runs through the cubes fastest, then the methods, then the side. With 9 methods and 4
// cubes, reflected FL (method 2) with cube 1 is (9 + 2) * 4 + 0 = 44. Cubes count from 1, and the
// arguments must have passed IsCombination.
long IndexOfCombination(bool reflected, long method, long cube)
{
    return ((reflected ? 1 : 0) * COlympusMicroscope::kMethods + method) * COlympusMicroscope::kCubes + (cube - 1);
}

bool IsCombination(long method, long cube)
{
    return method >= 0 && method < COlympusMicroscope::kMethods && cube >= 1 && cube <= COlympusMicroscope::kCubes;
}

// The lowest cube of the method that the setup allows on that side; 0 when none is.
long LowestCube(Handle setup, bool reflected, long method)
{
    for (long cube = 1; cube <= COlympusMicroscope::kCubes; ++cube)
        if (COlympusMicroscope::Allows(setup, reflected, method, cube))
            return cube;
    return 0;
}

} // namespace

COlympusMicroscope::COlympusMicroscope()
{
    itsID = 'OMM0';
    itsName = olympus::Text(olympus::kNamesList, olympus::kStandNameItem);
    itsCapabilities = 0;
    itsObjCount = 6;
    itsLampVolts = 0.0;
}

// UpdateCapabilities waits for the stand and decides which of the following queries are worth
// sending. Each has its own Quietly, so that one failing does not hold back the others. The
// observation method has no capability bit here and is asked for regardless.
void COlympusMicroscope::InitialiseSerialComms()
{
    olympus::RegisterOlderDevice(*this);
    UpdateCapabilities();
    olympus::Quietly([&] {
        if (itsCapabilities & kMicroscopeHasNosepiece)
            UpdateObjective(CSerialCommand::kAsynchronous);
    });
    olympus::Quietly([&] {
        if (itsCapabilities & kMicroscopeHasLamp)
            UpdateLamp(CSerialCommand::kAsynchronous);
    });
    olympus::Quietly([&] {
        if (itsCapabilities & kMicroscopeHasLightPaths)
            UpdateLightpath(CSerialCommand::kAsynchronous);
    });
    olympus::Quietly([&] { UpdateObsMethod(CSerialCommand::kAsynchronous); });
}

void COlympusMicroscope::UpdateStatus()
{
}

// Errors are not logged because a query the stand cannot answer is an ordinary result: Capable
// uses it to find out what is fitted.
void COlympusMicroscope::PostQuery(const char* text, SInt32 id, long type)
{
    olympus::Sending how;
    how.type = SInt32(type);
    how.id = id;
    how.timeout = kQueryTimeout;
    how.priority = kQueryPriority;
    how.logErrors = false;
    olympus::Post(*this, olympus::NewCommand(text), how);
}

void COlympusMicroscope::PostMove(const CBetterString& text, long type)
{
    olympus::Sending how;
    how.type = SInt32(type);
    how.timeout = kMoveTimeout;
    olympus::Post(*this, olympus::NewCommand(text), how);
}

void COlympusMicroscope::UpdateObjective(long type)
{
    PostQuery("OBJ?\r", kObjectiveID, type);
}

void COlympusMicroscope::UpdateLamp(long type)
{
    PostQuery("LMP?\r", kLampID, type);
}

void COlympusMicroscope::UpdateLightpath(long type)
{
    PostQuery("MPC?\r", kLightPathID, type);
}

void COlympusMicroscope::UpdateObsMethod(long type)
{
    PostQuery("OBS?\r", kObsMethodID, type);
}

// Tries the query and waits: an answer sets the bits, a failure clears them. Bits outside the mask
// are kept, so a part that stops answering loses only its own capability.
bool COlympusMicroscope::Capable(UInt32 bits, void (COlympusMicroscope::*update)(long))
{
    const bool answered = olympus::Quietly([&] { (this->*update)(CSerialCommand::kSynchronous); });
    itsCapabilities = answered ? (itsCapabilities | bits) : (itsCapabilities & ~bits);
    return answered;
}

void COlympusMicroscope::UpdateCapabilities()
{
    Capable(kNosepieceBits, &COlympusMicroscope::UpdateObjective);
    Capable(kLightPathBits, &COlympusMicroscope::UpdateLightpath);
    Capable(kLampBits, &COlympusMicroscope::UpdateLamp);
    // Sent once, after all three parts have been tried, so listeners see the finished set.
    BroadcastChange(kCapabilitiesChanged, nullptr);
}

// Anything below 1 volt switches the lamp off and is stored as 0. From off, 6 volts sends LMP ON
// and then LMP 6.0V; from 3 volts only the second is sent. The value is stored after posting, so a
// failed post leaves the old one.
void COlympusMicroscope::SetLampVolts(double volts, unsigned char async)
{
    const long type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    if (itsLampVolts == 0.0 && volts >= 1.0)
        PostMove("LMP ON\r", type);
    if (volts >= 1.0) {
        CBetterString value;
        value.SetFromDouble(volts, CBetterString::kFixedFormat, 1);
        PostMove(olympus::Line({ "LMP ", value.View(), "V" }), type);
    } else {
        PostMove("LMP OFF\r", type);
        volts = 0.0;
    }
    itsLampVolts = volts;
    BroadcastChange(kLampChanged, &itsLampVolts);
}

double COlympusMicroscope::GetPhotoVolts()
{
    return 9.0;
}

// Counts the objective places marked present in the setup record, without asking the stand.
long COlympusMicroscope::GetObjCount()
{
    Handle setup = GetScopeSetup();
    ScopeGuard release([setup] { DisposeHandle(setup); });
    long count = 0;
    for (Size n = 0; n < kObjectivePlaces; ++n)
        count += (*setup)[kObjectivesOffset + n] != 0 ? 1 : 0;
    return count;
}

// Does not store the position: itsObjPosition follows only from the reply to an OBJ? query.
void COlympusMicroscope::SetObjPosition(long position, unsigned char async)
{
    PostMove(olympus::Line({ "OBJ ", std::to_string(position) }),
        async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous);
}

void COlympusMicroscope::GetLightPathList(CStringTable& paths)
{
    CPlugLoader own(gModule);
    paths.DisposeItems();
    paths.LoadStrings(short(gRB + olympus::kLightPathList));
}

void COlympusMicroscope::SetLightPath(long path)
{
    // The places match the numbers TakeReply gives to the same names.
    const char* names[] = { "", "BI", "TV1", "TV2" };
    PostMove(olympus::Line({ "MPC ", path >= 1 && path <= 3 ? names[path] : "" }), CSerialCommand::kSynchronous);
    itsLightPath = SInt32(path);
}

// Reflected FL with cube 2 goes out as OBS EPI,FL,2. The state is stored only after the post, so a
// refused waiting command throws and leaves it unchanged, which Discover relies on to tell allowed
// combinations from others.
void COlympusMicroscope::SetObsMethod(bool reflected, long method, long cube, long type)
{
    const char* name = method >= 0 && method < kMethods ? kMethodNames[size_t(method)] : "";
    PostMove(olympus::Line({ "OBS ", reflected ? "EPI" : "DIA", ",", name, ",", std::to_string(cube) }), type);
    itsReflected = reflected;
    itsMethod = SInt32(method);
    TakeCube(cube);
}

// Shared by commands and replies. The cube is stored before the broadcast, and a repeated value is
// silent, so the turret hears of each change once.
void COlympusMicroscope::TakeCube(long cube)
{
    if (cube == itsCube)
        return;
    itsCube = SInt32(cube);
    BroadcastChange(kCubeChanged, &itsCube);
}

// The range check comes before the index, so a number from outside cannot read past the
// combinations.
bool COlympusMicroscope::Allows(Handle setup, bool reflected, long method, long cube)
{
    return setup && IsCombination(method, cube) && (*setup)[IndexOfCombination(reflected, method, cube)] != 0;
}

// Changes the request to one the setup allows while keeping the side. The wanted method is kept if
// any cube serves it, with the lowest such cube rather than the one passed in; otherwise the first
// method with a cube is taken. With the default setup, reflected BF becomes FL with cube 1. If the
// side allows nothing, all three stay as they were.
void COlympusMicroscope::CheckObsMethod(bool& reflected, long& method, long& cube)
{
    Handle setup = GetScopeSetup();
    ScopeGuard release([setup] { DisposeHandle(setup); });
    if (method >= 0 && method < kMethods) {
        if (const long lowest = LowestCube(setup, reflected, method)) {
            cube = lowest;
            return;
        }
    }
    for (long other = 0; other < kMethods; ++other) {
        if (const long lowest = LowestCube(setup, reflected, other)) {
            method = other;
            cube = lowest;
            return;
        }
    }
}

bool COlympusMicroscope::IsReflectedMode()
{
    return itsReflected;
}

long COlympusMicroscope::GetObsMethod()
{
    return itsMethod;
}

long COlympusMicroscope::GetObsCube()
{
    return itsCube;
}

// Gives the stored record, or a default when there is none or it is too short. The caller owns the
// handle and must dispose of it.
Handle COlympusMicroscope::GetScopeSetup()
{
    if (Handle stored = GetPrefResource('OMpp', gRB, kUserPrefLevel)) {
        if (GetHandleSize(stored) >= Size(kSetupSize))
            return stored;
        DisposeHandle(stored);
    }
    // Cleared memory means that nothing is allowed except what is marked below: six objectives,
    // transmitted BF and reflected FL, both with every cube.
    Handle setup = NewHandleClear(kSetupSize);
    if (!setup)
        Failure(kMemFullErr, 0);
    for (Size n = 0; n < 6; ++n)
        (*setup)[kObjectivesOffset + n] = 1;
    for (long cube = 1; cube <= kCubes; ++cube) {
        (*setup)[IndexOfCombination(false, 0, cube)] = 1;
        (*setup)[IndexOfCombination(true, 2, cube)] = 1;
    }
    return setup;
}

void COlympusMicroscope::AddCustomMenu(CMiniMBarPane* menuBar)
{
    if (!menuBar)
        return;
    CPlugLoader own(gModule);
    menuBar->InsertInBar(gRB, 0);
    menuBar->SetUnchecking(gRB, true);
}

void COlympusMicroscope::RemoveCustomMenu(CMiniMBarPane* menuBar)
{
    if (menuBar)
        menuBar->RemoveMenu(gRB);
}

void COlympusMicroscope::UpdateCustomMenu(CMiniMBarPane* menuBar)
{
    if (!menuBar)
        return;
    menuBar->EnableCmd(gRB + kEpiCommand);
    menuBar->EnableCmd(gRB + kDiaCommand);
    menuBar->EnableCmd(gRB + kDiscoverCommand);
    menuBar->CheckMarkCmd(gRB + (itsReflected ? kEpiCommand : kDiaCommand), true);
    Handle setup = GetScopeSetup();
    ScopeGuard release([setup] { DisposeHandle(setup); });
    // A method is offered only if some cube allows it on the current side.
    for (long method = 0; method < kMethods; ++method)
        if (LowestCube(setup, itsReflected, method) != 0)
            menuBar->EnableCmd(gRB + kFirstMethodCommand + method);
    menuBar->CheckMarkCmd(gRB + kFirstMethodCommand + itsMethod, true);
}

void COlympusMicroscope::DoMenuCommand(long command)
{
    const long k = command - gRB;
    // Commands outside the module's own range are ignored.
    if (k < kDiaCommand || k > kDiscoverCommand)
        return;
    if (k == kDiscoverCommand) {
        DiscoverSettings();
        return;
    }
    bool reflected = itsReflected;
    long method = itsMethod;
    long cube = itsCube;
    if (k == kDiaCommand || k == kEpiCommand)
        reflected = k == kEpiCommand;
    else
        method = k - kFirstMethodCommand;
    // The method in use may not exist on the newly chosen side, and a new method may need another
    // cube.
    CheckObsMethod(reflected, method, cube);
    SetObsMethod(reflected, method, cube, CSerialCommand::kSynchronous);
}

// Moves the stand through every objective and combination and marks in the record those that
// succeed. Returns false as soon as the progress window reports a stop, with the record only
// partly filled.
bool COlympusMicroscope::Discover(Handle record)
{
    CProgress progress(100, short(gRB + olympus::kLogList), kProgressTitle, kProgressFlags, kProgressDelay);
    progress.SetIndMessage(short(gRB + olympus::kLogList), kObjectivesMessage);
    for (long objective = 1; objective <= kObjectivePlaces; ++objective) {
        // Both the move and the aperture measurement must succeed for the place to count as
        // present.
        const bool present = olympus::Quietly([&] {
            SetObjPosition(objective, false);
            gModule->FindApertureRanges(objective);
        });
        (*record)[kObjectivesOffset + objective - 1] = present ? 1 : 0;
        if (!progress.Update(20 * objective / kObjectivePlaces))
            return false;
    }
    progress.SetIndMessage(short(gRB + olympus::kLogList), kMethodsMessage);
    // Runs on over both sides and all methods, as the progress needs a single count of the 72
    // combinations.
    long n = 0;
    for (bool reflected : { false, true }) {
        for (long method = 0; method < kMethods; ++method) {
            for (long cube = 1; cube <= kCubes; ++cube, ++n) {
                const bool allowed
                    = olympus::Quietly([&] { SetObsMethod(reflected, method, cube, CSerialCommand::kSynchronous); });
                (*record)[IndexOfCombination(reflected, method, cube)] = allowed ? 1 : 0;
                // Objectives take the first 20 percent and combinations the other 80: the first
                // gives 20 + 80 / 72 = 21, the last 100.
                if (!progress.Update(20 + 80 * (n + 1) / (2 * kMethods * kCubes)))
                    return false;
            }
        }
    }
    return true;
}

void COlympusMicroscope::DiscoverSettings()
{
    CPlugLoader own(gModule);
    if (Alert(gRB, nullptr) != 1)
        return;
    Handle record = NewHandleClear(kSetupSize);
    if (!record)
        Failure(kMemFullErr, 0);
    // Captures the pointer by reference, so the guard sees it become null once the record has been
    // handed over.
    ScopeGuard release([&record] {
        if (record)
            DisposeHandle(record);
    });
    // A stopped search ends here, before anything is stored, and the earlier record stays in
    // force.
    if (!Discover(record))
        Failure(kSilentFailure, 0);
    // The exchange passes ownership on and leaves null behind, so the handle is not disposed of
    // twice.
    StoreChangedManagerRecord('OMpp', gRB, std::exchange(record, nullptr));
    // Read back from the record just stored, so it must follow the store.
    SInt32 count = SInt32(GetObjCount());
    BroadcastChange(kObjectiveCountChanged, &count);
}

// Sorts a reply by the ID of its query. Objective, lamp and light path are broadcast only when
// they differ from the stored value, so repeated queries stay quiet.
void COlympusMicroscope::TakeReply(SInt32 id, const CBetterString& result)
{
    const std::vector<std::string> words = olympus::Words(result.View());
    const auto number = [](const std::string& text) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // Text that does not begin with a number becomes -1, which the checks below reject for
        // objective and cube alike.
        return end != text.c_str() ? value : -1;
    };
    if (id == kObjectiveID && !words.empty()) {
        const long position = number(words[0]);
        if (position >= 0 && position != itsObjPosition) {
            itsObjPosition = SInt32(position);
            BroadcastChange(kObjectiveChanged, &itsObjPosition);
        }
    } else if (id == kLampID) {
        const std::string text(result.View());
        // For 12.0V this leaves 12.0; without a V the whole text is read.
        const std::string before = text.substr(0, text.find('V'));
        char* end = nullptr;
        const double volts = std::strtod(before.c_str(), &end);
        if (end != before.c_str() && volts != itsLampVolts) {
            itsLampVolts = volts;
            BroadcastChange(kLampChanged, &itsLampVolts);
        }
    } else if (id == kLightPathID) {
        const SInt32 path = result == "BI" ? 1 : (result == "TV1" ? 2 : 3);
        if (path != itsLightPath) {
            itsLightPath = path;
            BroadcastChange(kLightPathChanged, &itsLightPath);
        }
    } else if (id == kObsMethodID && words.size() >= 3) {
        itsReflected = words[0] != "DIA";
        // A name missing from the table leaves the method as it was.
        for (long method = 0; method < kMethods; ++method)
            if (words[1] == kMethodNames[size_t(method)])
                itsMethod = SInt32(method);
        const long cube = number(words[2]);
        if (cube >= 1 && cube <= kCubes)
            TakeCube(cube);
    }
}

void COlympusMicroscope::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = reason == kSerialCommandExecuted ? dynamic_cast<COlympusCommand*>(provider) : nullptr;
    // Replies to moves come through here too; TakeReply ignores those whose ID matches no query.
    if (command) {
        CBetterString result;
        command->GetResultString(result);
        olympus::Quietly([&] { TakeReply(command->GetID(), result); });
        return;
    }
    CMicroscope::ProviderChanged(provider, reason, info);
}
