/*
 * Edits a colour table in a modal dialog and applies it to one layer or to all that qualify. The
 * palette pane holds the working table; commands change that table in place, and
 * RefreshAfterCommand then carries it to the preview image, the colour bar, the buttons and the
 * text. Layers stay untouched until OK, when ProcessLayers writes the table into them. A selection
 * change in the pane arrives through ProviderChanged and updates everything but the preview.
 */
#include "documents/CEditPaletteDialog.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CDialogColourBar.h"
#include "documents/CPalEditPane.h"
#include "documents/CPalEditTableDragger.h"
#include "documents/CWavelengthDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/ColourConversions.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CColourTable.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr short kColourBarBorderStyle = 15;
constexpr long kPaletteSaveSize = 256;
constexpr long kBrightenStep = 4;
constexpr short kLogLevel = 512;
constexpr long kLayersModified = 'LaXX';
constexpr unsigned char kDegreeSign = 0xA1;
constexpr short kAlertCancelAnswer = 2;

struct ItemCommand {
    short item;
    long command;
};

constexpr ItemCommand kItemCommands[]
    = { { kPalEditItem, kCmdPalEditEntry }, { kPalBlendItem, kCmdPalBlend }, { kPalBrightenItem, kCmdPalBrighten },
          { kPalDarkenItem, kCmdPalDarken }, { kPalInvertItem, kCmdPalInvert }, { kPalReverseItem, kCmdPalReverse },
          { kPalWavelengthItem, kCmdPalWavelength }, { kPalLoadItem, kCmdPalLoad }, { kPalSaveItem, kCmdPalSave } };

// The least number of selected entries each button needs, and the most (0: no limit).
struct ButtonRule {
    short item;
    long least;
    long most;
};

// Two selected entries, for example, enable brighten, darken, invert, reverse and wavelength, but
// not edit, which takes exactly one, nor blend, which needs three.
constexpr ButtonRule kButtonRules[] = { { kPalEditItem, 1, 1 }, { kPalBlendItem, 3, 0 }, { kPalBrightenItem, 1, 0 },
    { kPalDarkenItem, 1, 0 }, { kPalInvertItem, 1, 0 }, { kPalReverseItem, 2, 0 }, { kPalWavelengthItem, 2, 0 } };

Rect ItemBox(DialogRef dialog, short item)
{
    Rect box {};
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

CBetterString Number(long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return CBetterString(text);
}

CBetterString WithSuffix(long value, unsigned char suffix)
{
    CBetterString text = Number(value);
    text += char(suffix);
    return text;
}

// Fetches the text from the message list and puts the layer's name in place of %1.
CBetterString LayerMessage(short index, CLayer* layer)
{
    CBetterString message(kPalMessagesList, index);
    CBetterString name;
    layer->GetLayerName(name);
    message.Replace(CBetterString("%1"), name);
    return message;
}

} // namespace

CEditPaletteDialog::CEditPaletteDialog(CBenchMainDocument* document, short dialogID)
    : CToolboxDialogDirector(dialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , preview(nullptr)
    , layerManager(document ? document->GetLayerManager() : nullptr)
    , palettePane(nullptr)
    , colourBar(nullptr)
{
    // A constructor that throws never gets its destructor run, so the parts made so far are
    // deleted here; those not yet made are still null.
    try {
        SetUpItems();
    } catch (...) {
        delete palettePane;
        delete colourBar;
        delete preview;
        throw;
    }
}

CEditPaletteDialog::~CEditPaletteDialog()
{
    // The dependency must end while the pane still exists, so this comes before the deletes.
    if (palettePane)
        CancelDependency(palettePane);
    delete palettePane;
    delete colourBar;
    delete preview;
}

void CEditPaletteDialog::SetUpItems()
{
    CLayer* top = layerManager ? layerManager->GetTopLayer() : nullptr;
    if (!top)
        Failure(kErrNoLayer, 0);
    palettePane = new CPalEditPane(GetDialogPort(itsDialog), ItemBox(itsDialog, kPalTableItem));
    {
        // The layer is locked only while its image is cloned. The clone lets the preview change
        // colours without touching the layer.
        CLayerLocker locker(top, false);
        preview = top->GetImage()->Clone(nullptr);
    }
    // Only an indexed or deep grey image has a table to edit.
    if (!preview->GetColours())
        Failure(kErrNoPaletteLayer, 0);
    palettePane->SetColourTable(preview->GetColours());
    // Applying to all layers is preselected as soon as one unlocked palette layer exists; with
    // none, that choice is disabled.
    if (layerManager->CountLayers(kCritPaletteLayersUnlocked) >= 1) {
        SetControlValue(kPalAllLayersItem, 1);
        SetControlValue(kPalSingleLayerItem, 0);
    } else {
        SetControlState(kPalAllLayersItem, false);
    }
    colourBar = new CDialogColourBar(GetDialogPort(itsDialog), ItemBox(itsDialog, kPalColourBarItem));
    colourBar->SetBorderStyle(kColourBarBorderStyle);
    colourBar->SetColourMode(kColourModeTable);
    // The colour bar must exist by now: a selection change reported by the pane leads to
    // UpdateColourBar, which uses it without a null check.
    DependUpon(palettePane);
    // Starts with the whole table selected: 256 entries give the range 0 to 255.
    palettePane->SelectRange(0, palettePane->CountEntries() - 1);
    RefreshAfterCommand();
}

void CEditPaletteDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kTableSelectionChanged && provider == palettePane) {
        UpdateColourBar();
        UpdateControls();
        UpdateText();
        return;
    }
    CToolboxDialogDirector::ProviderChanged(provider, reason, info);
}

void CEditPaletteDialog::Dawdle(SInt32* maxSleep)
{
    // Asks to be called again after one tick at most, so that the selection's outline keeps
    // moving.
    if (maxSleep)
        *maxSleep = 1;
    palettePane->AnimateAnts();
}

void CEditPaletteDialog::DoItemHit(short item)
{
    if (item == kPalTableItem) {
        TrackTable();
        return;
    }
    for (const ItemCommand& entry : kItemCommands) {
        if (entry.item == item) {
            DoCommand(entry.command);
            return;
        }
    }
    // Items without an entry in the table, OK and Cancel among them, are left to the base class.
    CToolboxDialogDirector::DoItemHit(item);
}

void CEditPaletteDialog::TrackTable()
{
    GrafPtr savedPort;
    GetPort(&savedPort);
    // GetMouse reports in the coordinates of the current port, so the dialog's port has to be set
    // for the whole of the tracking; the old one is put back at the end.
    SetPort(GrafPtr(GetDialogPort(itsDialog)));
    Point mouse;
    GetMouse(&mouse);
    std::unique_ptr<CPalEditTableDragger> dragger(palettePane->MakeMouseTask(short(GetCurrentEventKeyModifiers())));
    LongPt start { mouse.v, mouse.h };
    LongPt previous = start;
    dragger->BeginTracking(&start);
    // The dragger expects one BeginTracking, then a KeepTracking for each turn with the button
    // down, then one EndTracking. The point of the last turn serves as both current and previous
    // point at the end.
    while (StillDown()) {
        GetMouse(&mouse);
        LongPt current { mouse.v, mouse.h };
        dragger->KeepTracking(&current, &previous, &start);
        previous = current;
    }
    dragger->EndTracking(&previous, &previous, &start);
    SetPort(savedPort);
}

void CEditPaletteDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand:
        EndDialog(command, true);
        // The window is hidden before the layers are processed, so the work and any alert it
        // raises do not appear behind or beside the dialog.
        HideWindow(GetDialogWindow(itsDialog));
        ProcessLayers();
        break;
    case kCmdPalEditEntry:
    case kCmdPalBlend:
    case kCmdPalBrighten:
    case kCmdPalDarken:
    case kCmdPalInvert:
    case kCmdPalReverse:
        EditSelection(command);
        break;
    case kCmdPalWavelength:
        DoWavelength();
        break;
    case kCmdPalLoad: {
        CColourTable loaded;
        loaded.LoadFromFile();
        // Without a loaded table the pane keeps the one it has.
        if (loaded.GetMacCT())
            palettePane->SetColourTable(loaded.GetMacCT());
        break;
    }
    case kCmdPalSave: {
        CColourTable borrowed;
        borrowed.SetMacCT(palettePane->GetColourTable());
        borrowed.SaveToFile();
        // The table belongs to the pane, so it is detached before the borrowing object goes out of
        // scope. EditSelection and DoWavelength do the same.
        borrowed.SetMacCT(nullptr);
        break;
    }
    default:
        CToolboxDialogDirector::DoCommand(command);
    }
    RefreshAfterCommand();
}

// Works directly on the pane's table through a borrowing CColourTable, so the change is in place
// as soon as the call returns; DoCommand does the redrawing. Both ends of the selection are
// included, and a negative start means that nothing is selected.
void CEditPaletteDialog::EditSelection(long command)
{
    long first = palettePane->GetSelStart();
    long last = palettePane->GetSelEnd();
    if (first < 0)
        return;
    CColourTable table;
    table.SetMacCT(palettePane->GetColourTable());
    switch (command) {
    case kCmdPalEditEntry:
        if (first == last)
            table.EditIndex(first);
        break;
    case kCmdPalBlend:
        table.Blend(first, last);
        break;
    case kCmdPalReverse:
        table.Reverse(first, last);
        break;
    // Invert, brighten and darken treat each entry on its own; the last two differ only in the
    // sign of the step, +4 or -4.
    default:
        for (long index = first; index <= last; ++index) {
            if (command == kCmdPalInvert)
                table.Invert(index);
            else
                table.Offset(index, command == kCmdPalBrighten ? kBrightenStep : -kBrightenStep);
        }
    }
    table.SetMacCT(nullptr);
}

void CEditPaletteDialog::DoWavelength()
{
    long first = palettePane->GetSelStart();
    if (first < 0)
        return;
    CWavelengthDialog dialog(gApplication, kWavelengthDialogID);
    // Any answer but OK leaves the table as it was.
    if (dialog.DoModalDialog(kOKCommand) != kOKCommand)
        return;
    CColourTable table;
    table.SetMacCT(palettePane->GetColourTable());
    table.Wavelength(first, palettePane->GetSelEnd(), dialog.GetWavelength());
    table.SetMacCT(nullptr);
}

void CEditPaletteDialog::RefreshAfterCommand()
{
    // The preview gets its colours first, since the subview redrawn next shows them.
    if (preview && palettePane->GetColourTable())
        preview->SetColours(palettePane->GetColourTable(), false);
    RedrawSubview(kPalPreviewItem);
    UpdateColourBar();
    UpdateControls();
    UpdateText();
    palettePane->Draw();
}

void CEditPaletteDialog::UpdateControls()
{
    long selected = palettePane->CountSelected();
    for (const ButtonRule& rule : kButtonRules)
        SetControlState(rule.item, selected >= rule.least && (rule.most == 0 || selected <= rule.most));
    // Saving is offered only for a table of exactly 256 entries.
    SetControlState(kPalSaveItem, palettePane->CountEntries() == kPaletteSaveSize);
}

void CEditPaletteDialog::UpdateText()
{
    static const short kValueItems[] = { kPalRedTextItem, kPalGreenTextItem, kPalBlueTextItem, kPalHueTextItem,
        kPalSaturationTextItem, kPalValueTextItem };
    long first = palettePane->GetSelStart();
    long last = palettePane->GetSelEnd();
    // Colour values make sense for a single entry only; a longer selection or none shows dashes.
    if (first >= 0 && first == last) {
        RGBColor colour = (**palettePane->GetColourTable()).ctTable[first].rgb;
        HSVColor hsv;
        FastRGB2HSV(&colour, &hsv);
        // Components have 16 bits and the high byte is shown: 65535 reads as 255.
        SetTextItemText(kPalRedTextItem, Number(colour.red >> 8));
        SetTextItemText(kPalGreenTextItem, Number(colour.green >> 8));
        SetTextItemText(kPalBlueTextItem, Number(colour.blue >> 8));
        // Scales the range 0 to 65535 to degrees or per cent, rounded down: a hue of 32768 gives
        // 180, a saturation of 16384 gives 25. Converting to long first keeps the product from
        // overflowing, as 65535 * 360 does not fit in 16 bits.
        SetTextItemText(kPalHueTextItem, WithSuffix(long(hsv.hue) * 360 / 65535, kDegreeSign));
        SetTextItemText(kPalSaturationTextItem, WithSuffix(long(hsv.saturation) * 100 / 65535, '%'));
        SetTextItemText(kPalValueTextItem, WithSuffix(long(hsv.value) * 100 / 65535, '%'));
    } else {
        for (short item : kValueItems)
            SetTextItemText(item, CBetterString("-"));
    }
    if (first < 0) {
        SetTextItemText(kPalRangeTextItem, CBetterString("-"));
        return;
    }
    // Entries 12 to 40 read "12 - 40", entry 12 alone just "12".
    CBetterString range = Number(first);
    if (last != first) {
        range += " - ";
        range += Number(last);
    }
    SetTextItemText(kPalRangeTextItem, range);
}

void CEditPaletteDialog::UpdateColourBar()
{
    colourBar->SetColourTable(palettePane->GetColourTable());
    colourBar->SetMarkedRange(palettePane->GetSelStart(), palettePane->GetSelEnd());
}

void CEditPaletteDialog::ProcessLayers()
{
    if (GetControlValue(kPalAllLayersItem))
        ProcessAllLayers();
    else
        ProcessTopLayer();
}

void CEditPaletteDialog::ProcessTopLayer()
{
    CLayer* top = layerManager->GetTopLayer();
    if (!top)
        Failure(kErrNoLayer, 0);
    // The task is made while the layer still has its old colours. If ProcessOneLayer throws, the
    // task is deleted and the document hears nothing; on success ownership passes on through
    // release.
    auto task = std::make_unique<CImageEditTask>(kImageEditNamesList, kPaletteEditTaskName, top);
    ProcessOneLayer(top);
    FinishApply(task.release());
}

void CEditPaletteDialog::ProcessAllLayers()
{
    // Cancelling raises the silent failure, which leaves before any layer has changed.
    if (CautionAlert(kPalApplyAllAlertID, nullptr) == kAlertCancelAnswer)
        Failure(kSilentFailure, 0);
    bool anyFailed = false;
    CLayer* layer = layerManager->GetTopLayer();
    // The walk goes downwards from the top layer; when that one does not qualify, it starts at the
    // next one below that does.
    if (layer && !layerManager->LayerMatches(layer, kCritPaletteLayers))
        layer = layerManager->GetLayerBelow(layer, kCritPaletteLayers);
    for (; layer; layer = layerManager->GetLayerBelow(layer, kCritPaletteLayers)) {
        try {
            ProcessOneLayer(layer);
        } catch (const CException&) {
            AddSessionLogLine(LayerMessage(3, layer), kLogLevel);
            anyFailed = true;
        }
    }
    // No task is passed on here, so unlike the single-layer case the document is given nothing to
    // undo.
    FinishApply(nullptr);
    if (anyFailed)
        ShowAlert(kMessageAlertID, kPalMessagesList, 4);
}

void CEditPaletteDialog::ProcessOneLayer(CLayer* layer)
{
    // Takes deep grey layers and those 8 bits deep; any other fails before it is locked or
    // changed.
    if (!layer->IsDeepGreyscaleLayer() && layer->GetLayerDepth() != 8)
        Failure(kErrNoPaletteLayer, 0);
    CLayerLocker locker(layer, true);
    layer->GetImage()->SetColours(palettePane->GetColourTable(), false);
    // The image type is worked out again after the new colours are in, while the layer is still
    // locked.
    layer->RecalImageType();
}

// Shared end of both paths: observers and the view hear of the change first, then the document
// gets the task, if there is one, and is marked as changed.
void CEditPaletteDialog::FinishApply(CTask* task)
{
    layerManager->NotifyLayersModified(kLayersModified);
    layerManager->RefreshEnclosure();
    if (task)
        itsDocument->Notify(task);
    itsDocument->SetChanged(true);
}
