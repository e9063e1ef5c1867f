/*
 * Connects the density calibration editor to the host as a menu command and as automation tasks.
 * The command runs the editor as a modal dialog, while the apply task reads a saved step set and
 * adds it to the target document's current layer without a dialog. The constructor must have
 * filled the class registry and set gRB before a menu, dialog or text is used, because resource
 * ids, command numbers and failure codes are offsets from gRB. The task's set-up, panel,
 * description and execution share one four-byte handle that holds the chosen set's position.
 */
#include "CDensityCalibrateModule.h"

#include "CDensityCalibrationDlg.h"
#include "shared/entry/FrontDocument.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskPanel.h"
#include "shared/entry/TaskTexts.h"
#include "shared/widgets/CCalibrationGraphPane.h"
#include "shared/widgets/CDoublePointTable.h"
#include "shared/widgets/CEditableVerticalTextPane.h"
#include "shared/widgets/CFunctionTextPane.h"
#include "shared/widgets/CGraphAxisPane.h"

#include "automation/MAutomatorTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CExpansion.h"
#include "controls/CSettingSaver.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CStaticText.h"
#include "controls/CStringListBox.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDensityCalibration.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/ImageKinds.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CPane.h"

#include <string>

CDensityCalibrateModule* gDensityCalibrateModule = nullptr;
short gRB = 0;

namespace {

constexpr short kLayersMenu = 8960;
constexpr short kMenuItemText = 1;
constexpr short kApplyTaskName = 1;
constexpr short kDialogTaskName = 2;
constexpr long kDisabledCommandFailure = 9503;
constexpr long kModalDefaultCommand = 100;
constexpr short kSetPopupItem = 1;

// A missing or short handle reads as 0, the value for none chosen. A longer one is accepted, and
// its first four bytes are read as a signed big-endian number.
long StoredPosition(Handle data)
{
    if (!data || GetHandleSize(data) < CDensityCalibrateModule::kTaskDataSize)
        return 0;
    return SInt32(toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*data)));
}

// The Auto methods below leave other task numbers untouched, the dialog task among them; that one
// is registered as a command task in RegisterAutomatorTasks.
bool IsOurTask(long task)
{
    return task == CDensityCalibrateModule::kApplySetTask;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDensityCalibrateModule(plugIn);
}

CDensityCalibrateModule::CDensityCalibrateModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gDensityCalibrateModule = this;
    registry = std::make_unique<CClassRegistry>();
    // The registry must exist by now, since ForceReferences registers into it.
    ForceReferences();
    gRB = GetResBase();
}

CDensityCalibrateModule::~CDensityCalibrateModule()
{
    registry.reset();
    // The global is cleared only while it still points to this module, so a module created later
    // keeps its own entry.
    if (gDensityCalibrateModule == this)
        gDensityCalibrateModule = nullptr;
}

// Fills the registry that CDensityCalibrationDlg passes to its director and its window, pairing
// each class name with the function that creates the view.
void CDensityCalibrateModule::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CValidatedText", _TCLNewCValidatedText },
        { "CStaticText", _TCLNewCStaticText }, { "CDoublePointTable", _TCLNewCDoublePointTable },
        { "CExpansion", _TCLNewCExpansion }, { "CSettingSaverUI", _TCLNewCSettingSaverUI }, { "CPane", _TCLNewCPane },
        { "CBetterPopupPane", _TCLNewCBetterPopupPane }, { "CCalibrationGraphPane", _TCLNewCCalibrationGraphPane },
        { "CGraphAxisPane", _TCLNewCGraphAxisPane }, { "CBetterScrollPane", _TCLNewCBetterScrollPane },
        { "CColourScalePane", _TCLNewCColourScalePane },
        { "CEditableVerticalTextPane", _TCLNewCEditableVerticalTextPane },
        { "CFunctionTextPane", _TCLNewCFunctionTextPane }, { "CStringListBox", _TCLNewCStringListBox } };
    for (const auto& [name, factory] : classes)
        registry->RegisterClass(CBetterString(name), factory);
}

void CDensityCalibrateModule::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    GetIndString(text, short(gRB + kMenuTexts), kMenuItemText);
    if (ResError() != noErr)
        Failure(ResError(), 0);
    InstallMenuItem(kLayersMenu, -1, text, gRB + kCalibrateCommand);
}

// Needs a front image document whose current layer has a density calibration and an image that is
// deep gray or 8 bits deep. The layer stays locked while its image is examined.
bool CDensityCalibrateModule::CanCalibrate()
{
    CBenchMainDocument* document = FrontImageDocument();
    CLayer* layer = document ? document->GetCurrentLayer() : nullptr;
    if (!layer || !layer->GetDensityCalibration())
        return false;
    CLayerLocker lock(layer, false);
    const CGWorld* image = layer->GetImage();
    return image && (IsDeepGrayGW(image) || image->GetDepth() == 8);
}

void CDensityCalibrateModule::UpdateMenus()
{
    if (CanCalibrate())
        EnableCommand(gRB + kCalibrateCommand);
    CModule::UpdateMenus();
}

void CDensityCalibrateModule::DoCommand(long command)
{
    // Only the low 16 bits of the difference are compared: with a base of 1000, command 1001 gives
    // 1 and opens the editor.
    if (SInt16(command - gRB) == kCalibrateCommand) {
        DoDensityCalibrationDlg();
        return;
    }
    CModule::DoCommand(command);
}

void CDensityCalibrateModule::DoDensityCalibrationDlg()
{
    CPlugLoader own(this);
    // The dialog lives on the stack, so its destructor, which saves the preferences, runs as soon
    // as the modal loop ends.
    CDensityCalibrationDlg dialog(short(gRB + kMenuTexts), gApplication);
    dialog.DoChangeableModalDialog(kModalDefaultCommand, true);
}

CBenchMainDocument* CDensityCalibrateModule::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

short CDensityCalibrateModule::TraceAutoMessage(taskExecuteRec* task, short index, short listOffset, short selector)
{
    SendTaskText(task, selector, ModuleText(this, short(gRB + listOffset), index));
    return noErr;
}

void CDensityCalibrateModule::RegisterAutomatorTasks()
{
    CBetterString name;
    {
        CPlugLoader own(this);
        name = CBetterString(short(gRB + kTaskTexts), kDialogTaskName);
    }
    RegisterDialogCommandTask(this, name, kDialogTask, kSignature, gRB + kCalibrateCommand, kDisabledCommandFailure);
}

short CDensityCalibrateModule::DispatchPlugMessage(short message, void* data)
{
    // The registration message is answered here and does not reach the base class; other messages
    // do.
    if (message == kAutoMsgRegisterTasks) {
        RegisterAutomatorTasks();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

// ---- The task of its own: applying a saved step set ----------------------------------------------------------

long CDensityCalibrateModule::ClampedPosition(long stored, long count)
{
    if (count <= 0)
        return 0;
    // With three sets a stored -4 or 0 gives 1, 2 stays 2 and 7 gives 3.
    return stored < 1 ? 1 : (stored > count ? count : stored);
}

void CDensityCalibrateModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    // Cleared memory reads back as position 0, so a new task starts with no set chosen. The handle
    // passes to the set-up record.
    Handle data = NewHandleClear(kTaskDataSize);
    if (!data)
        Failure(memFullErr, 0);
    setup->settings = data;
}

void CDensityCalibrateModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->dialog)
        return;
    CPlugLoader own(this);
    CSettingSaver sets(kSignature);
    sets.FillPopupWithDirectory(setup->dialog, PanelItem(setup, kSetPopupItem));
    // The stored position goes to the pop-up as it is; clamping is left to the description and the
    // execution, which look up a set.
    SetPanelValue(setup, kSetPopupItem, StoredPosition(setup->settings));
}

void CDensityCalibrateModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->dialog)
        return;
    // A handle of another size is replaced, so the store below has exactly its four bytes.
    // Assigning before the test leaves null in the record if memory runs out, not the disposed
    // handle.
    if (!setup->settings || GetHandleSize(setup->settings) != kTaskDataSize) {
        DisposeHandle(setup->settings);
        setup->settings = NewHandleClear(kTaskDataSize);
        if (!setup->settings)
            Failure(memFullErr, 0);
    }
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*setup->settings), UInt32(PanelValue(setup, kSetPopupItem)));
}

void CDensityCalibrateModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]) || !setup->description)
        return;
    CPlugLoader own(this);
    CSettingSaver sets(kSignature);
    const long position = ClampedPosition(StoredPosition(setup->settings), sets.CountEntries());
    Str255 name { 0 };
    // Positions count from 1 and the saver's entries from 0, hence the minus one. With no set or
    // no name found, the description shows empty quotes.
    if (position == 0 || !sets.GetNameOfPos(position - 1, name))
        name[0] = 0;
    std::string text = "Calibrate the current layer using the saved calibration setting \"%1\"";
    // The name is a Pascal string: byte 0 holds the length and the text starts at byte 1.
    ReplaceFirst(text, "%1", std::string(reinterpret_cast<const char*>(name + 1), name[0]));
    *setup->description = CBetterString(text.c_str());
}

// Without a target document the task ends quietly, but a missing current layer or saved set is a
// failure. The set is read in full before the layer is touched, so a failed read leaves the
// document as it was.
void CDensityCalibrateModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || !IsOurTask(task->taskNumber))
        return;
    CDensityCalibrationStep step;
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CLayer* layer = document->GetCurrentLayer();
    if (!layer)
        Failure(gRB + kErrNoCurrentLayer, 0);
    {
        CPlugLoader own(this);
        CSettingSaver sets(kSignature);
        const long position = ClampedPosition(StoredPosition(task->settings), sets.CountEntries());
        Handle data = nullptr;
        if (position == 0 || !sets.ReadData(position - 1, &data) || !data)
            Failure(gRB + kErrNoSavedSet, 0);
        // Frees the handle even if LoadFrom fails. The step is used after this block, so it must
        // not refer to the handle any more.
        ScopeGuard release([data] { DisposeHandle(data); });
        step.LoadFrom(data);
    }
    CDensityCalibrationDlg::AddStepToLayer(step, layer);
    // Reached only when the step was added without a failure, so a failed task does not mark the
    // document as changed.
    document->SetChanged(true);
}
