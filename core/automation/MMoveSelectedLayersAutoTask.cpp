/*
 * Takes the selected, unlocked layers of the target to another image document. DoTask finds the
 * source, then the destination, prepares a new document if one was made, and lets TakeLayers pass
 * the layers to the virtual MoveLayer, which a derived task can replace. The set-up methods build
 * and restore the dialog for the same parameters. The window chosen from the pop-up is kept apart
 * from them, as a title in the task data, and is turned back into a window by name when the task
 * runs.
 */
#include "automation/MMoveSelectedLayersAutoTask.h"

#include "automation/MAutomatorTaskSetupDialog.h"
#include "controls/CBetterPopupPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CImageDocumentMaker.h"
#include "documents/CImageWindow.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CControl.h"
#include "views/CDesktop.h"

#include <cmath>
#include <cstring>

namespace {

const short kTexts = 177;
enum : short { kNewDocumentText = 2, kChosenWindowText = 3, kNamedWindowText = 4, kFirstWindowText = 5, kBringToFrontText = 6 };
const short kFittingTexts[] = { 8, 9, 10 };
const short kFittingHeading = 7;

const short kDestinationGroup = 1, kFittingGroup = 2;
const short kButtonHeight = 18, kChosenWindowButtonWidth = 100;
const short kWindowPopupWidth = 233, kWindowFieldWidth = 321;

// Parameter ids; a dialog item has the set-up item base plus this id. kScale, kKeepScale and
// kFitInside must stay consecutive, because GetTaskDescription counts through them.
enum : short {
    kToNewDocument = 1,
    kToChosenWindow = 2,
    kChosenWindow = 3,
    kToNamedWindow = 4,
    kWindowTitle = 5,
    kToFirstWindow = 6,
    kScale = 7,
    kKeepScale = 8,
    kFitInside = 9,
    kBringToFront = 10
};

// Whether a radio button or check box is on when the task runs; NaN counts as on.
bool IsOn(const MAutomatorTaskData* data, short id, bool byDefault)
{
    return data->params.GetParamFloat(id, byDefault ? 1.0f : 0.0f) != 0;
}

// The same as the description sees it: on when its text is "1".
bool IsOnInText(const MAutomatorTaskData* data, short id, bool byDefault)
{
    return MBuiltInAutoTask::ParameterText(data, id, CBetterString(byDefault ? "1" : "0")) == "1";
}

CBetterString LowerText(short index)
{
    CBetterString text(kTexts, index);
    text.Lower();
    return text;
}

CBetterString TitleOf(CWindow* window)
{
    Str255 title;
    window->GetTitle(title);
    return CBetterString(title);
}

} // namespace

MMoveSelectedLayersAutoTask::MMoveSelectedLayersAutoTask()
    : MMoveSelectedLayersAutoTask(25, 410)
{
}

MMoveSelectedLayersAutoTask::MMoveSelectedLayersAutoTask(UInt32 taskID, UInt32 iconID)
    : MBuiltInAutoTask(taskID, iconID, 'LAYR', 1)
{
}

void MMoveSelectedLayersAutoTask::MoveLayer(
    CLayer* layer, CLayerManager* source, CLayerManager* destination, CropParam crop) const
{
    source->MoveLayerToDocument(destination, layer, crop);
}

CBetterString MMoveSelectedLayersAutoTask::GetSetupDialogDescriptionText() const
{
    return CBetterString(kTexts, 1);
}

const char* MMoveSelectedLayersAutoTask::GetDescriptionVerb() const
{
    return "Move";
}

CropParam MMoveSelectedLayersAutoTask::GetCropParameter(MAutomatorTaskData* data) const
{
    // The first choice that is on wins. Scaling is the result both when the parameters are missing
    // and when none of the three is on.
    if (IsOn(data, kScale, true))
        return kCropScale;
    if (IsOn(data, kKeepScale, false))
        return kCropCentre;
    if (IsOn(data, kFitInside, false))
        return kCropFit;
    return kCropScale;
}

CWindow* MMoveSelectedLayersAutoTask::NthImageWindow(long index) const
{
    long found = 0;
    for (long n = 1; gDesktop && n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        // Only image windows are counted, from 1, in the desktop's order: with a tool window,
        // image A and image B, index 2 gives B. Index 0 matches nothing, since the count is raised
        // before it is compared, and so gives null.
        if (dynamic_cast<CImageWindow*>(window) && ++found == index)
            return window;
    }
    return nullptr;
}

long MMoveSelectedLayersAutoTask::GetNumberOfImageDocumentWindows() const
{
    long count = 0;
    while (NthImageWindow(count + 1))
        ++count;
    return count;
}

long MMoveSelectedLayersAutoTask::ImageDocumentNameToWindowMenuIndex(const CBetterString& name) const
{
    for (long index = 1; CWindow* window = NthImageWindow(index); ++index) {
        // When several windows share a title, the first in the desktop's order is taken.
        if (TitleOf(window) == name)
            return index;
    }
    return 0;
}

CBetterString MMoveSelectedLayersAutoTask::WindowMenuIndexToImageDocumentName(long index) const
{
    CWindow* window = NthImageWindow(index);
    return window ? TitleOf(window) : CBetterString();
}

CBenchMainDocument* MMoveSelectedLayersAutoTask::FindImageDocumentNamed(const CBetterString& name) const
{
    // An unknown name gives index 0, for which NthImageWindow returns null.
    CWindow* window = NthImageWindow(ImageDocumentNameToWindowMenuIndex(name));
    return window ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()) : nullptr;
}

void MMoveSelectedLayersAutoTask::PopulateWindowMenu(MenuRef menu) const
{
    QX_ASSERT(menu);
    static const UInt8 kPlaceholder[] = { 1, 'x' };
    // Windows are added in the order of NthImageWindow, so in a menu that starts empty item n is
    // image window n. Saving and restoring the set-up rely on this match.
    for (long index = 1; CWindow* window = NthImageWindow(index); ++index) {
        Str255 title;
        window->GetTitle(title);
        // Appended first and named afterwards, so that characters of the title are not read as menu commands.
        AppendMenu(menu, kPlaceholder);
        SetMenuItemText(menu, short(CountMenuItems(menu)), title);
    }
}

CBetterString MMoveSelectedLayersAutoTask::GetChosenWindowTitle(const MAutomatorTaskData* data)
{
    Handle stored = data->GetTaskData();
    if (!stored || !*stored)
        return CBetterString();
    const Size size = GetHandleSize(stored);
    // The title ends at the first zero byte, or at the end of the handle when there is none, so
    // reading never passes the block. Four bytes holding "Map" and a zero give a length of 3.
    const void* end = std::memchr(*stored, 0, size_t(size));
    CBetterString title;
    title.SetFromPtr(*stored, end ? long(static_cast<const char*>(end) - *stored) : long(size));
    return title;
}

void MMoveSelectedLayersAutoTask::SetChosenWindowTitle(MAutomatorTaskData* data, const CBetterString& title)
{
    const long length = title.length();
    // One byte more than the length, for the closing zero that the copy below takes along.
    Handle stored = NewHandle(length + 1);
    FailIfNull(stored);
    std::memcpy(*stored, static_cast<const char*>(title), size_t(length) + 1);
    // The handle is handed over to the task data and is not disposed of here.
    data->AttachTaskData(stored);
}

CBenchMainDocument* MMoveSelectedLayersAutoTask::GetDestinationDocument(MAutomatorTaskData* data) const
{
    // The destinations are tried in a fixed order and the first that is on decides. This one is on
    // by default, so a task without parameters makes a new document.
    if (IsOn(data, kToNewDocument, true)) {
        CImageDocumentMaker* maker = CImageDocumentMaker::OfApplication();
        QX_ASSERT(maker);
        maker->CreateDocumentHidden(false);
        return maker->GetLastDocAdded();
    }
    // The window is looked up by its title at run time, so a changed window order does not matter,
    // but a closed or renamed window gives null and DoTask fails.
    if (IsOn(data, kToChosenWindow, false))
        return FindImageDocumentNamed(GetChosenWindowTitle(data));
    if (IsOn(data, kToNamedWindow, false))
        return FindImageDocumentNamed(data->params.GetParamString(kWindowTitle, CBetterString()));
    if (IsOn(data, kToFirstWindow, false)) {
        CWindow* first = NthImageWindow(1);
        return first ? dynamic_cast<CBenchMainDocument*>(first->GetSupervisor()) : nullptr;
    }
    return nullptr;
}

void MMoveSelectedLayersAutoTask::DoTask(MAutomatorTaskData* data)
{
    // The source is checked before a destination is looked for, so that no new document is left behind.
    CBenchMainDocument* theSourceDoc = GetTargetDoc(data);
    // The code below uses the pointer unchecked and so relies on Failure not returning.
    if (!theSourceDoc)
        Failure(kErrLayerMoveNoDoc, 0);
    CLayerManager* sourceLM = theSourceDoc->GetLayerManager();
    QX_ASSERT(sourceLM);
    CBenchMainDocument* destination = GetDestinationDocument(data);
    if (!destination)
        Failure(kErrNoDestinationDocument, 0);
    CLayerManager* destLM = destination->GetLayerManager();
    QX_ASSERT(destLM);
    const CropParam crop = GetCropParameter(data);
    // This must stay the same test, with the same default, as the first one in
    // GetDestinationDocument; otherwise an existing document would lose its layers. The new
    // document is emptied and given the source's size before any layer arrives.
    if (IsOn(data, kToNewDocument, true)) {
        destLM->RemoveAll();
        short width = 0, height = 0;
        theSourceDoc->GetSize(&width, &height);
        destination->SetSize(width, height, 0);
    }
    TakeLayers(*sourceLM, *destLM, crop);
    if (IsOn(data, kBringToFront, false)) {
        if (CWindow* window = destination->GetWindow())
            window->Select();
    }
}

void MMoveSelectedLayersAutoTask::TakeLayers(CLayerManager& source, CLayerManager& destination, CropParam crop) const
{
    // The layers that leave are not announced one by one, and the source is sorted once at the end; both are
    // restored however the walk ends.
    source.DeferSorting(true);
    // The earlier state is kept instead of assuming it was on, so a caller that had already
    // silenced the source finds it still silent.
    const Boolean wasBroadcasting = source.IsBroadcasting();
    source.SetBroadcasting(false);
    ScopeGuard restore([&] {
        source.SetBroadcasting(wasBroadcasting);
        source.DeferSorting(false);
    });
    // The index moves on only when the layer is still at its place. With A and C selected among A,
    // B, C: A leaves and B becomes 1, B stays so the index becomes 2, and C is then found there.
    for (long index = 1; CLayer* layer = source.GetNthLayer(index);) {
        if (layer->IsSelected() && !layer->IsLocked())
            MoveLayer(layer, &source, &destination, crop);
        // A layer that went leaves its place to the next one.
        if (source.GetLayerPosition(layer) == index)
            ++index;
    }
}

CBetterString MMoveSelectedLayersAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    CBetterString where;
    // The tests follow the order of GetDestinationDocument, so that the sentence names the
    // destination the task would use.
    if (IsOnInText(data, kToNewDocument, true)) {
        where = LowerText(kNewDocumentText);
    } else if (IsOnInText(data, kToChosenWindow, false)) {
        where = "\"";
        where += GetChosenWindowTitle(data);
        where += "\"";
    } else if (IsOnInText(data, kToNamedWindow, false)) {
        const CParameter* title = data->params.FindByParamID(kWindowTitle);
        CBetterString name = title ? title->valueText : CBetterString();
        // The sentence puts its own quotes around the name, so quote characters are stripped from
        // the value first.
        if (name.length() > 0)
            name.Strip(3, '"');
        where = LowerText(kNamedWindowText);
        where += " \"";
        where += name;
        where += "\"";
    } else if (IsOnInText(data, kToFirstWindow, false)) {
        where = LowerText(kFirstWindowText);
    }
    CBetterString fitting;
    for (short n = 0; n < 3; ++n) {
        // n picks both the parameter and its text: n = 1 is parameter 8 with string 9. Only the
        // first is on by default, as in GetCropParameter.
        if (IsOnInText(data, short(kScale + n), n == 0)) {
            fitting = LowerText(kFittingTexts[n]);
            break;
        }
    }
    itsDescription = GetDescriptionVerb();
    itsDescription += " the selected layers to ";
    itsDescription += where;
    itsDescription += ". If layers are different in size to the destination ";
    itsDescription += fitting;
    itsDescription += ".";
    if (IsOnInText(data, kBringToFront, false)) {
        itsDescription += " ";
        itsDescription += CBetterString(kTexts, kBringToFrontText);
        itsDescription += ".";
    }
    return itsDescription;
}

void MMoveSelectedLayersAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    QX_ASSERT(dialog);
    CView* enclosure = dialog->GetEnclosure();
    auto radio = [&](short id, short group, short textIndex, short on, short width) {
        AddRadioButtonControlToDialog(
            id, group, CBetterString(kTexts, textIndex), on, enclosure, dialog, data, width, kButtonHeight);
    };
    // Shifts the place of the next item relative to the current one; the absolute settings of
    // layout below start a new column or go back up.
    auto move = [&](short right, short down) {
        layout.h = short(layout.h + right);
        layout.v = short(layout.v + down);
    };
    AddParameterDescriptionToDialog(
        GetSetupDialogDescriptionText(), enclosure, dialog, kStandardRowWidth, 2, kLayoutAbove);
    move(108, 26);
    // The chosen window's pop-up stands beside radio 2, the named window's field below radio 4; the radio
    // buttons are placed afterwards, from the top again.
    MenuRef menu = NewMenu(CBetterPopupPane::kNoResourceMenuID, reinterpret_cast<ConstStr255Param>("\x05title"));
    FailIfNull(menu);
    {
        // Covers only the filling of the menu. Once that has succeeded the guard is dismissed, as
        // the menu then goes to the pop-up control and must not be disposed of here.
        ScopeGuard dispose([&] { DisposeMenu(menu); });
        PopulateWindowMenu(menu);
        dispose.Dismiss();
    }
    AddPopupControlToDialog(
        kChosenWindow, menu, CBetterString(), 1, enclosure, dialog, data, 0, kWindowPopupWidth, 0);
    // 20 further right than the radio buttons at 19, so that the field stands indented under its
    // button.
    layout.h = 39;
    move(0, 18);
    AddInputParameterToDialog(kWindowTitle, CBetterString(), kParamKindText, CBetterString(), enclosure, dialog, data,
        0, kWindowFieldWidth, 0, 1, kLayoutAbove);
    layout.h = 19;
    layout.v = 66;
    // The buttons that start on here, this one and kScale, match the defaults used when the task
    // runs and when it is described.
    radio(kToNewDocument, kDestinationGroup, kNewDocumentText, 1, kStandardRowWidth);
    move(0, -8);
    radio(kToChosenWindow, kDestinationGroup, kChosenWindowText, 0, kChosenWindowButtonWidth);
    move(0, -6);
    radio(kToNamedWindow, kDestinationGroup, kNamedWindowText, 0, kStandardRowWidth);
    move(0, 22);
    radio(kToFirstWindow, kDestinationGroup, kFirstWindowText, 0, kStandardRowWidth);
    move(0, 4);
    AddParameterDescriptionToDialog(
        CBetterString(kTexts, kFittingHeading), enclosure, dialog, kStandardRowWidth, 2, kLayoutAbove);
    radio(kScale, kFittingGroup, kFittingTexts[0], 1, kStandardRowWidth);
    move(0, -8);
    radio(kKeepScale, kFittingGroup, kFittingTexts[1], 0, kStandardRowWidth);
    move(0, -8);
    radio(kFitInside, kFittingGroup, kFittingTexts[2], 0, kStandardRowWidth);
    AddCheckBoxControlToDialog(kBringToFront, CBetterString(kTexts, kBringToFrontText), 0, enclosure, dialog, data,
        kStandardRowWidth, kButtonHeight);
}

Boolean MMoveSelectedLayersAutoTask::DoSetupDialogProviderChanged(
    CCollaborator* provider, long code, void* info, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog)
{
    auto* control = dynamic_cast<CControl*>(provider);
    // info is read as a short only for a value change that brings one. The button that goes off
    // sends 0 and is left to the base class.
    const bool switchedOn = code == kControlValueChanged && info && *static_cast<const short*>(info) != 0;
    const short id = control ? short(control->GetID() - GetSetupDialogItemIDBase()) : 0;
    const bool destination = id == kToNewDocument || id == kToChosenWindow || id == kToNamedWindow
        || id == kToFirstWindow;
    // A provider that is no control has id 0 and so is no destination, which is why control is not
    // null when it is used here. The lookup makes sure that the sender is this dialog's own item
    // and not another control with a matching number.
    if (!switchedOn || !destination || dialog->FindViewByID(control->GetID()) != control)
        return MBuiltInAutoTask::DoSetupDialogProviderChanged(provider, code, info, data, dialog);
    // Each destination sets both companions, so choosing a new document or the first window
    // disables the pop-up and the title field alike.
    dialog->SetParameterState(kChosenWindow, id == kToChosenWindow);
    dialog->SetParameterState(kWindowTitle, id == kToNamedWindow);
    return true;
}

void MMoveSelectedLayersAutoTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const short base = GetSetupDialogItemIDBase();
    // With no image window open there is nothing to list, so the pop-up and its radio button are
    // disabled and the stored title is left alone.
    if (GetNumberOfImageDocumentWindows() == 0) {
        dialog->SetControlState(short(base + kChosenWindow), false);
        dialog->SetControlState(short(base + kToChosenWindow), false);
        return;
    }
    const long index = ImageDocumentNameToWindowMenuIndex(GetChosenWindowTitle(data));
    // When the stored title is not among the open windows, the first item is shown instead.
    dialog->SetControlValue(short(base + kChosenWindow), short(index > 0 ? index : 1));
}

void MMoveSelectedLayersAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    const short chosen = dialog->GetControlValue(short(GetSetupDialogItemIDBase() + kChosenWindow));
    // Item numbers start at 1, so 0 means that no window is chosen, and the title stored earlier
    // is kept.
    if (chosen == 0)
        return;
    // The title is stored and not the item number, which would point to another window as soon as
    // the order changed.
    SetChosenWindowTitle(data, WindowMenuIndexToImageDocumentName(chosen));
}
