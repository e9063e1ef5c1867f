#pragma once

// The Filters plug-in's module: a submenu with the kernel filter and median filter commands, which open their
// dialogs on the front image document, the dialogs' item classes registered by name, and four automation tasks
// that filter the target document's current layer (1 median, 2 kernel) or its selected layers (3 median,
// 4 kernel) without a dialog.

#include "foundation/CClassRegistry.h"
#include "automation/CAutoModule.h"

#include <memory>

class CBenchMainDocument;
class CBetterKernelFilter;
class CRegion;
class CVariable;

class CFilters : public CAutoModule {
public:
    enum : short { kMedianTask = 1, kKernelTask = 2, kMedianSelectedTask = 3, kKernelSelectedTask = 4 };
    // Task data: the within-selection flag at 0; for the kernel tasks the kernel's position (from 1, 32-bit,
    // big-endian) at 4.
    enum : long { kMedianTaskBytes = 20, kKernelTaskBytes = 24, kKernelPositionAt = 4 };
    enum : short { kWidthParam = 1, kHeightParam = 2 };
    // The set-up panel's items after its first: whole image, within the selection, the kernel pop-up.
    enum : short { kWholeImageItem = 1, kWithinSelectionItem = 2, kKernelPopupItem = 3 };

    explicit CFilters(CPlugIn* plugIn);
    ~CFilters() override;
    CFilters(const CFilters&) = delete;
    CFilters& operator=(const CFilters&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void MakeMenus() override;

    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void ForceReferences();
    virtual void DoKernelDlg();
    virtual void DoMedianDlg();
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    // The region a task filters in: none for the whole image; the current layer's selection (a new region the
    // caller deletes) within it; an empty selection then fails with gRB + kErrEmptySelection.
    std::unique_ptr<CRegion> GetRegion(taskExecuteRec* task, bool withinSelection);
    // A whole number from 3 to 21.
    static bool IsValidMedianDimention(CVariable* variable);

    CClassRegistry* GetClassRegistry() { return &registry; }

private:
    CBenchMainDocument* FrontDocument();
    void DoKernelTask(taskExecuteRec* task, bool selectedLayers);
    void DoMedianTask(taskExecuteRec* task, bool selectedLayers);
    // Loads the kernel at the 1-based position of the built-in and saved kernels (none: gRB + kErrNoSuchKernel).
    void LoadKernel(long position, CBetterKernelFilter& kernel);

    CClassRegistry registry;
};

extern CFilters* gFilters;
