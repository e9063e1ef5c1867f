#pragma once

// The layer-interpolation plug-in's module: one command in the host's menu 8960 that asks for a number of layers
// and interpolates between every two consecutive selected layers; task 1, which interpolates between two layers
// named by parameters; and the registered tasks that run the command and interpolate between the selected layers.

#include "foundation/CClassRegistry.h"
#include "automation/CAutoModule.h"

class CBenchMainDocument;
class CLayer;
class CLayerManager;

// Offsets from the resource base.
enum : short {
    kInterpolateMenuTexts = 0, // 'STR#': the menu item; 'STR ': the module name; 'DLOG': the dialog
    kInterpolateTexts = 1, // 'STR#': base name, progress message and title, type and kind messages; the alert
    kInterpolateTaskNames = 50, // 'STR#': entries 2 (the dialog task) and 3 (the selected-layers task)
    kInterpolateTaskMessages = 51, // 'STR#': task 1's messages; the selected-layers task's icon
    kInterpolateLabels = 52, // 'STR#': the set-up label and description
    kInterpolateDescriptions = 53 // 'STR#': the selected-layers task's description
};
// Entries of the texts list and of task 1's messages.
enum : short { kProgressMessageText = 2, kProgressTitleText = 3, kTypesDifferText = 4, kKindText = 5 };
enum : short { kNoLayerText = 2, kCountRangeText = 3, kLayerKindText = 4, kTaskTypesDifferText = 5 };
// The bounds of the number of layers made between two layers.
constexpr long kMinimumLayers = 1;
constexpr long kMaximumLayers = 1000;

class CLayerInterpolate : public CAutoModule {
public:
    explicit CLayerInterpolate(CPlugIn* plugIn);
    ~CLayerInterpolate() override;
    CLayerInterpolate(const CLayerInterpolate&) = delete;
    CLayerInterpolate& operator=(const CLayerInterpolate&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;
    void Close() override {}
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void ForceReferences();
    virtual void DoLinearInterpolation();
    virtual void AutoDoInterpolateLayers(taskExecuteRec* task);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual void TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind);

    CClassRegistry* GetClassRegistry() { return &registry; }

    // Whether the pair can be interpolated: A of one of the kinds (8-bit grey, deep grey, colour of depth above
    // 15). The caller holds A locked.
    static bool IsInterpolatable(CLayer* a);

private:
    CClassRegistry registry;
};

extern CLayerInterpolate* gLayerInterpolate;
extern short gRB;
