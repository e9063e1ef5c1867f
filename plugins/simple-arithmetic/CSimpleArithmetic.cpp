/*
 * Applies one arithmetic operation with a constant operand to the current layer of a document, as
 * an automation task, and looks after that task's settings. ModuleStartUp creates the module,
 * whose constructor publishes itself and the resource base in two globals; the menu and message
 * lookups add their offsets to that base. The operation travels in byte 0 of the settings handle,
 * which the set-up methods write and the run reads, while the operand comes separately from the
 * task's parameters. A run checks record, document, layer, operation and operand before it changes
 * the image.
 */
#include "CSimpleArithmetic.h"

#include "CSimpleArithmeticTool.h"
#include "MSimpleArithmeticSelLayersAutoTask.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"

#include "shared/entry/PlugInEntry.h"

#include <cstring>

CSimpleArithmetic* gSimpleArithmetic = nullptr;
short gRB = 0;

namespace {

constexpr long kArithmeticTask = 1;
constexpr short kOperationPopup = 1;
constexpr short kOperandParam = 2;

bool IsTaskOne(const taskSetupRec* setup)
{
    return setup && setup->header[0] == kArithmeticTask;
}

// The record of a handle of at least its size; a shorter one is refused.
bool ReadRecord(Handle handle, TAutoSimpleArithmeticInfo* record)
{
    // A refused handle leaves the record untouched, so a caller that filled in defaults beforehand
    // keeps them.
    if (!handle || GetHandleSize(handle) < kArithmeticRecordSize)
        return false;
    std::memcpy(record->bytes, *handle, kArithmeticRecordSize);
    return true;
}

Handle NewDefaultRecord()
{
    // The handle comes zeroed, so only the operation byte needs a value; it is checked for null
    // before that byte is written.
    Handle handle = NewHandleClear(kArithmeticRecordSize);
    FailIfNull(handle);
    (*handle)[0] = char(kArithmeticAdd);
    return handle;
}

// A record too short to read is replaced by the default one.
void EnsureRecord(taskSetupRec* setup)
{
    if (setup->settings && GetHandleSize(setup->settings) >= kArithmeticRecordSize)
        return;
    if (setup->settings)
        DisposeHandle(setup->settings);
    // The old handle is already disposed of here. Clearing the field first means that a failure
    // while allocating the new record does not leave the set-up pointing at it.
    setup->settings = nullptr;
    setup->settings = NewDefaultRecord();
}


} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CSimpleArithmetic(plugIn);
}

CSimpleArithmetic::CSimpleArithmetic(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gSimpleArithmetic = this;
    gRB = GetResBase();
}

CSimpleArithmetic::~CSimpleArithmetic()
{
    // The global is cleared only if it still names this module; a module constructed later has put
    // itself there and must stay reachable.
    if (gSimpleArithmetic == this)
        gSimpleArithmetic = nullptr;
}

short CSimpleArithmetic::DispatchPlugMessage(short message, void* data)
{
    // Registration is the one message handled here; everything else goes to the base class.
    if (message == kAutoMsgRegisterTasks) {
        RegisterAutomatorTasks();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

void CSimpleArithmetic::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MSimpleArithmeticSelLayersAutoTask(this));
}

bool CSimpleArithmetic::IsArithmeticLayer(CLayer* layer)
{
    if (!layer)
        return false;
    // The lock lasts to the end of the function, so it covers reading both the type code and the
    // image.
    CLayerLocker lock(layer, false);
    const unsigned long type = layer->GetImageTypeCode();
    return IsDeepGrayGW(layer->GetImage()) || type == 5 || type == 8;
}

short CSimpleArithmetic::RefusalOf(double operation, double operand)
{
    if (!CSimpleArithmeticTool::IsOperation(operation))
        return kBadOperationText;
    // Zero matters only for division; the comparison is exact, so 0.0 and -0.0 are refused while a
    // tiny operand such as 1e-300 passes. The operation is checked first, so an unknown code with
    // operand 0 is reported as a bad operation.
    if (operation == double(kArithmeticDivide) && operand == 0)
        return kDivideByZeroText;
    return 0;
}

// ---- Set-up of task 1 ------------------------------------------------------------------------------------------

void CSimpleArithmetic::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!IsTaskOne(setup))
        return;
    setup->settings = NewDefaultRecord();
}

void CSimpleArithmetic::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (IsTaskOne(setup))
        AutoEnterSetupSimpleArithmetic(setup);
}

void CSimpleArithmetic::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (IsTaskOne(setup))
        AutoAcceptSimpleArithmetic(setup);
}

void CSimpleArithmetic::AutoEnterSetupSimpleArithmetic(taskSetupRec* setup)
{
    QX_ASSERT(setup->settings);
    EnsureRecord(setup);
    // The operation code is used directly as the popup's value, so the menu's items must stay in
    // code order. UInt8 keeps a byte above 127 from turning negative where char is signed.
    if (ControlRef popup = SetupPanelControl(setup, kOperationPopup))
        SetControlValue(popup, UInt8((*setup->settings)[0]));
}

void CSimpleArithmetic::AutoAcceptSimpleArithmetic(taskSetupRec* setup)
{
    QX_ASSERT(setup->settings);
    EnsureRecord(setup);
    // The reverse of entering the panel: the chosen item number is stored as the operation code.
    // Without the control the record keeps its old operation.
    if (ControlRef popup = SetupPanelControl(setup, kOperationPopup))
        (*setup->settings)[0] = char(GetControlValue(popup));
}

void CSimpleArithmetic::AutoTaskDescription(taskSetupRec* setup)
{
    if (!IsTaskOne(setup) || !setup->description)
        return;
    TAutoSimpleArithmeticInfo record {};
    // Addition is preset, so missing or short settings are described as an addition; running the
    // task with such settings is refused instead.
    record.bytes[0] = kArithmeticAdd;
    ReadRecord(setup->settings, &record);
    std::string text = "Perform the operation \"%1\" on the current layer, using the operand \"%2\"";
    ReplaceFirst(text, "%1", MenuItemText(this, short(gRB + kArithmeticMenuOffset), record.bytes[0]));
    // The fallback "0.0" matches the operand a run uses when the parameter is missing.
    ReplaceFirst(text, "%2", ParameterText(setup->params, kOperandParam, "0.0"));
    *setup->description = CBetterString(text.c_str());
}

// ---- Running task 1 --------------------------------------------------------------------------------------------

CBenchMainDocument* CSimpleArithmetic::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

void CSimpleArithmetic::TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind)
{
    // listOffset picks the text list relative to the resource base, entry the text within it, and
    // kind how the task's caller is to take it.
    SendTaskText(task, kind, ModuleText(this, short(gRB + listOffset), entry));
}

void CSimpleArithmetic::AutoDoFunction(taskExecuteRec* task)
{
    if (task && task->taskNumber == kArithmeticTask)
        AutoDoSimpleArithmetic(task);
}

void CSimpleArithmetic::AutoDoSimpleArithmetic(taskExecuteRec* task)
{
    QX_ASSERT(task->settings);
    TAutoSimpleArithmeticInfo record {};
    // A record that cannot be read stops the run with a message, rather than being replaced by the
    // default as in the set-up panel.
    if (!ReadRecord(task->settings, &record)) {
        TraceAutoMessage(task, kBadRecordText, kArithmeticMessages, kTaskCallbackTraceError);
        return;
    }
    CBenchMainDocument* document = GetTargetDoc(task);
    // Without a target document the run ends with no message from here.
    if (!document)
        return;
    CLayer* layer = document->GetCurrentLayer();
    if (!layer || !document->GetLayerManager()) {
        TraceAutoMessage(task, kNoCurrentLayerText, kArithmeticMessages, kTaskCallbackTraceError);
        return;
    }
    if (!IsArithmeticLayer(layer)) {
        TraceAutoMessage(task, kUnsupportedLayerText, kArithmeticMessages, kTaskCallbackTraceError);
        return;
    }
    CVariable* variable = task->params ? task->params->ExtractVariable(kOperandParam) : nullptr;
    // A missing operand counts as 0: division is then refused below, while a multiplication goes
    // ahead with 0.
    const double operand = variable ? variable->GetAsDouble() : 0.0;
    if (const short refusal = RefusalOf(record.bytes[0], operand)) {
        TraceAutoMessage(task, refusal, kArithmeticMessages, kTaskCallbackTraceError);
        return;
    }
    DoArithmeticOperation(layer, record, operand);
    // A document may have no view to redraw; it is marked as changed either way.
    if (CLayerPanorama* view = document->GetPanorama())
        view->Refresh();
    document->SetChanged(true);
}

// Nothing is checked here: the caller must already have passed the layer through IsArithmeticLayer
// and the operation and operand through RefusalOf. The lock is held for the whole calculation and
// released on return.
void CSimpleArithmetic::DoArithmeticOperation(CLayer* layer, TAutoSimpleArithmeticInfo record, double operand)
{
    CSimpleArithmeticTool tool;
    CLayerLocker lock(layer, true);
    tool.DoCalculation(layer->GetImage(), record.bytes[0], operand);
}
