#pragma once

// The density-slicer plug-in's module: one Process command that opens the density slicing dialog on the current
// layer of the front image document, the command as a dialog task, and two tasks of its own that slice without a
// dialog: task 1 the current layer of the target document (ranges from the task's parameters or from the
// selection), task 2 every selected, unlocked image layer of it (ranges from the parameters). Each slice is a new
// 1-bit marker layer made by the level slicer.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

#include <memory>

class CBenchMainDocument;
class CGWorldSlicer;
class CLayer;

// Offsets from the resource base R.
enum : short {
    kSliceMenuTexts = 0, // 'STR#': the menu item; 'DLOG': the dialog; 'DSpp': the stored settings
    kSliceDialogTexts = 1, // 'STR#': the slice layer's suffix, file titles, progress and information lines
    kSliceChannelTexts = 2, // 'STR#': the channel labels, red, green, blue, hue, saturation, intensity
    kSliceTaskTexts = 50, // 'STR#': the tasks' names
    kSliceTraceTexts = 51 // 'STR#': the tasks' trace lines
};
// Entries of the dialog's texts.
enum : short {
    kSliceSuffixText = 1,
    kSaveTitleText = 2,
    kOpenTitleText = 3,
    kProgressMessageText = 4,
    kProgressTitleText = 5,
    kDeepInfoText = 6,
    kSkippedLayerText = 7,
    kDefaultFileNameText = 8
};
// Commands and failures, from the resource base.
enum : long {
    kSliceCommand = 1,
    kOverlayCommand = 2,
    kGrabCommand = 3,
    kSaveSettingsCommand = 4,
    kLoadSettingsCommand = 5,
    kErrNoLayerToSlice = 0, // also the dialog task's failure when the command is disabled
    kErrNoSelection = 1,
    kErrSettingsFile = 2
};

class CDensitySlice : public CAutoModule {
public:
    enum : long { kSliceLayerTask = 1, kSliceSelectedTask = 2 };
    // The tasks' data record: the mode (big-endian word), the source of the ranges, reserved bytes.
    enum : long { kTaskDataSize = 10, kModeOffset = 0, kSourceOffset = 2 };
    enum : UInt8 { kRangesFromParameters = 0, kRangesFromSelection = 1 };
    // Task parameters: the three channels' minimum and maximum, the new layer's name.
    enum : short {
        kFirstMinParam = 1,
        kFirstMaxParam,
        kSecondMinParam,
        kSecondMaxParam,
        kThirdMinParam,
        kThirdMaxParam,
        kLayerNameParam
    };

    explicit CDensitySlice(CPlugIn* plugIn);
    ~CDensitySlice() override;
    CDensitySlice(const CDensitySlice&) = delete;
    CDensitySlice& operator=(const CDensitySlice&) = delete;

    void AppStartingUp() override { }
    void Idle() override { }
    void Close() override { }
    void MakeMenus() override;
    void UpdateMenus() override;
    Boolean DoMenuCommand(short, short) override { return false; }
    void DoCommand(long command) override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    void AutoDoFunction(taskExecuteRec* task) override;

    virtual void ForceReferences();
    virtual void DoDensitySlice();
    virtual void AutoDoSliceLayer(taskExecuteRec* task);
    virtual void AutoDoSliceSelected(taskExecuteRec* task);
    virtual void AutoEnterSetupSlice(taskSetupRec* setup);
    virtual void AutoClickSlice(taskSetupRec* setup);
    virtual void AutoAcceptSlice(taskSetupRec* setup);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual void TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short selector);
    // Holds value within minimum ... maximum; true when it had to change it.
    virtual bool CheckRange(long& value, long minimum, long maximum);

    // Whether the front window's document has a current layer the dialog can slice.
    static bool CanSlice(const CBenchMainDocument* document);
    CClassRegistry* GetClassRegistry() const { return registry.get(); }

private:
    void RegisterAutomatorTasks();
    // The six range parameters, read, held to the layer's scale (traced when one had to change) and handed to
    // the slicer in its mode.
    void SetRangesFromParameters(taskExecuteRec* task, CGWorldSlicer& slicer, CLayer* layer);

    std::unique_ptr<CClassRegistry> registry;
};

extern CDensitySlice* gDensitySlice;
// The module's resource base.
extern short gRB;
