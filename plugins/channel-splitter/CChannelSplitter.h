#pragma once

// The channel-splitter plug-in's module: images that hold two channels side by side become two layers each, the
// left and the right half, named after their source with a suffix per side and optionally given a colour table
// per side. One command in the host's menu 8960 opens the set-up dialog; task 1 splits the current or the
// selected layers of the target document; a registered task runs the command.

#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "automation/CAutoModule.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CGWorld;
class CLayer;
class CLayerManager;
class CProgress;
class CVariable;

// Offsets from the resource base.
enum : short {
    kSplitterTexts = 0, // 'STR#': menu item, default suffixes, progress texts; 'STR ': module name; 'DLOG'
    kSplitterTaskNames = 1, // 'STR#': entry 2, the dialog task
    kSplitterTaskMessages = 2, // 'STR#': colour table not found, nothing to split
    kSplitterColourMenu = 3, // 'MENU': the colour tables of the dialog's pop-ups
    kSplitCommand = 100,
    kDeleteHalvesCommand = 101,
    kPreviousLayerCommand = 10,
    kNextLayerCommand = 11
};
enum : long { kLeftLayer = 0, kRightLayer = 1 };
// Module error texts ('Estr'), from the resource base: nothing to split, a layer too narrow to split.
enum : short { kTooNarrowError = 1 };
// The split task's record: 88 bytes, big-endian.
enum : Size { kSplitRecordSize = 88 };

class CChannelSplitter : public CAutoModule {
public:
    explicit CChannelSplitter(CPlugIn* plugIn);
    ~CChannelSplitter() override;
    CChannelSplitter(const CChannelSplitter&) = delete;
    CChannelSplitter& operator=(const CChannelSplitter&) = delete;

    void MakeMenus() override;
    void UpdateMenus() override;
    void DoCommand(long command) override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void ForceReferences();
    virtual void DoSplitLayersDialog();
    virtual void SplitLayer(const CLayer* layer);
    virtual void SplitGWorld(const CGWorld* source);
    virtual void SplitPreviewLayer(CLayer* layer, CProgress* progress, bool newDocument);
    virtual void SplitSelectedLayers(CProgress* progress, bool newDocument);
    virtual void CommitSplit(CProgress* progress, bool newDocument);
    virtual void SelectNewDocument();
    virtual void SetColourTable(CTabHandle table, long side);
    virtual void SetSuffixes(const CBetterString& left, const CBetterString& right);
    virtual CGWorld* GetSourceGWorld() const { return sourceImage; }
    virtual CGWorld* GetLeftGWorld() const { return leftHalf.get(); }
    virtual CGWorld* GetRightGWorld() const { return rightHalf.get(); }
    virtual CClassRegistry* GetClassRegistry() { return &registry; }
    virtual CLayerManager* GetLayerManager() const { return layerManager; }
    virtual CBenchMainDocument* GetLastDocCreated() const { return lastDocument; }
    virtual bool CanChangeColourTable(const CGWorld* image) const;
    virtual bool AreThereValidSelections() const;
    virtual Rect GetSplitBounds(const CGWorld* source, long side) const;
    virtual void MakeNames(const CBetterString& name, CBetterString& left, CBetterString& right) const;
    virtual CBenchMainDocument* CreateDocument();
    // A new result document takes the size of a left half of the first layer and loses its own layer.
    void FitDocument(CBenchMainDocument* document);
    virtual void DoAutoTaskCommon(taskExecuteRec* task);
    virtual bool GetCurrentLayer();
    virtual bool CollateSelectedLayers();
    virtual void GetAutoSuffixes(taskExecuteRec* task);
    virtual CBetterString GetDefaultSuffix(long index) const;
    virtual void AutoApplyColourTables(taskExecuteRec* task);
    virtual bool ApplyColourTable(long side, CVariable* variable);
    virtual void DeleteGWorlds();
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);

    // The layer manager the module works on (the front document's, or a task's target's).
    void SetLayerManager(CLayerManager* manager) { layerManager = manager; }
    const std::vector<CLayer*>& LayersToSplit() const { return layersToSplit; }
    CTabHandle GetColourTable(long side) const { return side == kLeftLayer ? leftTable : rightTable; }
    // Both tables dropped, as the dialog and each task run do at their start.
    void ClearColourTables();
    // Whether a layer may be split: unlocked and not a video layer.
    static bool IsSplittable(const CLayer* layer);

protected:
    // Whether the document is one the application still has open.
    virtual bool IsDocumentOpen(CBenchMainDocument* document) const;

private:
    void Collate(bool fallBack);
    void CommitLayer(CLayerManager& destination, CLayer* source, CProgress* progress, const CBetterString& prefix);

protected:
    CBenchMainDocument* lastDocument = nullptr;

private:
    CLayerManager* layerManager = nullptr;
    CClassRegistry registry;
    std::vector<CLayer*> layersToSplit;
    Rect splitRect {};
    CGWorld* sourceImage = nullptr;
    std::unique_ptr<CGWorld> leftHalf;
    std::unique_ptr<CGWorld> rightHalf;
    CTabHandle leftTable = nullptr;
    CTabHandle rightTable = nullptr;
    CBetterString leftSuffix;
    CBetterString rightSuffix;
    SInt32 mode = 1;
    Handle firstRun = nullptr;
};

extern CChannelSplitter* gChannelSplitter;
extern short gRB;
