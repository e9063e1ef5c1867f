#pragma once

// The microscope manager ('micr'): it lists the microscope stands that the device plug-ins register when it invites
// them at start-up, keeps one of them current, passes that stand's changes on to its palette, keeps the objective
// types of every stand and the choice of the current one in its stored settings, writes the current objective
// into each captured layer, and serves the objective, light-path and lamp tasks. The stands belong to their
// plug-ins.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CMicroscope.h"
#include "shared/devices/DeviceManagers.h"

#include <memory>

class CLayer;
class CMicroscopePalette;
class CStringTable;

class CMicroscopeModule : public CAutoModule {
public:
    enum : short { kMicroscopeMsgGetCurrent = 8003, kCaptureMsgFrameCaptured = 10918 };
    // Errors, from the resource base: a task without a voltage, a position outside the turret, a light path
    // outside the stand's list.
    enum : short { kErrNoVolts = 0, kErrBadPosition = 1, kErrBadLightPath = 2 };
    // Resources, from the resource base.
    enum : short { kTaskNames = 4, kPaletteTexts = 8, kStandTexts = 16, kLightPaths = 17, kTaskLabels = 19 };
    // Fixed numbers: the names of the two user-data values and their icon.
    enum : short { kUserDataNames = 8018, kUserDataIcon = 8072, kUserDataGroup = 5 };
    // The older tasks: the lamp, the turret and the light path.
    enum : long { kLampTask = 2, kTurretTask = 8, kLightPathTask = 9 };
    enum : long { kChangeSelected = 'MICs' };

    explicit CMicroscopeModule(CPlugIn* plugIn);
    ~CMicroscopeModule() override;

    void AppStartingUp() override;
    short DispatchPlugMessage(short message, void* data) override;
    void Idle() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    // Makes m current (null for none) and broadcasts 'MICs' with it; nothing when m is already current.
    virtual void SetMic(CMicroscope* microscope);
    virtual CPtrArray<CMicroscope>* GetMicList() { return &itsMicroscopes; }
    virtual void ForceClassReferences();
    // Lists the stand at the end (a null one raises -108), logs it, shows it in the palette's menu and offers its
    // lamp as a saved state.
    virtual void RegisterMicroscope(CMicroscope* microscope);
    virtual void ReadPrefs();
    virtual void WritePrefs();
    virtual short MakePalette();
    virtual void RegisterUserDataStrategies();
    virtual void AddObjectiveUserData(CLayer& layer);
    virtual void RegisterAutomatorTasks();

    // The first listed stand with that id, or null.
    CMicroscope* FindMicByID(UInt32 id) const;
    CMicroscope* GetCurrentMic() const { return itsCurrent; }
    CMicroscopePalette* GetPalette() const { return itsPalette; }
    CClassRegistry& GetClassRegistry() { return itsClassRegistry; }
    // An entry of a 'STR#' of the plug-in (resource base + list), read with its resources current; empty when
    // missing.
    CBetterString Text(short list, short index);
    // The light-path names: the plug-in's own list, then what the current stand makes of it.
    void GatherLightPaths(CStringTable& paths, bool ignoreStandFailure);

private:
    void Closing();
    void DoTurretTask(taskExecuteRec* task);
    void DoLightPathTask(taskExecuteRec* task);
    void DoLampTask(taskExecuteRec* task);

    CMicroscopePalette* itsPalette = nullptr;
    CPtrArray<CMicroscope> itsMicroscopes;
    CMicroscope* itsCurrent = nullptr;
    CClassRegistry itsClassRegistry;
};

extern CMicroscopeModule* gModule;
// The plug-in's resource base, in a namespace of its own: the simulated instrument, linked with the manager in
// the tests, has one too.
namespace microscope {
extern short gRB;
}

// The module's current stand; null without the module or a current stand.
inline CMicroscope* CurrentStand()
{
    return gModule ? gModule->GetCurrentMic() : nullptr;
}
