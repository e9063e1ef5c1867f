/*
 * Drives the set-up dialog without keeping an image of its own: each change of layer or colour
 * table has gChannelSplitter split the previewed layer again, and the panes show what the module
 * then holds. Construction finds the views, subscribes to the three pop-ups, fills their menus and
 * ends in RefreshDialog. After that ProviderChanged turns pop-up choices into a new previewed
 * layer or table, while DoCommand handles the arrow steps and the final split. The module and its
 * layer manager must be set before the dialog is built.
 */
#include "CChannelSplitterSetupDlg.h"

#include "CChannelSplitter.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CProgress.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CControl.h"
#include "views/CEditText.h"
#include "views/CWindow.h"

namespace {

constexpr short kProgressFlags = 1;
constexpr short kProgressDelay = 180;
constexpr short kLeftDefault = 2, kRightDefault = 3, kSplitTitle = 4, kListTitle = 6, kListMessage = 7;
// Fixed items of the colour-table menus.
constexpr short kOwnTableItem = 1, kGreyItem = 3, kSystemItem = 4, kCustomItem = 6, kFirstPaletteItem = 7;
// Each number serves twice: as the id asked of GetCTable and as the ctSeed by which RefreshDialog
// recognises a standard table.
constexpr short kGreyTableID = 40, kSystemTableID = 8;

template <typename Item> Item* ItemOf(CQuorvexDLOGDirector& dialog, short id, const char* name)
{
    auto* item = dynamic_cast<Item*>(dialog.FindViewByID(id));
    if (!item)
        quorvex_assertion_failed(name, "Modules/channel-splitter/Sources/CChannelSplitterSetupDlg", id);
    return item;
}

CBetterString Text(short index)
{
    CPlugLoader own(gChannelSplitter);
    return CBetterString(short(gRB + kSplitterTexts), index);
}

// HandToHand replaces the handle in the local variable with that of the duplicate, so the original
// stays with its owner and the caller gets a table of its own to dispose of. Null gives null.
CTabHandle CopyOf(CTabHandle table)
{
    if (!table)
        return nullptr;
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    return reinterpret_cast<CTabHandle>(copy);
}

} // namespace

CChannelSplitterSetupDlg::CChannelSplitterSetupDlg(short dialogID, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gChannelSplitter ? gChannelSplitter->GetPlugIn() : nullptr,
          gChannelSplitter ? gChannelSplitter->GetClassRegistry() : nullptr)
{
    // SetupDialog is virtual, but from a constructor this class's own version runs, not a
    // subclass's override. A null gChannelSplitter passes the initialisers as null arguments and
    // is refused in there.
    SetupDialog();
}

CChannelSplitterSetupDlg::~CChannelSplitterSetupDlg() = default;

void CChannelSplitterSetupDlg::SetupDialog()
{
    if (!gChannelSplitter || !gChannelSplitter->GetLayerManager())
        Failure(memFullErr, 0);
    wholePreview = ItemOf<CGWorldPreviewPane>(*this, kWholePreviewItem, "wholePreviewPane");
    leftPreview = ItemOf<CGWorldPreviewPane>(*this, kLeftPreviewItem, "leftPreviewPane");
    rightPreview = ItemOf<CGWorldPreviewPane>(*this, kRightPreviewItem, "rightPreviewPane");
    layerPopup = ItemOf<CBetterPopupPane>(*this, kLayerPopupItem, "previewPopupSelection");
    arrow = ItemOf<CNeoArrowButton>(*this, kArrowItem, "previewArrowSelection");
    leftTables = ItemOf<CBetterPopupPane>(*this, kLeftTableItem, "leftLUT");
    rightTables = ItemOf<CBetterPopupPane>(*this, kRightTableItem, "rightLUT");
    leftField = ItemOf<CEditText>(*this, kLeftSuffixItem, "leftSuffix");
    rightField = ItemOf<CEditText>(*this, kRightSuffixItem, "rightSuffix");
    LongRect frame;
    layerPopup->GetFrame(&frame);
    layerPopup->FrameToEnclR(&frame);
    arrow->Place(short(frame.right + 6), short(frame.top), true);
    for (CCollaborator* provider : { static_cast<CCollaborator*>(layerPopup), static_cast<CCollaborator*>(leftTables),
             static_cast<CCollaborator*>(rightTables) })
        DependUpon(provider);
    // The layer list has to be filled before RefreshDialog, which splits the previewedLayer chosen
    // here.
    SetupLayerPopup();
    SetupColourTableMenus();
    auto* previewedOnly = dynamic_cast<CControl*>(FindViewByID(kPreviewedOnlyItem));
    auto* selected = dynamic_cast<CControl*>(FindViewByID(kSelectedLayersItem));
    if (gChannelSplitter->AreThereValidSelections()) {
        if (previewedOnly)
            previewedOnly->SetValue(0);
        if (selected) {
            selected->Enable();
            selected->SetValue(1);
        }
    } else if (selected) {
        selected->Disable();
    }
    RefreshDialog();
}

// Keeps layers in step with the menu: item n stands for layers[n - 1]. Video layers are left out
// of both, so the numbering has no gaps; with layers A, video, B, item 2 is B at layers[1].
void CChannelSplitterSetupDlg::SetupLayerPopup()
{
    layers.clear();
    layerPopup->RemoveAllItems();
    CLayerManager* manager = gChannelSplitter->GetLayerManager();
    CProgress progress(100, Text(kListTitle), kProgressFlags, kProgressDelay);
    progress.SetMessage(Text(kListMessage));
    const long total = std::max(1L, manager->CountLayers());
    // Stays 1 if the manager's top layer is a video layer, as the loop skips that one before
    // comparing.
    short topItem = 1;
    for (CLayer* layer = manager->GetLayerBelow(nullptr); layer; layer = manager->GetLayerBelow(layer)) {
        if (layer->GetLayerType() == kVideoLayer)
            continue;
        Str255 name;
        layer->GetLayerName(name);
        layerPopup->AppendMenuItem(name);
        layers.push_back(layer);
        if (layer == manager->GetTopLayer())
            topItem = short(layers.size());
        // The total includes the skipped video layers: with 4 layers, the last of them video, the
        // final update is 75 and Complete makes up the rest. A false return is treated as the
        // user's cancel.
        if (!progress.Update(100 * long(layers.size()) / total))
            Failure(userCanceledErr, 0);
    }
    layerPopup->UpdateMaxValue();
    previewedLayer = layers.empty() ? nullptr : layers[size_t(topItem - 1)];
    if (!layers.empty())
        layerPopup->SetSelectedItem(topItem, false);
    progress.Complete();
}

void CChannelSplitterSetupDlg::SetupColourTableMenus()
{
    for (CBetterPopupPane* popup : { leftTables, rightTables }) {
        if (MenuRef menu = popup->GetMacMenu())
            palettes.MakePEMenu(menu);
        popup->UpdateMaxValue();
    }
}

// Without a previewed layer sourceImage stays null, and RefreshDialog then disables the table
// pop-ups. The halves belong to the module, so their pointers are fetched again after each split.
void CChannelSplitterSetupDlg::UpdatePreviews()
{
    if (!previewedLayer)
        return;
    gChannelSplitter->SplitLayer(previewedLayer);
    sourceImage = gChannelSplitter->GetSourceGWorld();
    wholePreview->SetGWorld(sourceImage);
    leftPreview->SetGWorld(gChannelSplitter->GetLeftGWorld());
    rightPreview->SetGWorld(gChannelSplitter->GetRightGWorld());
}

void CChannelSplitterSetupDlg::RefreshDialog()
{
    UpdatePreviews();
    if (sourceImage && gChannelSplitter->CanChangeColourTable(sourceImage)) {
        leftTables->Enable();
        rightTables->Enable();
        CTabHandle own = sourceImage->GetColours();
        const long seed = own ? (**own).ctSeed : 0;
        // The custom item is disabled when the source's seed is 8 or 40. Otherwise palettes gets a
        // copy of the table, so it never holds the image's own handle.
        const bool standard = seed == kSystemTableID || seed == kGreyTableID;
        leftTables->SetItemState(kCustomItem, !standard);
        rightTables->SetItemState(kCustomItem, !standard);
        if (!standard && own)
            palettes.SetCustomCTable(CopyOf(own));
    } else {
        leftTables->Disable();
        rightTables->Disable();
    }
    UpdateSuffixes();
}

// Obtains a table that this method owns, passes it to the module for the side, disposes of it and
// refreshes, which splits the previewed layer afresh. Items 2 and 5 match no branch, leave the
// table null and change nothing.
void CChannelSplitterSetupDlg::SetColourTable(short item, long side)
{
    CTabHandle table = nullptr;
    if (item == kOwnTableItem)
        table = sourceImage ? CopyOf(sourceImage->GetColours()) : nullptr;
    else if (item == kGreyItem)
        table = GetCTable(kGreyTableID);
    else if (item == kSystemItem)
        table = GetCTable(kSystemTableID);
    else if (item == kCustomItem)
        table = CopyOf(palettes.GetCustomCTable());
    else if (item >= kFirstPaletteItem) {
        FSSpec file;
        short seed = 0;
        // Palette items start at 7, while GetPEFile counts on from the handler's base items: item
        // 7 asks for the base count + 1, item 9 for the base count + 3.
        palettes.GetPEFile(&file, short(item - kFirstPaletteItem + palettes.GetBaseItemCount() + 1), &seed);
        table = CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    if (!table)
        return;
    gChannelSplitter->SetColourTable(table, side);
    DisposeHandle(reinterpret_cast<Handle>(table));
    RefreshDialog();
}

CBetterString CChannelSplitterSetupDlg::SuffixOf(CEditText* field, long defaultIndex) const
{
    Handle text = field->GetTextHandle();
    const Size length = text ? GetHandleSize(text) : 0;
    if (length > 0)
        return CBetterString(std::string(*text, size_t(length)).c_str());
    return gChannelSplitter->GetDefaultSuffix(defaultIndex);
}

void CChannelSplitterSetupDlg::GetSuffixes()
{
    leftSuffix = SuffixOf(leftField, kLeftDefault);
    rightSuffix = SuffixOf(rightField, kRightDefault);
}

void CChannelSplitterSetupDlg::DisplaySuffixes()
{
    Str255 text;
    leftSuffix.GetPStr(text);
    leftField->SetTextString(text);
    rightSuffix.GetPStr(text);
    rightField->SetTextString(text);
}

// Reading and then writing back puts the default suffix into an emptied field. RefreshDialog calls
// this too, so such a field fills again at the next choice of a layer or table.
void CChannelSplitterSetupDlg::UpdateSuffixes()
{
    GetSuffixes();
    DisplaySuffixes();
}

void CChannelSplitterSetupDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const long kPopupChosen = 'POP0';
    if (reason == kPopupChosen && provider == layerPopup) {
        const short item = layerPopup->GetSelectedItem();
        if (item >= 1 && size_t(item) <= layers.size()) {
            previewedLayer = layers[size_t(item - 1)];
            RefreshDialog();
        }
        return;
    }
    if (reason == kPopupChosen && (provider == leftTables || provider == rightTables)) {
        auto* popup = static_cast<CBetterPopupPane*>(provider);
        SetColourTable(popup->GetSelectedItem(), provider == leftTables ? kLeftLayer : kRightLayer);
        return;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CChannelSplitterSetupDlg::DoCommand(long command)
{
    // The suffixes and the previewed-only setting are read before EndDialog, and the suffixes
    // reach the module before the split that uses them. After EndDialog only the module is called.
    if (command == kSplitCommand) {
        if (CWindow* window = GetWindow())
            window->Hide();
        UpdateSuffixes();
        gChannelSplitter->SetSuffixes(leftSuffix, rightSuffix);
        CProgress progress(100, Text(kSplitTitle), kProgressFlags, kProgressDelay);
        auto* previewedOnly = dynamic_cast<CControl*>(FindViewByID(kPreviewedOnlyItem));
        if (previewedOnly && previewedOnly->GetValue())
            gChannelSplitter->SplitPreviewLayer(previewedLayer, &progress, true);
        else
            gChannelSplitter->SplitSelectedLayers(&progress, true);
        EndDialog(kSplitCommand, false);
        gChannelSplitter->SelectNewDocument();
        return;
    }
    if (command == gRB + kPreviousLayerCommand || command == gRB + kNextLayerCommand) {
        const short step = command == gRB + kPreviousLayerCommand ? -1 : 1;
        // previewedLayer is not touched here; it follows in ProviderChanged when the pop-up
        // reports a choice. At item 1 a step back gives 0, which is dropped, so the arrows do not
        // wrap round.
        const short item = short(layerPopup->GetSelectedItem() + step);
        if (item >= 1 && item <= layerPopup->GetItemCount())
            layerPopup->SetSelectedItem(item, true);
        return;
    }
    CQuorvexDLOGDirector::DoCommand(command);
}
