/*
 * Ties haze removal into the host: it adds the menu item, enables it for a suitable image
 * document, opens the modal dialog on command and registers the same command as an automation
 * task. The constructor has to run before the rest, because it publishes gDeconvolution, fills the
 * class registry that the dialog is given and sets gRB, the base from which command numbers and
 * resource IDs are offset.
 */
#include "CDeconvolution.h"

#include "CDeconvolutionDlg.h"
#include "CKRVPreview.h"
#include "CNewIrisPane.h"
#include "DeconvolutionGlobals.h"
#include "shared/entry/ResultDocument.h"
#include "shared/entry/TaskTexts.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CMicroPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CProgressBarPane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInEntry.h"

CDeconvolution* gDeconvolution = nullptr;

namespace {

constexpr short kProcessMenu = 400;
constexpr short kMenuItemText = 1;
constexpr short kTaskNameText = 3;
constexpr UInt32 kDialogTaskID = 3;
constexpr long kModalDefaultCommand = 100;
constexpr OSType kModuleSignature = 'iKRV';
constexpr short kInfoLayerType = 15;

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDeconvolution(plugIn);
}

CDeconvolution::CDeconvolution(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gDeconvolution = this;
    registry = std::make_unique<CClassRegistry>();
    ForceReferences();
    gRB = GetResBase();
}

CDeconvolution::~CDeconvolution()
{
    registry.reset();
    if (gDeconvolution == this)
        gDeconvolution = nullptr;
}

// Pairs class names with the functions that create them. Naming the factories here also makes the
// linker bring their classes in.
void CDeconvolution::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CValidatedText", _TCLNewCValidatedText },
        { "CNeoArrowButton", _TCLNewCNeoArrowButton }, { "CBetterPopupPane", _TCLNewCBetterPopupPane },
        { "CKRVPreview", _TCLNewCKRVPreview }, { "CProgressBarPane", _TCLNewCProgressBarPane },
        { "CRangeSliderPane", _TCLNewCRangeSliderPane }, { "CNewIrisPane", _TCLNewCNewIrisPane },
        { "CNeoArrowButton", _TCLNewCNeoArrowButton }, { "CKRVLayerScalePane", _TCLNewCKRVLayerScalePane },
        { "CMicroPopupPane", _TCLNewCMicroPopupPane } };
    for (const auto& [name, factory] : classes)
        registry->RegisterClass(CBetterString(name), factory);
}

void CDeconvolution::MakeMenus()
{
    CPlugLoader own(this);
    // A Pascal string: the length byte 1, then the dash that stands for a separator line in a
    // menu.
    Str255 separator = { 1, '-' };
    InstallMenuItem(kProcessMenu, -1, separator, 0);
    Str255 text;
    GetIndString(text, gRB + kHazeMenuTexts, kMenuItemText);
    // GetIndString returns no status, so a text that can't be read shows only through ResError,
    // which is tested before the item is installed.
    if (ResError() != noErr)
        Failure(ResError(), 0);
    InstallMenuItem(kProcessMenu, -1, text, gRB + kHazeRemovalCommand);
}

bool CDeconvolution::CanRemoveHaze(CBenchMainDocument* document)
{
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    CLayer* top = manager ? manager->GetTopLayer() : nullptr;
    return top && top->GetLayerType() != kInfoLayerType && manager->CountLayers(kImageLayer) >= 1;
}

void CDeconvolution::UpdateMenus()
{
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    // A dynamic_cast of a null window gives null, so front is dereferenced only when it is an
    // image window.
    if (dynamic_cast<CImageWindow*>(front) && CanRemoveHaze(dynamic_cast<CBenchMainDocument*>(front->GetSupervisor())))
        EnableCommand(gRB + kHazeRemovalCommand);
    CModule::UpdateMenus();
}

void CDeconvolution::DoCommand(long command)
{
    // The low 16 bits less the base give the plug-in's own number: with a base of 5000, command
    // 5001 gives 1.
    if (SInt16(command & 0xFFFF) - gRB == kHazeRemovalCommand) {
        DoDeconvolution();
        return;
    }
    CModule::DoCommand(command);
}

void CDeconvolution::DoDeconvolution()
{
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    auto* document = reinterpret_cast<CBenchMainDocument*>(info.words[0]);
    if (!document)
        return;
    // Declared before the dialog, so it is destroyed after it and still covers the dialog's
    // destructor, which saves the settings.
    CPlugLoader own(this);
    CDeconvolutionDlg dialog(gRB + kHazeMenuTexts, gApplication, document);
    dialog.DoModalDialog(kModalDefaultCommand);
}

CBenchMainDocument* CDeconvolution::CloneDocument(CBenchMainDocument* source)
{
    return NewResultDocumentLike(source);
}

void CDeconvolution::RegisterAutomatorTasks()
{
    CBetterString name;
    {
        // The loader covers only the reading of the name and is gone before the task is
        // registered.
        CPlugLoader own(this);
        name = CBetterString(short(gRB + kHazeTaskTexts), kTaskNameText);
    }
    RegisterDialogCommandTask(this, name, kDialogTaskID, kModuleSignature, gRB + kHazeRemovalCommand, gRB);
}

short CDeconvolution::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterAutomatorTasks();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}
