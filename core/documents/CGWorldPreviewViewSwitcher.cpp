/*
 * Keeps a pop-up menu and the display mode of a preview pane in step. A menu choice goes through
 * NewMenuSelection to the pane's SetMode; the pane's broadcast comes back through ProviderChanged,
 * which selects the item for the mode the pane now has. SetPreviewPane must be called for that
 * return path to work.
 */
#include "documents/CGWorldPreviewViewSwitcher.h"

#include "documents/CGWorldPreviewPane.h"
#include "toolbox/base/BigEndian.h"

#include <cstring>

TCL_DEFINE_CLASS_INFO(CGWorldPreviewViewSwitcher)

namespace {

constexpr long kChangeMode = 'GWPm';
constexpr short kTemplateMenuID = 22;
constexpr size_t kTemplateBytes = 28;

// Items of the modes menu by mode; item 3 stands for no mode.
constexpr short kItemOfMode[] = { 1, 2, 4, 5 };

// Returns -1 for an item without a mode, so item 4 gives mode 2 and item 3 leaves the pane
// unchanged.
short ModeOfItem(short item)
{
    for (short mode = 0; mode < short(std::size(kItemOfMode)); ++mode)
        if (kItemOfMode[mode] == item)
            return mode;
    return -1;
}

} // namespace

CGWorldPreviewViewSwitcher::CGWorldPreviewViewSwitcher()
    : previewPane(nullptr)
{
}

CGWorldPreviewViewSwitcher::CGWorldPreviewViewSwitcher(CView* enclosure, CBureaucrat* supervisor, short aWidth,
    short aHeight, short hEncl, short vEncl, CGWorldPreviewPane* pane)
    : CBetterPopupPane(kModesMenu, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl)
    , previewPane(pane)
{
}

void CGWorldPreviewViewSwitcher::CommonInit()
{
    CBetterPopupPane::CommonInit();
    previewPane = nullptr;
}

void CGWorldPreviewViewSwitcher::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    // The menu id is replaced in a local copy because the caller's template is const; the template
    // must hold at least 28 bytes.
    char copy[kTemplateBytes];
    std::memcpy(copy, viewTemplate, sizeof copy);
    toolbox::StoreBE16(copy + kTemplateMenuID, UInt16(kModesMenu));
    CBetterPopupPane::IViewTemp(enclosure, supervisor, copy);
}

void CGWorldPreviewViewSwitcher::SetPreviewPane(CGWorldPreviewPane* pane)
{
    previewPane = pane;
    // Without this dependency the pane's mode broadcasts would not reach ProviderChanged.
    if (pane)
        DependUpon(pane);
    UpdateSelectedItem();
}

void CGWorldPreviewViewSwitcher::UpdateSelectedItem()
{
    if (!previewPane)
        return;
    short mode = previewPane->GetMode();
    if (mode >= 0 && mode < short(std::size(kItemOfMode)))
        SetSelectedItem(kItemOfMode[mode], true);
}

void CGWorldPreviewViewSwitcher::NewMenuSelection(short item)
{
    CBetterPopupPane::NewMenuSelection(item);
    short mode = ModeOfItem(item);
    if (previewPane && mode >= 0)
        previewPane->SetMode(mode);
}

void CGWorldPreviewViewSwitcher::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // Comparing the provider ignores mode changes from a pane that was set earlier and since
    // replaced.
    if (reason == kChangeMode && provider == previewPane)
        UpdateSelectedItem();
}
