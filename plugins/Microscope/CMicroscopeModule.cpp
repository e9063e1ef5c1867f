/*
 * Holds the list of stands and the current one, and links them to the palette, the stored settings
 * and the host. Start-up makes the palette, invites the device plug-ins to register their stands,
 * and then applies the settings to the stands that came. Changes of the current stand arrive in
 * ProviderChanged and are broadcast again under the module's own name, so listeners attach to the
 * module and need not follow each switch. Closing saves while the stands still exist, then lets go
 * of them before their plug-ins delete them.
 */
#include "CMicroscopeModule.h"

#include "CMicroscopePalette.h"
#include "MGetBrightnessAutoTask.h"
#include "MGetObjectivePosAutoTask.h"
#include "MMicroscopeLampState.h"
#include "MMicroscopeLampStateStrategy.h"
#include "MicroscopeSettings.h"
#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CPaletteDock.h"
#include "controls/CValidatedText.h"
#include "foundation/CException.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/FinishAfter.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "plugin-host/MStateSaverManager.h"
#include "toolbox/events/Threads.h"

#include <memory>

CMicroscopeModule* gModule = nullptr;
short microscope::gRB = 0;
using microscope::gRB;

namespace {

enum : short { kRegisteredText = 3 };
enum : short { kInfoLevel = 1024, kWarningLevel = 512 };
enum : short { kMagnificationName = 1, kPositionName = 2 };
enum : short { kDamagedSettingsText = 6 };
enum : short { kCallbackGetFreePaletteDock = 12 };

} // namespace

CMicroscopeModule::CMicroscopeModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsMicroscopes(3)
{
    ForceClassReferences();
    _TCLForceReferenceMMicroscopeLampState();
    // From here on CurrentStand and the palette's texts reach this module; gRB gives the other
    // files the resource base without asking it.
    gModule = this;
    gRB = GetResBase();
}

CMicroscopeModule::~CMicroscopeModule()
{
    if (itsCurrent)
        CancelDependency(itsCurrent);
    // A module made later has already put itself into gModule, and that entry must survive this
    // one's end.
    if (gModule == this)
        gModule = nullptr;
}

void CMicroscopeModule::ForceClassReferences()
{
    itsClassRegistry.RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
    itsClassRegistry.RegisterClass(CBetterString("CBetterPopupPane"), _TCLNewCBetterPopupPane);
}

CBetterString CMicroscopeModule::Text(short list, short index)
{
    // Declared outside the branch so that the plug-in's resources stay open until the string has
    // been read; a module without a plug-in reads without them.
    std::unique_ptr<CPlugLoader> own;
    if (GetPlugIn())
        own = std::make_unique<CPlugLoader>(this);
    try {
        return CBetterString(list, index);
    } catch (const CException&) {
        return CBetterString();
    }
}

void CMicroscopeModule::AppStartingUp()
{
    // The order matters. The palette comes first so that each registration can fill its menu; the
    // invitation brings the stands in through kMicroscopeMsgRegister; the settings come last
    // because they look up stands by ID.
    MakePalette();
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kMicroscopeMsgRegisterAll, nullptr);
    ReadPrefs();
    // Without a current stand this announces none, and the palette shows its state without one.
    SetMic(itsCurrent);
    RegisterUserDataStrategies();
}

CMicroscope* CMicroscopeModule::FindMicByID(UInt32 id) const
{
    for (long n = 1; n <= itsMicroscopes.GetNumItems(); ++n) {
        if (itsMicroscopes.NthItem(n)->GetID() == id)
            return itsMicroscopes.NthItem(n);
    }
    return nullptr;
}

void CMicroscopeModule::SetMic(CMicroscope* microscope)
{
    // Null passes this test even when nothing is current, so a repeated SetMic(nullptr) still
    // broadcasts; AppStartingUp counts on that to put the palette into its state without a stand.
    if (microscope && microscope == itsCurrent)
        return;
    if (itsCurrent)
        CancelDependency(itsCurrent);
    // The new stand is in place before the broadcast, because listeners such as the palette ask
    // CurrentStand while they handle it.
    itsCurrent = microscope;
    if (itsCurrent)
        DependUpon(itsCurrent);
    BroadcastChange(kChangeSelected, itsCurrent);
}

void CMicroscopeModule::RegisterMicroscope(CMicroscope* microscope)
{
    if (!microscope)
        Failure(memFullErr, 0);
    itsMicroscopes.Add(microscope);
    if (gSessionLog) {
        CBetterString line = Text(short(gRB + kStandTexts), kRegisteredText);
        line.Replace(CBetterString("^1"), microscope->GetName());
        gSessionLog->AddMessage(line, kInfoLevel);
    }
    // The menu is rebuilt from the whole list, so the stand has to be added before this call.
    if (itsPalette)
        itsPalette->SetDevices(&itsMicroscopes);
    QX_ASSERT(MStateSaverManager::sStateSaver);
    // The pointer owns the strategy until registration has returned; if that throws, the strategy
    // is deleted here instead of leaking.
    auto strategy = std::make_unique<MMicroscopeLampStateStrategy>(microscope);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy.get());
    strategy.release();
}

void CMicroscopeModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Reason and info pass through unchanged, which is how kLightPathChanged from a stand reaches
    // the palette, a dependent of the module. Other providers are left to the base class.
    if (provider && provider == itsCurrent)
        BroadcastChange(reason, info);
    else
        CAutoModule::ProviderChanged(provider, reason, info);
}

void CMicroscopeModule::ReadPrefs()
{
    ManagerRecord stored(GetPrefResource(MicroscopeSettings::kRecordType, gRB, kUserPrefLevel));
    if (!stored.Get())
        return;
    MicroscopeSettings settings;
    // Settings of a later version are passed over silently, damaged ones with a warning in the
    // log; in both cases the stands keep the state they have.
    switch (settings.Decode(stored.Get())) {
    case MicroscopeSettings::kLaterVersion:
        return;
    case MicroscopeSettings::kDamaged:
        if (gSessionLog)
            gSessionLog->AddMessage(Text(short(gRB + kStandTexts), kDamagedSettingsText), kWarningLevel);
        return;
    case MicroscopeSettings::kRead:
        break;
    }
    // An entry whose stand did not register this time is skipped. Of each entry, the objective
    // types are what is applied here.
    for (const MicroscopeSettings::Stand& entry : settings.stands) {
        CMicroscope* microscope = FindMicByID(entry.id);
        if (!microscope)
            continue;
        // Places count from 1 and the array from 0: place 1 takes types[0].
        for (short place = MicroscopeSettings::kPlaces; place >= 1; --place)
            microscope->SetObjectiveType(place, entry.types[size_t(place - 1)]);
    }
    // An ID of 0 stands for no current stand, as WritePrefs stores it. An ID that no listed stand
    // has also ends in SetMic(nullptr).
    SetMic(settings.currentID ? FindMicByID(settings.currentID) : nullptr);
}

void CMicroscopeModule::WritePrefs()
{
    // Every value is asked from the live stands, so this has to run before their plug-ins delete
    // them. Storing is the last step: if a stand throws on the way, the stored record stays as it
    // was.
    MicroscopeSettings settings;
    settings.currentID = itsCurrent ? itsCurrent->GetID() : 0;
    for (long n = 1; n <= itsMicroscopes.GetNumItems(); ++n) {
        CMicroscope* microscope = itsMicroscopes.NthItem(n);
        MicroscopeSettings::Stand entry;
        entry.id = microscope->GetID();
        for (short place = 1; place <= MicroscopeSettings::kPlaces; ++place)
            entry.types[size_t(place - 1)] = SInt16(microscope->GetObjectiveType(place));
        entry.lampVolts = microscope->GetLampVolts();
        entry.manualControls = microscope->ManualControlsEnabled();
        entry.autoLowering = microscope->AutoLoweringEnabled();
        entry.objectivePosition = SInt32(microscope->GetObjPosition());
        entry.lightPath = SInt32(microscope->GetLightPath());
        settings.stands.push_back(entry);
    }
    Handle record = settings.Encode();
    if (!record)
        Failure(memFullErr, 0);
    StoreManagerRecord(MicroscopeSettings::kRecordType, gRB, record);
}

short CMicroscopeModule::MakePalette()
{
    long dock = 0;
    short answer = CallHost(kCallbackGetFreePaletteDock, {}, &dock);
    // A host that reports success but hands over no dock counts as a failure too, so noErr from
    // this method means that the palette exists.
    if (answer != noErr || !dock)
        return answer != noErr ? answer : short(memFullErr);
    auto* paletteDock = reinterpret_cast<CPaletteDock*>(dock);
    auto palette = std::make_unique<CMicroscopePalette>(paletteDock, this);
    // The panes are built in this second step. If it throws, the unique_ptr deletes the palette
    // and itsPalette stays null, which the other methods test for.
    palette->IMicroscopePalette();
    itsPalette = palette.release();
    paletteDock->AddPalette(itsPalette);
    itsPalette->MakeAvailableToUser(true);
    return noErr;
}

void CMicroscopeModule::RegisterUserDataStrategies()
{
    CPlugIn* userData = ApplicationPlugIn(kUserDataSignature);
    const std::pair<short, const char*> formats[] = { { kMagnificationName, "x " }, { kPositionName, "No: " } };
    for (const auto& [item, prefix] : formats) {
        auto strategy = std::make_unique<CUserDataFormatFloatStrategy>(
            Text(kUserDataNames, item), CBetterString(prefix), CBetterString(), kUserDataIcon, short(0));
        strategy->SetGroup(kUserDataGroup);
        if (userData)
            userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
        // A registered strategy now belongs to the registry and must not be deleted here; one that
        // was not taken is deleted at the end of this turn of the loop.
        if (strategy->IsRegistered())
            strategy.release();
    }
}

void CMicroscopeModule::AddObjectiveUserData(CLayer& layer)
{
    if (!itsCurrent)
        return;
    const long position = itsCurrent->GetObjPosition();
    // The names below are the same texts under which RegisterUserDataStrategies registers the
    // formats, so the two must stay in step. With a magnification of 40 in place 3, the layer gets
    // 40 and 3.
    const double values[] = { ObjectiveMagnification(itsCurrent->GetObjectiveType(position)), double(position) };
    const short names[] = { kMagnificationName, kPositionName };
    for (int n = 0; n < 2; ++n) {
        auto variable = std::make_unique<CFloatVariable>(Text(kUserDataNames, names[n]), short(1), values[n]);
        layer.AttachUserData(variable.get());
        variable.release();
    }
}

void CMicroscopeModule::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MGetObjectivePosAutoTask);
    MAutomatorTask::RegisterTask(new MGetBrightnessAutoTask);
}

void CMicroscopeModule::Idle()
{
    if (itsCurrent)
        itsCurrent->Idle();
}

// The stands go with their plug-ins, also when the settings cannot be saved: nothing may reach them through the
// list or the current stand from the moment the plug-ins are told to delete them.
void CMicroscopeModule::Closing()
{
    // The second function also runs when the first one fails.
    FinishAfter([this] { WritePrefs(); },
        [this] {
            // This comes first because it still calls the stand: SetMic cancels the dependency on
            // it, and the palette answers the broadcast by removing the stand's custom menu. The
            // list and the palette's menu are emptied next, and the order to delete goes out last.
            SetMic(nullptr);
            itsMicroscopes.Empty();
            if (itsPalette)
                itsPalette->SetDevices(&itsMicroscopes);
            if (CPlugInManager* manager = ApplicationPlugInManager())
                manager->SendToEachModule(kMicroscopeMsgDeleteAll, nullptr);
        });
}

short CMicroscopeModule::DispatchPlugMessage(short message, void* data)
{
    // The message decides what data points to: a place for the answer, a stand or a captured
    // layer. A missing place or stand raises a failure, while a capture without a layer is
    // ignored.
    switch (message) {
    case kMicroscopeMsgGetCurrent:
        if (!data)
            Failure(memFullErr, 0);
        *static_cast<CMicroscope**>(data) = itsCurrent;
        return noErr;
    case kMicroscopeMsgRegister:
        RegisterMicroscope(static_cast<CMicroscope*>(data));
        return noErr;
    case kPlugMsgAboutToClose:
        Closing();
        return noErr;
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddObjectiveUserData(*static_cast<CLayer*>(data));
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}
