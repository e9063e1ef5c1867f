#pragma once

// The layer-selection tasks: select the layers of the target document whose name, type or index position
// matches (optionally only within the present selection, or adding to it), delete or count the selected layers,
// select every layer. A task number the module does not know does nothing.

#include "automation/CAutoModule.h"

#include <string>

class CBenchMainDocument;

enum : long {
    kTaskSelectByName = 1,
    kTaskSelectByType = 2,
    kTaskSelectByIndex = 3,
    kTaskDeleteSelected = 50,
    kTaskCountSelected = 51,
    kTaskSelectAll = 52
};
// Offsets from the resource base: the qualifier menus, the layer types and the texts; and the error code.
enum : short { kNameQualifierMenu = 1, kTypeQualifierMenu = 2, kLayerTypeMenu = 3, kIndexQualifierMenu = 4 };
enum : short { kExtraTexts = 1, kExtraErrNoParameter = 0 };
enum : Size { kSelectByNameSize = 8, kSelectByTypeSize = 10, kSelectByIndexSize = 8 };

class CMacroTasksExtra : public CAutoModule {
public:
    explicit CMacroTasksExtra(CPlugIn* plugIn);
    ~CMacroTasksExtra() override;
    CMacroTasksExtra(const CMacroTasksExtra&) = delete;
    CMacroTasksExtra& operator=(const CMacroTasksExtra&) = delete;

    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoExitSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void DoSelectLayersByName(taskExecuteRec* task);
    virtual void DoSelectLayersByType(taskExecuteRec* task);
    virtual void DoSelectLayersByIndexPosition(taskExecuteRec* task);
    virtual void DoDeleteSelectedLayers(taskExecuteRec* task);
    virtual void DoGetSelectedLayerCount(taskExecuteRec* task);
    virtual void DoSelectAllLayers(taskExecuteRec* task);
    virtual void EnterSetupSelectLayersByName(taskSetupRec* setup);
    virtual void EnterSetupSelectLayersByType(taskSetupRec* setup);
    virtual void EnterSetupSelectLayersByIndexPosition(taskSetupRec* setup);
    virtual void AcceptSetupSelectLayersByName(taskSetupRec* setup);
    virtual void AcceptSetupSelectLayersByType(taskSetupRec* setup);
    virtual void AcceptSetupSelectLayersByIndexPosition(taskSetupRec* setup);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);

    // The default record of a selection task; -108 when it cannot be made.
    static Handle NewDefaultData(long taskNumber);
    // The task's record when it is at least as long as the task's own; otherwise null.
    static Handle UsableData(Handle data, long taskNumber);

private:
    // Selects by the property; the flags are at flagsAt of the record.
    void SelectMatching(taskExecuteRec* task, short property, short qualifier, void* value, size_t flagsAt);
    std::string Description(taskSetupRec* setup) const;
    UInt8* PanelRecord(taskSetupRec* setup) const;
};

extern CMacroTasksExtra* gMacroTasksExtra;
extern short gRB;
