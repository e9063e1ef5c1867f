#pragma once

// The colocalisation plug-in's module: every image document gets its colocalisation window when it is made;
// two commands show or hide the front document's window and update its analysis; four tasks update, set the
// thresholds, read the statistics into variables and make the mask layer, and a registered task runs the
// show/hide command.

#include "automation/CAutoModule.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"

#include <vector>

class CBenchMainDocument;
class CColocalisationDirector;

// Offsets from the resource base: the commands, and the module's error texts.
enum : long { kShowWindowCommand = 1 };
enum : short { kErrCannotUpdate = 0, kErrNoRegion = 1, kErrNoStatistics = 2 };

class CColocalisation : public CAutoModule {
public:
    explicit CColocalisation(CPlugIn* plugIn);
    ~CColocalisation() override;
    CColocalisation(const CColocalisation&) = delete;
    CColocalisation& operator=(const CColocalisation&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void AppStartingUp() override;
    void MakeMenus() override;
    void Close() override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual CColocalisationDirector* GetColocalisationFromImageDoc(CBenchMainDocument* document);
    virtual CColocalisationDirector* MakeColocalisationDirector(CBenchMainDocument* document);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);

    CClassRegistry* GetClassRegistry() { return &registry; }
    CColocalisationDirector* GetCurrentDirector() const { return currentDirector; }

    // The task descriptions, from the parameters' texts (empty for a missing one).
    static CBetterString SetInfoDescription(const std::vector<CBetterString>& parameters);
    static CBetterString GetInfoDescription(const std::vector<CBetterString>& parameters);

private:
    void RegisterTasks();
    void DoUpdateTask(taskExecuteRec* task);
    void DoSetInfoTask(taskExecuteRec* task);
    void DoGetInfoTask(taskExecuteRec* task);
    void DoOverlayTask(taskExecuteRec* task);
    CColocalisationDirector* TaskDirector(taskExecuteRec* task);

    CColocalisationDirector* currentDirector = nullptr;
    CClassRegistry registry;
};

extern CColocalisation* gColocalisation;
extern short gRB;
