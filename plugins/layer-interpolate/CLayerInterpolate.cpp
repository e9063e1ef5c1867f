/*
 * Connects the interpolation to the host in two ways. The menu command, enabled while two or more
 * layers are selected, opens a modal dialog; the numbered task takes a count and two layer names
 * from its parameters, checks them and runs one CImageInterpolator over the pair. Texts and
 * command numbers are offsets from gRB, which the constructor sets, so the module object has to
 * exist before either is used. Problems with a task's input are reported as trace messages, while
 * failures in the interpolation itself are left to the caller.
 */
#include "CLayerInterpolate.h"

#include "CImageInterpolator.h"
#include "CLinearInterpolationDlg.h"
#include "MLinearInterpolateSelLayersTask.h"
#include "shared/entry/TaskTexts.h"

#include "automation/CParamList.h"
#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include "shared/entry/PlugInEntry.h"

#include <cmath>

// Set by the constructor and cleared by the destructor; CImageInterpolator tests it for null and
// then names its layers from an empty base.
CLayerInterpolate* gLayerInterpolate = nullptr;
short gRB = 0;

namespace {

constexpr long kNamedLayersTask = 1;
// The least size of task 1's settings: AutoSetupDefaultState makes a block of this size and
// AutoDoInterpolateLayers turns down a smaller one.
constexpr Size kTaskDataSize = 12;
constexpr short kLayersMenu = 8960;
constexpr UInt32 kDialogTaskID = 3;
constexpr OSType kSignature = 'INTR';
constexpr long kDialogTaskFailure = 9503;
constexpr short kCountParam = 1, kFirstNameParam = 2, kSecondNameParam = 3;

// The layer named by a text parameter; null when the parameter is missing or empty.
CLayer* NamedLayer(CLayerManager* manager, const CParamList* params, short id)
{
    CVariable* variable = params ? params->ExtractVariable(id) : nullptr;
    if (!variable)
        return nullptr;
    Str255 name;
    variable->GetAsStr255(name);
    // The first byte of a Str255 is its length, so 0 means an empty name, which is not looked up.
    return name[0] ? manager->FindLayerByName(name) : nullptr;
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CLayerInterpolate(plugIn);
}

CLayerInterpolate::CLayerInterpolate(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gLayerInterpolate = this;
    ForceReferences();
    gRB = GetResBase();
}

CLayerInterpolate::~CLayerInterpolate()
{
    // The pointer is cleared only if it still refers to this object, so destroying an older module
    // leaves a newer one reachable.
    if (gLayerInterpolate == this)
        gLayerInterpolate = nullptr;
}

void CLayerInterpolate::ForceReferences()
{
    // Registers the creator function under the class name, so that a CValidatedText can be made
    // from its name alone.
    registry.RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
}

bool CLayerInterpolate::IsInterpolatable(CLayer* a)
{
    const CGWorld* image = a->GetImage();
    const short depth = a->GetLayerDepth();
    // Eight-bit images must be grey, since eight-bit colour is not accepted; colour starts at a
    // depth of 16.
    return (depth == 8 && Is8BitGrayGW(image)) || IsDeepGrayGW(image) || (depth > 15 && IsColourGW(image));
}

void CLayerInterpolate::MakeMenus()
{
    CPlugLoader own(this);
    // A Pascal string: length 1, then the dash.
    Str255 separator = { 1, '-' };
    InstallMenuItem(kLayersMenu, -1, separator, 0);
    Str255 text;
    CBetterString(short(gRB + kInterpolateMenuTexts), 1).GetPStr(text);
    InstallMenuItem(kLayersMenu, -1, text, gRB + 1);
}

void CLayerInterpolate::UpdateMenus()
{
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* manager = reinterpret_cast<CLayerManager*>(info.words[4]);
    // Interpolation needs a pair, hence at least two selected layers. The manager is tested as
    // well, because it is taken from an untyped word of the document info.
    if (info.words[0] && manager && manager->CountSelections() >= 2)
        EnableCommand(gRB + 1);
    CAutoModule::UpdateMenus();
}

void CLayerInterpolate::DoCommand(long command)
{
    // The module owns one command, gRB + 1, the number given to the menu item; others go on to the
    // base class.
    if (command - gRB != 1) {
        CAutoModule::DoCommand(command);
        return;
    }
    DoLinearInterpolation();
}

void CLayerInterpolate::DoLinearInterpolation()
{
    CPlugLoader own(this);
    CLinearInterpolationDlg dialog(short(gRB + kInterpolateMenuTexts), gApplication, CLinearInterpolationDlg::FrontDocument());
    dialog.DoModalDialog(100);
}

short CLayerInterpolate::DispatchPlugMessage(short message, void* data)
{
    // Only the registration message is handled here; the base class answers the others.
    if (message != kAutoMsgRegisterTasks)
        return CAutoModule::DispatchPlugMessage(message, data);
    const CBetterString name(ModuleText(this, short(gRB + kInterpolateTaskNames), 2).c_str());
    RegisterDialogCommandTask(this, name, kDialogTaskID, kSignature, gRB + 1, kDialogTaskFailure);
    MAutomatorTask::RegisterTask(new MLinearInterpolateSelLayersTask(this));
    return noErr;
}

void CLayerInterpolate::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask)
        return;
    // The block is zeroed, and a failed allocation raises a failure instead of leaving null
    // settings behind.
    setup->settings = NewHandleClear(kTaskDataSize);
    FailIfNull(setup->settings);
}

void CLayerInterpolate::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kNamedLayersTask || !setup->description)
        return;
    // A missing count reads as "unknown", a missing name as empty quotes. With 5, A and B the text
    // is: Insert <5> images between the layer called "A" and the layer called "B".
    std::string count = ParameterText(setup->params, kCountParam, "");
    if (count.empty())
        count = "unknown";
    std::string text = "Insert <%1> images between the layer called \"%2\" and the layer called \"%3\"";
    ReplaceFirst(text, "%1", count);
    ReplaceFirst(text, "%2", ParameterText(setup->params, kFirstNameParam, ""));
    ReplaceFirst(text, "%3", ParameterText(setup->params, kSecondNameParam, ""));
    *setup->description = CBetterString(text.c_str());
}

CBenchMainDocument* CLayerInterpolate::GetTargetDoc(taskExecuteRec* task)
{
    return MAutomatorTask::GetTargetDoc(task->callback, task->callbackReference);
}

void CLayerInterpolate::TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind)
{
    SendTaskText(task, kind, ModuleText(this, short(gRB + listOffset), entry));
}

void CLayerInterpolate::AutoDoFunction(taskExecuteRec* task)
{
    if (task && task->taskNumber == kNamedLayersTask)
        AutoDoInterpolateLayers(task);
}

// Task 1. Its settings must not be null. Input that cannot be used ends the task with a message
// and before any layer is made; only a missing document ends it without one.
void CLayerInterpolate::AutoDoInterpolateLayers(taskExecuteRec* task)
{
    QX_ASSERT(task->settings);
    if (GetHandleSize(task->settings) < kTaskDataSize) {
        TraceAutoMessage(task, kCountRangeText, kInterpolateTaskMessages, kTaskCallbackTraceError);
        return;
    }
    CBenchMainDocument* document = GetTargetDoc(task);
    if (!document)
        return;
    CVariable* variable = task->params ? task->params->ExtractVariable(kCountParam) : nullptr;
    // Fractions are cut off before the range test: 3.9 counts as 3 and 1000.7 as 1000, while 0.5
    // becomes 0 and is refused. A missing parameter gives 0 and is refused too.
    const double given = variable ? std::trunc(variable->GetAsDouble()) : 0.0;
    const bool countInRange = given >= kMinimumLayers && given <= kMaximumLayers;
    // The task does not stop here, so a wrong count and a missing layer are both reported in one
    // run.
    if (!countInRange)
        TraceAutoMessage(task, kCountRangeText, kInterpolateTaskMessages, kTaskCallbackTraceError);
    CLayerManager* manager = document->GetLayerManager();
    if (!manager)
        Failure(memFullErr, 0);
    CLayer* a = NamedLayer(manager, task->params, kFirstNameParam);
    CLayer* b = NamedLayer(manager, task->params, kSecondNameParam);
    if (!a || !b) {
        TraceAutoMessage(task, kNoLayerText, kInterpolateTaskMessages, kTaskCallbackTraceError);
        return;
    }
    if (a->GetImageTypeCode() != b->GetImageTypeCode()) {
        TraceAutoMessage(task, kTaskTypesDifferText, kInterpolateTaskMessages, kTaskCallbackTraceError);
        return;
    }
    if (a->GetLayerType() == kMarkerLayer || a->GetLayerType() == kVideoLayer) {
        TraceAutoMessage(task, kLayerKindText, kInterpolateTaskMessages, kTaskCallbackTraceError);
        return;
    }
    // The delayed end for a count out of range, now that the layers have been checked as well.
    if (!countInRange)
        return;
    // The range test keeps the count at 1000 or below, so it fits a short.
    CImageInterpolator interpolator(manager, short(given));
    // The callback always answers true, so this run cannot be cancelled. The new layers carry
    // series number 0.
    interpolator.InterpolatePair(a, b, 0, [] { return true; });
}
