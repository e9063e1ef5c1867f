#pragma once

// The image-processing tasks on the target document: background subtraction from one named layer or from
// every selected layer, merging two or three named layers or every selected layer (average or colour merge), a
// composite of the selected layers, automatic contrast of the current or the selected deep grey layers. The
// arithmetic is the core's. On message 9500 the module also registers its pixel and layer-size tasks.

#include "automation/CAutoModule.h"
#include "foundation/CPtrArray.h"

#include <string>

class CBenchMainDocument;
class CLayer;
class CLayerManager;

enum : long {
    kTaskSubtraction = 11804,
    kTaskMerging = 11805,
    kTaskMultipleSubtraction = 11806,
    kTaskMultipleMerging = 11807,
    kTaskMergeToComposite = 11808,
    kTaskAutoContrast = 11809,
    kTaskAutoContrastSelected = 11810
};
// Failure codes (absolute).
enum : long {
    kErrNoTargetDocument = 11801,
    kErrLayerNotFound = 11802,
    kErrMissingParameter = 11804,
    kErrBadBackground = 11805,
    kErrNoCurrentLayer = 11807,
    kErrNotDeepGrey = 11808
};
enum : Size { kSubInfoSize = 72, kMergeInfoSize = 68, kMultipleMergeInfoSize = 64 };
// Offsets from the resource base: the task names, the texts, the setup labels.
enum : short { kProcessTaskNames = 0, kProcessTexts = 1, kPixelLabels = 3, kSetPixelLabels = 4, kSizeLabels = 5 };

class CProcessTasksAutoModule : public CAutoModule {
public:
    explicit CProcessTasksAutoModule(CPlugIn* plugIn);
    ~CProcessTasksAutoModule() override;
    CProcessTasksAutoModule(const CProcessTasksAutoModule&) = delete;
    CProcessTasksAutoModule& operator=(const CProcessTasksAutoModule&) = delete;

    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void DoSubtraction(taskExecuteRec* task);
    virtual void DoMultipleSubtraction(taskExecuteRec* task);
    virtual void DoMerging(taskExecuteRec* task);
    virtual void DoMultipleMerging(taskExecuteRec* task);
    virtual void DoMergeToComposite(taskExecuteRec* task);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual Handle MakeDefaultSubInfo();
    virtual Handle MakeDefaultMultipleSubInfo();
    virtual Handle MakeDefaultMergeInfo();
    virtual Handle MakeDefaultMultipleMergeInfo();
    virtual void DoSubPanelEnter(taskSetupRec* setup);
    virtual void DoSubPanelClick(taskSetupRec* setup);
    virtual void DoSubPanelAccept(taskSetupRec* setup);
    virtual void DoMultipleSubPanelEnter(taskSetupRec* setup);
    virtual void DoMultipleSubPanelClick(taskSetupRec* setup);
    virtual void DoMultipleSubPanelAccept(taskSetupRec* setup);
    virtual void DoMergePanelEnter(taskSetupRec* setup);
    virtual void DoMergePanelClick(taskSetupRec* setup);
    virtual void DoMergePanelAccept(taskSetupRec* setup);
    virtual void DoMultipleMergePanelEnter(taskSetupRec* setup);
    virtual void DoMultipleMergePanelAccept(taskSetupRec* setup);

    void DoAutoContrast(taskExecuteRec* task);
    void DoAutoContrastSelected(taskExecuteRec* task);
    // Sets the linear contrast of a deep grey layer from its statistics; 11808 for any other layer.
    void AutoContrastLayer(CLayer* layer);
    // The depth a merge destination needs so far, given the depth for the layers before (1 to start): 32 colour,
    // 128 + bits grey.
    static short FindLeastCommonDepth(CLayer* layer, short depth);
    short RegisterAutomatorTasks();

private:
    // The record of the task, made with its defaults (and kept in the execution record) when missing or short.
    Handle RecordOf(taskExecuteRec* task, Size size, Handle (CProcessTasksAutoModule::*make)());
    CLayerManager* RequiredLayers(taskExecuteRec* task, CBenchMainDocument** document);
    CBetterString DefaultMergeName(CLayerManager* manager);
    void MergeInto(
        CLayerManager* manager, CPtrArray<CLayer>& sources, short mode, short depth, const CBetterString& name);
    std::string Description(taskSetupRec* setup);
    UInt8* PanelRecord(taskSetupRec* setup);
};

extern short gRB;
