/*
 * Puts the density slicing command in a menu, opens its modal dialog on the front image document's
 * current layer, and offers the same command as an automation task. ModuleStartUp creates the
 * module, whose constructor registers the pane classes and stores the resource base in gRB;
 * command numbers, text lists and error codes are offsets from it. CanSlice guards both the
 * enabling and the running of the command. Commands and messages not handled here go on to the
 * base classes.
 */
#include "CDensitySlice.h"

#include "CDSPreview.h"
#include "CDensitySliceDlg.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/entry/TaskTexts.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CColourScalePane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "documents/CLayerPopupPane.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

CDensitySlice* gDensitySlice = nullptr;
short gRB = 0;

namespace {

constexpr short kProcessMenu = 400;
constexpr short kMenuItemText = 1;
constexpr short kTaskNameText = 3;
constexpr UInt32 kDialogTaskID = 3;
constexpr long kModalDefaultCommand = 100;
constexpr OSType kModuleSignature = 'DNSL';
// Layers the dialog does not slice: binary, overlay and information layers.
constexpr short kUnslicedLayerTypes[] = { 2, 14, 15 };

// The image document of the front window, when the front window is an image window.
CBenchMainDocument* FrontDocument()
{
    // Casting a null pointer gives null, so having no desktop, no window or another kind of window
    // all end in the same null result.
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (!dynamic_cast<CImageWindow*>(front))
        return nullptr;
    return dynamic_cast<CBenchMainDocument*>(front->GetSupervisor());
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDensitySlice(plugIn);
}

CDensitySlice::CDensitySlice(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gDensitySlice = this;
    registry = std::make_unique<CClassRegistry>();
    ForceReferences();
    gRB = GetResBase();
}

CDensitySlice::~CDensitySlice()
{
    registry.reset();
    // The global is cleared only if it still points here, so a module created later keeps its own
    // entry.
    if (gDensitySlice == this)
        gDensitySlice = nullptr;
}

void CDensitySlice::ForceReferences()
{
    // The registry pairs each name with its factory, so a name must match its class exactly.
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CValidatedText", _TCLNewCValidatedText },
        { "CBetterPopupPane", _TCLNewCBetterPopupPane }, { "CLayerPopupPane", _TCLNewCLayerPopupPane },
        { "CColourPickerPane", _TCLNewCColourPickerPane }, { "CColourScalePane", _TCLNewCColourScalePane },
        { "CRangeSliderPane", _TCLNewCRangeSliderPane }, { "CDSPreview", _TCLNewCDSPreview } };
    for (const auto& [name, factory] : classes)
        registry->RegisterClass(CBetterString(name), factory);
    _TCLForceReferenceCDSPreview();
}

void CDensitySlice::MakeMenus()
{
    CPlugLoader own(this);
    Str255 separator = { 1, '-' };
    InstallMenuItem(kProcessMenu, -1, separator, 0);
    Str255 text;
    GetIndString(text, short(gRB + kSliceMenuTexts), kMenuItemText);
    if (ResError() != noErr)
        Failure(ResError(), 0);
    InstallMenuItem(kProcessMenu, -1, text, gRB + kSliceCommand);
}

bool CDensitySlice::CanSlice(const CBenchMainDocument* document)
{
    // No document and no current layer both count as nothing to slice, so callers may pass null.
    const CLayer* layer = document ? document->GetCurrentLayer() : nullptr;
    if (!layer)
        return false;
    for (short type : kUnslicedLayerTypes)
        if (layer->GetLayerType() == type)
            return false;
    return true;
}

void CDensitySlice::UpdateMenus()
{
    if (CanSlice(FrontDocument()))
        EnableCommand(gRB + kSliceCommand);
    CModule::UpdateMenus();
}

void CDensitySlice::DoCommand(long command)
{
    // The difference is cut to 16 bits before the comparison: with a base of 5000, command 5001
    // gives 1, the slice command.
    if (SInt16(command - gRB) == kSliceCommand) {
        DoDensitySlice();
        return;
    }
    CModule::DoCommand(command);
}

void CDensitySlice::DoDensitySlice()
{
    CBenchMainDocument* document = FrontDocument();
    // Checked again because a command can arrive without a menu update just before it; it then
    // does nothing.
    if (!CanSlice(document))
        return;
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    CPlugLoader own(this);
    CDensitySliceDlg dialog(short(gRB + kSliceMenuTexts), gApplication, document);
    dialog.DoModalDialog(kModalDefaultCommand);
}

void CDensitySlice::RegisterAutomatorTasks()
{
    CBetterString name;
    {
        CPlugLoader own(this);
        name = CBetterString(short(gRB + kSliceTaskTexts), kTaskNameText);
    }
    // kErrNoLayerToSlice is 0, so the failure code passed here equals the resource base itself.
    RegisterDialogCommandTask(
        this, name, kDialogTaskID, kModuleSignature, gRB + kSliceCommand, gRB + kErrNoLayerToSlice);
}

short CDensitySlice::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTasks) {
        RegisterAutomatorTasks();
        // Registration is answered here and the message is not passed on to the base class.
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}
