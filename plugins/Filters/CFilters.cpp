/*
 * Connects the filter dialogs to the host. ModuleStartUp creates the module, whose constructor
 * registers the view classes and fetches the resource base gRB. Menu, command and dialog numbers
 * are that base plus a fixed offset, so none of them is valid before the constructor has run.
 * UpdateMenus enables the commands according to the front document's top layer, and DoCommand
 * opens the matching modal dialog on that document.
 */
#include "CFilters.h"

#include "CBetterSettingSaverUI.h"
#include "CItalicsListBox.h"
#include "CKernelFilterTable.h"
#include "CKernelFiltersDlg.h"
#include "CMedianFiltersDlg.h"
#include "CROIPreviewPane.h"
#include "FiltersResources.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CExpansion.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CProgressBarPane.h"
#include "controls/CStaticText.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewViewSwitcher.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CApplication.h"
#include "views/CPane.h"

#include "shared/entry/PlugInEntry.h"

// Set by the constructor and null again once the module it points to is destroyed.
CFilters* gFilters = nullptr;

namespace {

// The host's menu of image-processing plug-ins (Process).
constexpr short kProcessMenu = 400;
constexpr long kDefaultItem = 100;

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CFilters(plugIn);
}

CFilters::CFilters(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gFilters = this;
    ForceReferences();
    gRB = GetResBase();
}

CFilters::~CFilters()
{
    // The test keeps an older module from clearing the pointer after a newer one has taken it
    // over.
    if (gFilters == this)
        gFilters = nullptr;
}

// Registers a factory under each class name. Naming the factory functions here also makes the
// linker keep them, even if no other code refers to them. A new view class that is to be created
// by name needs a line in this table.
void CFilters::ForceReferences()
{
    const std::pair<const char*, TCL_CClassInfo::Factory> classes[] = { { "CValidatedText", _TCLNewCValidatedText },
        { "CStaticText", _TCLNewCStaticText }, { "CROIPreviewPane", _TCLNewCROIPreviewPane },
        { "CGWorldPreviewViewSwitcher", _TCLNewCGWorldPreviewViewSwitcher }, { "CExpansion", _TCLNewCExpansion },
        { "CBetterSettingSaverUI", _TCLNewCBetterSettingSaverUI }, { "CProgressBarPane", _TCLNewCProgressBarPane },
        { "CBetterScrollPane", _TCLNewCBetterScrollPane }, { "CKernelFilterTable", _TCLNewCKernelFilterTable },
        { "CNeoArrowButton", _TCLNewCNeoArrowButton }, { "CPane", _TCLNewCPane },
        { "CItalicsListBox", _TCLNewCItalicsListBox } };
    for (const auto& [name, factory] : classes)
        registry.RegisterClass(CBetterString(name), factory);
}

void CFilters::MakeMenus()
{
    CPlugLoader own(this);
    // The text is a Pascal string, a length byte of 1 and then a hyphen, which the Menu Manager
    // draws as a separator line. It is installed first so that it stands above the submenu.
    InstallMenuItem(kProcessMenu, -1, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("\001-")), 0);
    InstallHierMenu(kProcessMenu, -1, short(gRB + kMedianDialogOffset), gRB + kMedianDialogOffset);
}

// The info starts zeroed, so the result is null when the call fills nothing in. Callers have to
// allow for having no document.
CBenchMainDocument* CFilters::FrontDocument()
{
    tImageDocInfo info {};
    GetImageDocInfo(&info);
    return reinterpret_cast<CBenchMainDocument*>(info.words[0]);
}

// The submenu itself is enabled unconditionally, while its two filter commands need a document
// with a top layer of a type other than 14 and 15. Each step of the lookup passes a null on, so a
// missing document or manager just skips them.
void CFilters::UpdateMenus()
{
    EnableCommand(gRB + kMedianDialogOffset);
    CBenchMainDocument* document = FrontDocument();
    CLayerManager* manager = document ? document->GetLayerManager() : nullptr;
    CLayer* layer = manager ? manager->GetTopLayer() : nullptr;
    if (layer && layer->GetLayerType() != 14 && layer->GetLayerType() != 15) {
        EnableCommand(gRB + kKernelCommandOffset);
        EnableCommand(gRB + kMedianCommandOffset);
    }
    CAutoModule::UpdateMenus();
}

// The command numbers depend on gRB, which is known only at run time, so they are compared one by
// one and cannot be switch cases. Any other command goes to the base class.
void CFilters::DoCommand(long command)
{
    if (command == gRB + kKernelCommandOffset)
        DoKernelDlg();
    else if (command == gRB + kMedianCommandOffset)
        DoMedianDlg();
    else
        CAutoModule::DoCommand(command);
}

// The dialog lives on the stack and is destroyed before own, which was declared first. Keep that
// order, so that own spans the dialog's whole life. DoMedianDlg follows the same pattern.
void CFilters::DoKernelDlg()
{
    CPlugLoader own(this);
    CKernelFiltersDlg dialog(short(gRB + kKernelDialogOffset), gApplication, FrontDocument());
    dialog.DoChangeableModalDialog(kDefaultItem, true);
}

void CFilters::DoMedianDlg()
{
    CPlugLoader own(this);
    // The number gRB + kMedianDialogOffset also identifies the submenu in MakeMenus and the
    // command that UpdateMenus enables for it, so changing the offset affects all three.
    CMedianFiltersDlg dialog(short(gRB + kMedianDialogOffset), gApplication, FrontDocument());
    dialog.DoChangeableModalDialog(kDefaultItem, true);
}
