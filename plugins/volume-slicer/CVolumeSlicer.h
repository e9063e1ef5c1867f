#pragma once

// The volume-slicer plug-in's module: the command in the host's Layers menu that opens the volume slicer dialog
// on the front document's selected layers, the task that runs that command under automation, and task 1, which
// slices the target document's selected layers with a saved settings set and no dialog. It also makes the new,
// empty document that receives slices.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

#include <memory>

class CBenchMainDocument;

// Offsets from the resource base.
enum : short {
    kSlicerMenuTexts = 0, // 'STR#': the menu item; 'STR ': the module name; 'DLOG': the dialog; 'SICN': handles
    kSlicerTexts = 1, // 'STR#': progress texts, the no-layer message, the layers' base name, the undo text
    kSlicerTaskNames = 50, // 'STR#': entry 2, the dialog task
    kSlicerTaskMessages = 51 // 'STR#': task 1's messages
};
// Entries of the texts list.
enum : short {
    kPreviewMessageText = 1,
    kSliceMessageText = 3,
    kProgressTitleText = 4,
    kNoLayersText = 5,
    kBaseNameText = 7,
    kUndoText = 8
};
// Task 1's messages.
enum : short { kNoSelectionMessage = 1, kNoValidLayerMessage = 2, kNoSetMessage = 3 };
constexpr OSType kSlicerSignature = 'RCUT';
// Selected layers of every type but 15.
constexpr unsigned long kValidLayers = 0x800037FF;

class CVolumeSlicer : public CAutoModule {
public:
    explicit CVolumeSlicer(CPlugIn* plugIn);
    ~CVolumeSlicer() override;
    CVolumeSlicer(const CVolumeSlicer&) = delete;
    CVolumeSlicer& operator=(const CVolumeSlicer&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;
    void Close() override { }
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void ForceReferences();
    virtual void DoVolumeSlicer();
    // A new, empty document of that size, its window zoomed out.
    virtual CBenchMainDocument* CloneDocument(short width, short height);
    virtual void AutoDoSliceLayers(taskExecuteRec* task);
    virtual void TraceAutoMessage(taskExecuteRec* task, short index, short listOffset, short kind);

    // Whether the command can take the document: it has selected layers.
    static bool CanSlice(CBenchMainDocument* document);

    CClassRegistry* GetClassRegistry() const { return registry.get(); }

private:
    std::unique_ptr<CClassRegistry> registry;
};

extern CVolumeSlicer* gVolumeSlicer;
extern short gRB;
