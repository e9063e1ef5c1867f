#pragma once

// The ratio-imaging plug-in's module: one menu command that opens the ratio dialog on the front image document,
// the dialog's item classes registered by name, a task that runs the command under automation, and task 1, which
// makes a ratio layer from two named layers of the target document without the dialog.

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>

class CBenchMainDocument;
class CDeepGrayGWorld;
class CGWorld;
class CLayer;
class CPalEditHandler;
class CRatioTable;
class CWindow;

// Offsets from the resource base.
enum : short {
    kRatioDialogOffset = 0, // the dialog, its command and its task's texts ('STR#' entry 2)
    kRatioPrefOffset = 1, // the dialog's preference record
    kHardLimitsDialogOffset = 2,
    kRatioTaskTexts = 3, // 'STR#': the menu item, then the task's messages; 'MENU': the colour tables
    kRatioDialogTexts = 4, // 'STR#' of the dialog
    kModulationMenuOffset = 5, // 'MENU' of the modulation choices
    kSortMenuOffset = 6,
    kScaleMenuOffset = 7
};
// Module errors (their 'Estr' texts), from the resource base.
enum : short { kErrDeepOverOther = 3, kErrSettingsFile = 10 };

class CRatioing : public CAutoModule {
public:
    explicit CRatioing(CPlugIn* plugIn);
    ~CRatioing() override;
    CRatioing(const CRatioing&) = delete;
    CRatioing& operator=(const CRatioing&) = delete;

    void DoCommand(long command) override;
    void UpdateMenus() override;
    void AppStartingUp() override;
    void MakeMenus() override;
    short DispatchPlugMessage(short message, void* data) override;

    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoExitSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;

    virtual void ForceClassReferences();
    // The ratio layer of two layers of the source document, made in the destination document under title (and
    // added to it); null when a document has no layer manager. A failure after the layer was made deletes it.
    virtual CLayer* DoAutoRatio(CBenchMainDocument* source, CBenchMainDocument* destination, CLayer* numerator,
        CLayer* denominator, ConstStr255Param title);
    // The first image window whose title is exactly title, or null.
    virtual CWindow* FindImageWindowByTitle(ConstStr255Param title);
    // The layer of the document that the variable names by criterion: 0 name, 1 layer ID, 2 position in the
    // sorted order; null when there is none.
    virtual CLayer* TargetLayer(CBenchMainDocument* document, unsigned char criterion, class CVariable* variable);

    CClassRegistry* GetClassRegistry() { return &registry; }
    CRatioTable* GetTaskTable() const { return taskTable.get(); }
    CPalEditHandler* GetPaletteHandler() const { return paletteHandler.get(); }

private:
    void RunRatioDialog();
    void RegisterDialogTask();
    // The task's run once the record is upgraded; its messages are reported through the task's callback.
    void RunTask(taskExecuteRec* task, const UInt8* record);
    void ReportTaskText(taskExecuteRec* task, short index, const char* a = nullptr, const char* b = nullptr,
        const char* c = nullptr);
    void ColourTaskLayer(CLayer* layer, UInt8 choice);
    void RatioInto8Bit(CLayer* numerator, CLayer* denominator, CLayer* result);
    void RatioIntoDeep(CLayer* numerator, CLayer* denominator, CLayer* result, short bits);
    void RatioInto32Bit(CLayer* numerator, CLayer* denominator, CLayer* result);

    std::unique_ptr<CRatioTable> taskTable;
    CTabHandle fOriginalCT = nullptr;
    CTabHandle fGrayScaleCT = nullptr;
    CTabHandle resultColours = nullptr;
    std::unique_ptr<CPalEditHandler> paletteHandler;
    std::unique_ptr<CGWorld> fGrayBufferA;
    std::unique_ptr<CGWorld> fGrayBufferB;
    std::unique_ptr<CGWorld> fGrayBufferC;
    std::unique_ptr<CGWorld> taskWork;
    CClassRegistry registry;
};

extern CRatioing* gRatioing;
extern short gRB;
