/*
 * Hooks one deconvolution command into the host, enables it for a suitable front document and runs
 * its dialog modally. ModuleStartUp makes the module, whose constructor publishes gDeconvolution,
 * fills the class registry and sets gRB; the menu, the automation task and the dialog form their
 * numbers from gRB and so must come after it. The menu item and the task carry the same command,
 * gRB plus 1, which DoCommand turns into a dialog on the host's current image document.
 * CanDeconvolve only decides whether the menu item is enabled; the dialog picks its layers itself.
 */
#include "CIterativeDeconvolution.h"

#include "CIterativeDeconvolutionDlg.h"
#include "VolumeRestoreGlobals.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CExpansion.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CMicroPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CProgressBarPane.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CImageWindow.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInEntry.h"
#include "shared/entry/ResultDocument.h"

CIterativeDeconvolution* gDeconvolution = nullptr;

namespace {

// The host's process menu; a host without it takes the command in its Image menu.
constexpr short kProcessMenu = 400;
constexpr short kHostTaskGroups = 9502;
constexpr short kDialogTaskGroup = 4;
constexpr UInt32 kDialogTaskID = 2;
constexpr UInt32 kDialogTaskIcon = 9621;
constexpr OSType kModuleSignature = 'vrST';
constexpr OSType kDialogTaskKind = 'DLOG';
constexpr short kMenuItemText = 1;
constexpr short kTaskNameText = 2;
constexpr long kModalDefaultCommand = 100;

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CIterativeDeconvolution(plugIn);
}

CIterativeDeconvolution::CIterativeDeconvolution(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gDeconvolution = this;
    registry = std::make_unique<CClassRegistry>();
    ForceReferences();
    gRB = GetResBase();
}

CIterativeDeconvolution::~CIterativeDeconvolution()
{
    registry.reset();
    // Cleared only when it still names this object, so a module made later keeps its own entry.
    if (gDeconvolution == this)
        gDeconvolution = nullptr;
}

void CIterativeDeconvolution::ForceReferences()
{
    // Each name is the key of its factory and must spell the class exactly. The dialog casts its
    // items to several of these classes, and an item built as another class would come back as
    // null.
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[]
        = { { "CValidatedText", _TCLNewCValidatedText }, { "CNeoArrowButton", _TCLNewCNeoArrowButton },
              { "CBetterPopupPane", _TCLNewCBetterPopupPane }, { "CFixedWidthPopupPane", _TCLNewCFixedWidthPopupPane },
              { "CProgressBarPane", _TCLNewCProgressBarPane }, { "CKRVLayerScalePane", _TCLNewCKRVLayerScalePane },
              { "CMicroPopupPane", _TCLNewCMicroPopupPane }, { "CGWorldPreviewPane", _TCLNewCGWorldPreviewPane },
              { "CSettingSaverUI", _TCLNewCSettingSaverUI }, { "CExpansion", _TCLNewCExpansion } };
    for (const auto& [name, factory] : classes)
        registry->RegisterClass(CBetterString(name), factory);
}

void CIterativeDeconvolution::MakeMenus()
{
    CPlugLoader own(this);
    // The host puts its menu in the bar with the first item a plug-in installs.
    const short menu = kProcessMenu;
    Str255 separator = { 1, '-' };
    InstallMenuItem(menu, -1, separator, 0);
    Str255 text;
    GetIndString(text, gRB + kDeconvolutionMenuTexts, kMenuItemText);
    // GetIndString leaves an empty string when the list or the entry is missing. A missing entry
    // in a list that was found sets no resource error, hence resNotFound for that case.
    if (text[0] == 0)
        Failure(ResError() != noErr ? long(ResError()) : long(resNotFound), 0);
    InstallMenuItem(menu, -1, text, gRB + kDeconvolutionCommand);
}

bool CIterativeDeconvolution::CanDeconvolve(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    // At least three selected image layers are needed. Only the top one is tested for depth; the
    // dialog later drops layers of another type or size, so of five counted here it may take just
    // three.
    if (!manager || manager->CountLayers(kSelectedImageLayers) <= 2)
        return false;
    CLayer* top = manager->GetLayerBelow(nullptr, kSelectedImageLayers);
    return top && (top->IsDeepGreyscaleLayer() || top->GetLayerDepth() == 8);
}

void CIterativeDeconvolution::UpdateMenus()
{
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // Without a front window the first cast gives null and front is not used; CanDeconvolve
    // accepts a null document.
    if (dynamic_cast<CImageWindow*>(front) && CanDeconvolve(dynamic_cast<CBenchMainDocument*>(front->GetSupervisor())))
        EnableCommand(gRB + kDeconvolutionCommand);
    CModule::UpdateMenus();
}

void CIterativeDeconvolution::DoCommand(long command)
{
    // Only the low 16 bits name the command. With gRB at 1000, 0x000503E9 keeps 0x03E9, which is
    // 1001, and gives 1.
    if (SInt16(command & 0xFFFF) - gRB == kDeconvolutionCommand) {
        DoDeconvolution();
        return;
    }
    CModule::DoCommand(command);
}

void CIterativeDeconvolution::DoDeconvolution()
{
    // Cleared first, so that a call that fills nothing in leaves words[0] null and the command
    // ends quietly.
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* document = reinterpret_cast<CBenchMainDocument*>(info.words[0]);
    if (!document)
        return;
    // Made before the dialog and so destroyed after it: the dialog's destructor still writes the
    // preferences.
    CPlugLoader own(this);
    CIterativeDeconvolutionDlg dialog(gRB + kDeconvolutionMenuTexts, gApplication, document);
    dialog.DoModalDialog(kModalDefaultCommand);
}

CBenchMainDocument* CIterativeDeconvolution::CloneDocument(CBenchMainDocument* source)
{
    return NewResultDocumentLike(source);
}

void CIterativeDeconvolution::RegisterAutomatorTasks()
{
    CPlugLoader own(this);
    const CBetterString name(short(gRB + kDeconvolutionTaskTexts), kTaskNameText);
    CBetterString moduleName;
    moduleName.LoadString(gRB);
    CBetterString group;
    try {
        group = CBetterString(kHostTaskGroups, kDialogTaskGroup);
    } catch (const CException&) {
        // A host without its task groups leaves the group unnamed.
    }
    MAutomatorTask::RegisterTask(new MDoCommandAutoTask(name, kDialogTaskID, kDialogTaskIcon, moduleName,
        kModuleSignature, kDialogTaskKind, group, UInt32(gRB + kDeconvolutionCommand), UInt32(gRB)));
}

short CIterativeDeconvolution::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterAutomatorTasks();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}
