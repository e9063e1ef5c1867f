#pragma once

// The binary-morphology plug-in's module: the Boolean and erosion commands in the Image menu while the front
// image document has a binary layer, their dialogs, the making of either result as a new layer, a task that runs
// the Boolean dialog and task 1, which combines two layers named by parameters without the dialog.

#include "CBooleanOperTool.h"
#include "CErosionOperTool.h"

#include "foundation/CClassRegistry.h"
#include "automation/CAutoModule.h"

#include <functional>
#include <string>

class CLayer;

struct TAutoBoolOperInfo {
    TBooleanInfo operation = kBooleanAND;
    UInt8 bringToTop = 1;
};

struct TAutoErosionInfo {
    TErosionInfo erosion;
    UInt8 bringToTop = 1;
};

// The named-layers task: its 10-byte data (operator, bring to top, zeros) and its parameters.
enum : short { kBooleanTaskDataSize = 10 };
enum : short { kLhsNameParam = 1, kRhsNameParam = 2, kNewLayerNameParam = 3 };

class CBinaryOper : public CAutoModule {
public:
    explicit CBinaryOper(CPlugIn* plugIn);
    ~CBinaryOper() override;
    CBinaryOper(const CBinaryOper&) = delete;
    CBinaryOper& operator=(const CBinaryOper&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;
    short DispatchPlugMessage(short message, void* data) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void ForceReferences();
    virtual void DoBooleanOper();
    virtual void DoErosionOper();
    // The result of the operation as a new layer of the lhs (source) layer's document, named name (empty: the
    // document's next layer name), selected when bringToTop is set. A failure removes the new layer again and
    // gives the document back its changed flag before it is raised.
    virtual CLayer* DoUnvalidatedBooleanOper(const CLayer* lhs, const CLayer* rhs, ConstStr255Param name,
        const TAutoBoolOperInfo& info, CBooleanOperTool* tool);
    virtual CLayer* DoUnvalidatedErosionOper(
        const CLayer* source, ConstStr255Param name, const TAutoErosionInfo& info, CErosionOperTool* tool);

    CClassRegistry* GetClassRegistry() { return &registry; }
    // Tells the user that an operation failed over the layer: failure text 1 of the dialogs naming it.
    void ReportLayerFailure(const CLayer* layer);

private:
    void RegisterDialogTask();
    void AutoDoBooleanOper(taskExecuteRec* task);
    void ReportTaskMessage(taskExecuteRec* task, short index, const std::string& name = std::string());
    // A copy of the layer in its document, not yet added, named as given; then run adds it or takes it back.
    CLayer* MakeResultLayer(const CLayer* source, ConstStr255Param name, bool bringToTop,
        const std::function<void(CLayer*)>& run);

    CClassRegistry registry;
    CErosionOperTool erosionTool;
    CBooleanOperTool booleanTool;
};

extern CBinaryOper* gBinaryOper;
