#pragma once

// The Deconvolution plug-in's module: one command that opens the haze-removal dialog on the front image document,
// the dialog's item classes, the new document that receives results when the user asks for one, and haze removal
// under automation: the command as a dialog task, task 1 on the current layer and task 2 on the selected layers,
// which run the engine directly on the task's parameters and its data record.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

#include <memory>

class CBenchMainDocument;
struct THazeSettings;

// Offsets from the resource base.
enum : short {
    kHazeMenuTexts = 0, // 'STR#': the menu item; 'DLOG': the dialog; 'KRVP': the stored settings
    kHazeProgressTexts = 1, // 'STR#': the progress window's title
    kHazeRangeWarningTexts = 4, // 'STR#': the task's range warning
    kHazeTaskTexts = 50 // 'STR#': the dialog task's name (entry 3)
};
// Commands, from the resource base.
enum : long { kHazeRemovalCommand = 1 };

class CDeconvolution : public CAutoModule {
public:
    enum : long { kCurrentLayerTask = 1, kSelectedLayersTask = 2 };
    // The task data record of tasks 1 and 2 and its bytes.
    enum : long {
        kTaskDataSize = 46,
        kFillFromPrefsByte = 0,
        kSameDocumentByte = 1,
        kSmoothingByte = 2,
        kShadowByte = 3,
        kAutoGainByte = 4
    };
    // Task parameters.
    enum : short {
        kNameParam = 1,
        kRemovalParam,
        kGainParam,
        kOffsetParam,
        kZSpacingParam,
        kMagnificationParam,
        kPixelSizeParam,
        kBinningParam,
        kRefractiveIndexParam,
        kApertureParam,
        kWavelengthParam,
        kNeighboursParam
    };

    explicit CDeconvolution(CPlugIn* plugIn);
    ~CDeconvolution() override;
    CDeconvolution(const CDeconvolution&) = delete;
    CDeconvolution& operator=(const CDeconvolution&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void AppStartingUp() override {}
    void MakeMenus() override;
    Boolean DoMenuCommand(short, short) override { return false; }
    void Close() override {}
    void Idle() override {}
    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void ForceReferences();
    virtual void DoDeconvolution();
    // A new, empty document of the source's size and calibration.
    virtual CBenchMainDocument* CloneDocument(CBenchMainDocument* source);
    virtual void AutoDoDeconvolution(taskExecuteRec* task);
    virtual void AutoDoDeconvolutionSelected(taskExecuteRec* task);
    virtual void AutoEnterDeconvolutionSetup(taskSetupRec* setup);
    virtual void AutoClickDeconvolutionSetup(taskSetupRec* setup);
    virtual void AutoAcceptDeconvolutionSetup(taskSetupRec* setup);
    virtual void PrefsToAutoDialog(taskSetupRec* setup);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual void TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind);
    // Raises a value below minimum to it and lowers one above maximum to it; true when it changed.
    virtual bool CheckRange(double& value, double minimum, double maximum);

    // Whether the front window's document can take the command.
    static bool CanRemoveHaze(CBenchMainDocument* document);
    CClassRegistry* GetClassRegistry() const { return registry.get(); }

private:
    void RegisterAutomatorTasks();
    void RunTask(taskExecuteRec* task, bool selectedLayers);
    // The panel's items of task 2 are one before task 1's, which has the name item.
    short PanelItem(const taskSetupRec* setup, short item) const;

    std::unique_ptr<CClassRegistry> registry;
};

extern CDeconvolution* gDeconvolution;

// The first selected layer of any type, from the top.
constexpr unsigned long kEverySelectedLayer = 0x80003FFF;
// Selected image layers.
constexpr unsigned long kSelectedImageLayers = 0x80000001;
