/*
 * Connects the ratio plug-in to its host. ModuleStartUp creates the module object, whose
 * constructor records the resource base in gRB, publishes itself in gRatioing and registers the
 * dialog's classes. The menu item and the automation task both lead to the same command number,
 * gRB, and DoCommand answers it by running the dialog modally. Other commands and messages go on
 * to the base class.
 */
#include "CRatioing.h"

#include "CLayerListBox.h"
#include "CRatioDlgDirector.h"
#include "CRatioPreviewPane.h"
#include "CRatioTable.h"
#include "CViewMenuPane.h"
#include "RatioClasses.h"
#include "RatioLayers.h"
#include "shared/widgets/CRatioRangeSlider.h"

#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CException.h"
#include "image/CGWorld.h"
#include "image/CPalEditHandler.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"

#include "shared/entry/PlugInEntry.h"

CRatioing* gRatioing = nullptr;
short gRB = 0;

namespace {

constexpr short kPlugInMenu = 130;
constexpr short kHostTaskGroups = 9502;
constexpr short kDialogTaskGroup = 4;
constexpr UInt32 kDialogTaskID = 2;
constexpr UInt32 kDialogTaskIcon = 9621;
constexpr OSType kRatioSignature = 'RATI';
constexpr OSType kDialogTaskKind = 'DLOG';
constexpr short kMenuItemText = 1;
constexpr short kDialogTaskName = 2;

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CRatioing(plugIn);
}

CRatioing::CRatioing(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gRatioing = this;
    ForceClassReferences();
}

CRatioing::~CRatioing()
{
    // The three tables belong to the module; the ratio task fills them.
    DisposeColourTable(fOriginalCT);
    DisposeColourTable(fGrayScaleCT);
    DisposeColourTable(resultColours);
    // The test keeps the end of an older module object from clearing the pointer to a newer one.
    if (gRatioing == this)
        gRatioing = nullptr;
}

void CRatioing::ForceClassReferences()
{
    ForceRatioClassReferences();
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CRangeSliderPane", _TCLNewCRangeSliderPane },
        { "CRatioRangeSlider", _TCLNewCRatioRangeSlider }, { "CRatioPreviewPane", _TCLNewCRatioPreviewPane },
        { "CLayerListBox", _TCLNewCLayerListBox }, { "CBetterPopupPane", _TCLNewCBetterPopupPane },
        { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane }, { "CLayerPreviewPane", _TCLNewCLayerPreviewPane },
        { "CValidatedText", _TCLNewCValidatedText }, { "CViewMenuPane", _TCLNewCViewMenuPane } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

void CRatioing::AppStartingUp()
{
    try {
        paletteHandler = std::make_unique<CPalEditHandler>();
    } catch (const CException&) {
        // The module works on without a palette handler, so users of the pointer test it for null
        // first.
        paletteHandler.reset();
    }
}

void CRatioing::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    CBetterString(short(gRB + kRatioTaskTexts), kMenuItemText).GetPStr(text);
    InstallMenuItem(kPlugInMenu, -1, text, gRB);
}

void CRatioing::UpdateMenus()
{
    // Cleared first, so the command stays as it was if the call fills nothing in; this method
    // enables it and never disables it.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    if (info.words[0])
        EnableCommand(gRB);
}

void CRatioing::DoCommand(long command)
{
    // gRB is 16-bit, so it is widened with its sign before the comparison with the long command.
    if (command != long(SInt16(gRB))) {
        CModule::DoCommand(command);
        return;
    }
    RunRatioDialog();
}

void CRatioing::RunRatioDialog()
{
    CPlugLoader own(this);
    // Lives on the stack for exactly one modal run.
    CRatioDlgDirector dialog(short(gRB + kRatioDialogOffset), gApplication);
    dialog.IRatioDlgDirector();
    dialog.DoModalDialog(kCancelCommand);
}

void CRatioing::RegisterDialogTask()
{
    CPlugLoader own(this);
    const CBetterString name(gRB, kDialogTaskName);
    CBetterString moduleName;
    moduleName.LoadString(gRB);
    CBetterString group;
    try {
        group = CBetterString(kHostTaskGroups, kDialogTaskGroup);
    } catch (const CException&) {
        // A host without its task groups leaves the group unnamed.
    }
    // The task carries gRB as its command, the number DoCommand tests, so automation opens the
    // same dialog as the menu.
    MAutomatorTask::RegisterTask(new MDoCommandAutoTask(name, kDialogTaskID, kDialogTaskIcon, moduleName,
        kRatioSignature, kDialogTaskKind, group, UInt32(gRB), 0));
}

short CRatioing::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterDialogTask();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}
