/*
 * Builds the dialog by swapping placeholder items for live pop-ups and a control switcher, then
 * keeps them in step with gCaptureHub's current grabber. Choices arrive in ProviderChanged, which
 * passes them to the hub or the grabber; a new grabber goes through DoNewGrabberSelected, which
 * refills the pop-ups, the panel and the controls. The panel has a fixed cycle: ResetCustomPanel
 * empties and hides it, the grabber fills it, and AdjustForCustomPanel sizes and shows it. A
 * format change only sets a flag, which Dawdle acts on.
 */
#include "CVideoSetupDlg.h"

#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CViewSwitcherPane.h"
#include "foundation/CBetterString.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextUtils.h"
#include "views/CDialogItem.h"
#include "views/CPane.h"
#include "views/CPaneBorder.h"
#include "views/CWindow.h"

#include <algorithm>

namespace {

// Texts of the module's list gRB + 1.
enum : short { kCaptureTexts = 1, kNoneText = 3, kNoControlsText = 6, kNoFrameText = 7, kFrameNotKnownText = 13 };
// The pop-ups' menus, from the resource base: their titles name them.
enum : short {
    kGrabberMenu = 0,
    kDepthMenu = 1,
    kInputMenu = 2,
    kStandardMenu = 3,
    kSubSampleMenu = 4,
    kControlMenu = 5
};
enum : short { kInputTitleWidth = 60 };

const TVideoSize kSubSamples[] = { 1, 2, 4 };

// The view's frame in its enclosure's coordinates.
LongRect PlaceOf(CPane* pane)
{
    LongRect frame;
    pane->GetFrame(&frame);
    pane->FrameToEnclR(&frame);
    return frame;
}

CBetterString CaptureText(short index)
{
    CPlugLoader own(gCaptureHub);
    CBetterString text;
    text.LoadIndString(short(gRB + kCaptureTexts), index);
    return text;
}

} // namespace

// gCaptureHub must exist before the dialog is made, as its plug-in goes to the base class. With no
// registry, or an empty one, construction stops after the panes are built, and the dialog does not
// depend on the hub.
CVideoSetupDlg::CVideoSetupDlg(short dialogID, CDirectorOwner* owner, CGrabberRegistry* grabbers)
    : CQuorvexDLOGDirector(dialogID, owner, gCaptureHub->GetPlugIn(), nullptr)
    , registry(grabbers)
{
    CPlugLoader own(gCaptureHub);
    grabberPopup = MakePopup(kGrabberItem, short(gRB + kGrabberMenu));
    inputPopup = MakePopup(kInputItem, short(gRB + kInputMenu));
    standardPopup = MakePopup(kStandardItem, short(gRB + kStandardMenu));
    subSamplePopup = MakePopup(kSubSampleItem, short(gRB + kSubSampleMenu));
    depthPopup = MakePopup(kDepthItem, short(gRB + kDepthMenu));
    controlPopup = MakePopup(kControlItem, short(gRB + kControlMenu));
    for (CBetterPopupPane* popup : { inputPopup, standardPopup, subSamplePopup })
        popup->SetTitleWidth(kInputTitleWidth);

    customPanel = dynamic_cast<CPane*>(ItemView(kPanelItem, resNotFound));
    if (!customPanel)
        Failure(resNotFound, 0);
    delete customPanel->ReleaseBorder();
    customPanel->Hide();
    // Each replacement panel starts at this first size. panelWidth and panelHeight instead hold
    // the size the window is laid out for now, and only AdjustForCustomPanel changes them later.
    customPanel->GetLengths(&initialPanelWidth, &initialPanelHeight);
    panelWidth = initialPanelWidth;
    panelHeight = initialPanelHeight;

    auto* holderItem = dynamic_cast<CPane*>(ItemView(kControlPaneItem, resNotFound));
    if (!holderItem)
        Failure(resNotFound, 0);
    // Place, enclosure and size are read before the item is deleted, because the switcher is built
    // from them.
    const LongRect holderPlace = PlaceOf(holderItem);
    CView* holderEnclosure = holderItem->GetEnclosure();
    short holderWidth, holderHeight;
    holderItem->GetLengths(&holderWidth, &holderHeight);
    delete holderItem;
    // The switcher takes its place in the enclosure in its last two arguments.
    controlHolder = new CViewSwitcherPane(holderEnclosure, itsWindow, holderWidth, holderHeight, 0, 0,
        SizingOption(holderPlace.left), SizingOption(holderPlace.top));
    controlHolder->SetID(kControlPaneItem);
    controlHolder->SetWantsClicks(true);

    // The stored choice may lie outside this menu, so it is brought into range. The menu needs at
    // least one item, as std::clamp requires an upper bound no lower than 1.
    depthPopup->SetValue(short(std::clamp<long>(gCaptureHub->GetNewLayerDepthChoice(), 1, depthPopup->GetItemCount())));
    // Runs before the early return below, so that the control pop-up gets its contents or its
    // placeholder even when there are no grabbers to list.
    MakeSliderPane();

    if (!registry || registry->GetNumItems() == 0)
        return;
    // A lone hyphen makes a separator in the Menu Manager. It has to land on item 2, after the
    // menu's own single item, for the grabbers to begin at kFirstGrabberItem.
    grabberPopup->AppendMenuItem(reinterpret_cast<ConstStr255Param>("\1-"));
    openingGrabber = gCaptureHub->GetCurrentGrabber();
    short chosen = kNoGrabberItem;
    for (long n = 1; n <= registry->GetNumItems(); ++n) {
        CFrameGrabber* grabber = registry->NthItem(n);
        Str255 name;
        grabber->GetName().GetPStr(name);
        grabberPopup->AppendMenuItem(name);
        // The first grabber is item 3, the second item 4. If the current one is not in the
        // registry, the choice stays at no grabber.
        if (grabber == openingGrabber)
            chosen = short(kFirstGrabberItem + n - 1);
    }
    grabberPopup->SetValue(chosen);
    // A virtual call in a constructor runs this class's version, not an override. The dependency
    // follows it, so the hub's notices reach the dialog only once its panes are filled.
    DoNewGrabberSelected();
    DependUpon(gCaptureHub);
}

CVideoSetupDlg::~CVideoSetupDlg()
{
    // The dependency goes first, so that a change announced during the teardown no longer reaches
    // this dialog.
    CancelDependency(gCaptureHub);
    if (CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber()) {
        CPlugLoader driver(grabber->GetPlugIn());
        grabber->TearDownDialogPane();
    }
}

CBetterPopupPane* CVideoSetupDlg::MakePopup(short item, short menuID)
{
    auto* placeholder = dynamic_cast<CPane*>(ItemView(item, resNotFound));
    if (!placeholder)
        Failure(resNotFound, 0);
    // Place and enclosure must be read before the placeholder goes. The pop-up then takes over its
    // ID, which is how MoveItem still finds the depth pop-up.
    const LongRect place = PlaceOf(placeholder);
    CView* enclosure = placeholder->GetEnclosure();
    delete placeholder;
    auto* popup = new CBetterPopupPane(menuID, enclosure, itsWindow, short(place.right - place.left),
        short(place.bottom - place.top), short(place.left), short(place.top));
    popup->SetID(item);
    // Its choices reach the director up the chain of command, through the window.
    return popup;
}

CBetterPopupPane* CVideoSetupDlg::GetPopup(short item) const
{
    switch (item) {
    case kGrabberItem:
        return grabberPopup;
    case kInputItem:
        return inputPopup;
    case kStandardItem:
        return standardPopup;
    case kSubSampleItem:
        return subSamplePopup;
    case kDepthItem:
        return depthPopup;
    case kControlItem:
        return controlPopup;
    default:
        return nullptr;
    }
}

CFrameGrabber* CVideoSetupDlg::GrabberAt(short item) const
{
    // Item 3 gives index 1. Items 1 and 2, no grabber and the separator, give -1 and 0 and so end
    // as null.
    const long index = item - kFirstGrabberItem + 1;
    return registry && index >= 1 && index <= registry->GetNumItems() ? registry->NthItem(index) : nullptr;
}

void CVideoSetupDlg::DoNewGrabberSelected()
{
    CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
    inputPopup->RemoveAllItems();
    standardPopup->RemoveAllItems();
    // Must run before panelGrabber changes, because it tears the panel down through the grabber
    // that filled it. By now the hub may already have another current grabber.
    ResetCustomPanel();
    panelGrabber = grabber;
    if (!grabber) {
        subSamplePopup->Disable();
    } else {
        CPlugLoader driver(grabber->GetPlugIn());
        CStringTable inputs;
        // Starts with every bit set, so that a grabber which leaves the mask alone gets all its
        // items enabled.
        unsigned long mask = ~0UL;
        grabber->GetInputList(&inputs, &mask);
        FillPopup(inputPopup, inputs, mask, grabber->GetInput());
        CStringTable standards;
        mask = ~0UL;
        grabber->GetInputStandardList(&standards, &mask);
        FillPopup(standardPopup, standards, mask, grabber->GetInputStandard());
        FillSubSamples(grabber);
        grabber->SetupDialogPane(customPanel);
    }
    // Comes after the filling: a pop-up still empty here, for want of a grabber or of a list, gets
    // its placeholder.
    PlaceholderIfEmpty(inputPopup, kNoneText);
    PlaceholderIfEmpty(standardPopup, kNoneText);
    for (CBetterPopupPane* popup : { inputPopup, standardPopup, subSamplePopup })
        popup->Refresh();
    UpdateFrameSize();
    AdjustForCustomPanel();
    MakeSliderPane();
}

bool CVideoSetupDlg::FillPopup(CBetterPopupPane* popup, CStringTable& list, unsigned long mask, short chosen)
{
    if (list.GetNumItems() == 0)
        return false;
    list.AppendToMenu(popup->GetMacMenu());
    // The items went straight into the Mac menu behind the pop-up's back, so its box is worked out
    // again before a value is set.
    popup->CalcPopupBox();
    EnableMenuFromFlags(popup->GetMacMenu(), mask);
    popup->SetValue(chosen);
    return true;
}

void CVideoSetupDlg::FillSubSamples(CFrameGrabber* grabber)
{
    subSamplePopup->Enable();
    const TVideoSize size = grabber->GetSubSample();
    // Sizes 1, 2 and 4 are items 1, 2 and 3, the same order as kSubSamples. Another size leaves
    // the selection as it was.
    if (size == 1 || size == 2 || size == 4)
        subSamplePopup->SetValue(short(size == 4 ? 3 : size));
    const long flags = grabber->GetFlags();
    // Bit 0 stands for the first item, full size, which is always on offer. Both flags give 7, by
    // 4 alone gives 5, and neither gives 1, which leaves no choice and disables the pop-up.
    const unsigned long mask = 1 | (flags & kSubSampleBy2 ? 2 : 0) | (flags & kSubSampleBy4 ? 4 : 0);
    EnableMenuFromFlags(subSamplePopup->GetMacMenu(), mask);
    if (mask == 1)
        subSamplePopup->Disable();
}

void CVideoSetupDlg::PlaceholderIfEmpty(CBetterPopupPane* popup, short text)
{
    if (popup->GetItemCount() > 0) {
        // The placeholder for an earlier grabber may have left the pop-up disabled.
        popup->Enable();
        return;
    }
    Str255 placeholder;
    CaptureText(text).GetPStr(placeholder);
    popup->AppendMenuItem(placeholder);
    popup->SetValue(1);
    popup->Disable();
}

void CVideoSetupDlg::ResetCustomPanel()
{
    // Null until a grabber has been selected, when there is nothing to tear down.
    if (panelGrabber) {
        CPlugLoader driver(panelGrabber->GetPlugIn());
        panelGrabber->TearDownDialogPane();
    }
    const LongRect place = PlaceOf(customPanel);
    CView* enclosure = customPanel->GetEnclosure();
    delete customPanel;
    // The new pane has the first size, yet panelWidth and panelHeight stay as they are, since the
    // window has not changed. AdjustForCustomPanel needs the old values to find the difference.
    customPanel = new CPane(enclosure, itsWindow, initialPanelWidth, initialPanelHeight, short(place.left),
        short(place.top), SizingOption(4), SizingOption(4));
    customPanel->SetWantsClicks(true);
    customPanel->SetID(kPanelItem);
    customPanel->Hide();
}

void CVideoSetupDlg::SetupPanelOf(CFrameGrabber* grabber)
{
    CPlugLoader driver(grabber->GetPlugIn());
    grabber->SetupDialogPane(customPanel);
}

void CVideoSetupDlg::MoveItem(short item, short dh, short dv)
{
    // An item the dialog lacks is passed over.
    if (auto* pane = dynamic_cast<CPane*>(FindViewByID(item)))
        pane->Offset(dh, dv, true);
}

void CVideoSetupDlg::AdjustForCustomPanel()
{
    FitPaneToSubviews(customPanel);
    // The rectangle holds changes to the edges, not a size: it moves the bottom edge down by 2.
    const Rect taller = { 0, 0, 2, 0 };
    customPanel->ChangeSize(&taller, false);
    short width, height;
    customPanel->GetLengths(&width, &height);
    // Measured from the last layout, not the first, so repeated calls move things only by what
    // changed. Going from 200 x 100 to 260 x 140 gives 60 and 40; going back gives -60 and -40.
    const short dw = short(width - panelWidth);
    const short dh = short(height - panelHeight);
    if (dw != 0 || dh != 0) {
        Rect bounds;
        itsWindow->GetBounds(&bounds);
        itsWindow->ChangeSize(short(bounds.right - bounds.left + dw), short(bounds.bottom - bounds.top + dh));
        // The buttons follow both changes, the frame size texts and the note only the width, and
        // the depth items only the height. A new item beside or below the panel has to join one of
        // these groups.
        MoveItem(kOKItem, dw, dh);
        MoveItem(kCancelItem, dw, dh);
        for (short item : { kFrameSizeLabelItem, kFrameSizeItem, kNoteItem })
            MoveItem(item, dw, 0);
        MoveItem(kDepthItem, 0, dh);
        MoveItem(kDepthLabelItem, 0, dh);
        if (auto* frame = dynamic_cast<CPane*>(FindViewByID(kPanelFrameItem))) {
            const Rect grow = { 0, 0, dh, dw };
            frame->ChangeSize(&grow, true);
        }
    }
    panelWidth = width;
    panelHeight = height;
    customPanel->Show();
}

void CVideoSetupDlg::UpdateFrameSize()
{
    CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
    Rect frame = { 0, 0, 0, 0 };
    if (grabber)
        grabber->GetFrameRect(&frame);
    CBetterString text;
    // An empty frame has two meanings: a grabber that does not know its size yet, or no grabber.
    // Otherwise the text reads like 640 x 480.
    if (EmptyRect(&frame)) {
        text = CaptureText(grabber ? kFrameNotKnownText : kNoFrameText);
    } else {
        text = CBetterString(long(frame.right - frame.left));
        text += " x ";
        text += long(frame.bottom - frame.top);
    }
    SetTextItemText(kFrameSizeItem, text);
    RedrawSubview(kFrameSizeItem);
}

void CVideoSetupDlg::MakeSliderPane()
{
    controlHolder->Hide();
    // Deletes from the last to the first, so that the numbers of the views still to go do not
    // shift.
    for (long n = controlHolder->CountSubviews(); n >= 1; --n)
        delete controlHolder->GetNthSubview(n);
    // The selected control's name is kept across the rebuild, because its number may change: a
    // control that was second and is now fourth gives item 4. The comparison ignores case and
    // diacritics, and with no match the first control is chosen.
    Str255 remembered = { 0 };
    controlPopup->GetItemString(controlPopup->GetSelectedItem(), remembered);
    controlPopup->RemoveAllItems();
    short index = 1;
    if (CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber()) {
        CPlugLoader driver(grabber->GetPlugIn());
        grabber->MakeControls(controlHolder);
        short found = 0;
        for (long n = 1; n <= controlHolder->CountSubviews(); ++n) {
            auto* pane = dynamic_cast<CVideoControlPane*>(controlHolder->GetNthSubview(n));
            if (!pane)
                continue;
            CBetterString name;
            pane->GetName(name);
            Str255 text;
            name.GetPStr(text);
            controlPopup->AppendMenuItem(text);
            pane->UpdateRange();
            if (!found && remembered[0] && EqualString(text, remembered, false, false))
                found = controlPopup->GetItemCount();
        }
        index = found ? found : short(1);
        controlPopup->SetValue(index);
        controlPopup->Enable();
    }
    if (controlHolder->CountSubviews() == 0) {
        Str255 text;
        CaptureText(kNoControlsText).GetPStr(text);
        controlPopup->RemoveAllItems();
        controlPopup->AppendMenuItem(text);
        controlPopup->SetValue(1);
        controlPopup->Disable();
        index = 1;
    }
    // The pop-up's item number doubles as the number of the view to show, here and in
    // ProviderChanged, so both lists must keep the same order.
    controlHolder->SelectView(index);
    controlHolder->Show();
    controlPopup->Refresh();
}

void CVideoSetupDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kPopupChanged) {
        // Without info the item is 0, which fits no grabber and no sub-sample size.
        const short item = info ? *static_cast<short*>(info) : 0;
        CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
        if (provider == grabberPopup && registry) {
            // The hub is switched first, as DoNewGrabberSelected asks it for the grabber to show.
            gCaptureHub->SetCurrentGrabber(item == kNoGrabberItem ? nullptr : GrabberAt(item));
            DoNewGrabberSelected();
        } else if (provider == inputPopup && grabber) {
            CPlugLoader driver(grabber->GetPlugIn());
            grabber->SetInput(item);
        } else if (provider == standardPopup && grabber) {
            CPlugLoader driver(grabber->GetPlugIn());
            grabber->SetInputStandard(item);
        } else if (provider == subSamplePopup && grabber && item >= 1 && item <= 3) {
            CPlugLoader driver(grabber->GetPlugIn());
            grabber->SetSubSample(kSubSamples[item - 1]);
        } else if (provider == depthPopup) {
            gCaptureHub->SetNewLayerDepthChoice(item);
        } else if (provider == controlPopup) {
            controlHolder->SelectView(item);
        }
        return;
    }
    if (provider == gCaptureHub) {
        if (reason == kGrabberInputChanged) {
            // The grabber's panel is built afresh for the new input, in the order the panel needs:
            // emptied, filled, then fitted and shown.
            ResetCustomPanel();
            if (CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber())
                SetupPanelOf(grabber);
            AdjustForCustomPanel();
            UpdateFrameSize();
            return;
        }
        if (reason == kGrabberStateRestored) {
            UpdateFrameSize();
            return;
        }
        if (reason == kGrabberFormatChanged) {
            // MakeSliderPane deletes the control panes, one of which may have set off this notice,
            // so the work waits for Dawdle. Several changes before then cost one rebuild.
            rebuildControls = true;
            return;
        }
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CVideoSetupDlg::Dawdle(SInt32* maxSleep)
{
    if (rebuildControls) {
        // Cleared before the rebuild, so that a change announced during it sets the flag again and
        // is not lost.
        rebuildControls = false;
        MakeSliderPane();
    }
    if (CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber()) {
        CPlugLoader driver(grabber->GetPlugIn());
        // The grabber takes a pointer to long, which may be wider than SInt32, so the value goes
        // through a local both ways. Without maxSleep it starts at 0 and the result is dropped.
        long sleep = maxSleep ? *maxSleep : 0;
        grabber->DawdleSetupDialog(&sleep);
        if (maxSleep)
            *maxSleep = SInt32(sleep);
    }
    CQuorvexDLOGDirector::Dawdle(maxSleep);
}

void CVideoSetupDlg::DoCommand(long command)
{
    // The grabber sees each command first, even OK and Cancel, since its own panel may send
    // commands. A true result ends the handling here.
    if (CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber()) {
        CPlugLoader driver(grabber->GetPlugIn());
        if (grabber->DoSetupDialogCommand(command))
            return;
    }
    if (command == kCancelCommand) {
        // The grabber is put back only once the dialog has agreed to close, and only if it
        // differs. Input, sub-sampling and depth choices are not undone.
        if (EndDialog(kCancelCommand, false) && gCaptureHub->GetCurrentGrabber() != openingGrabber)
            gCaptureHub->SetCurrentGrabber(openingGrabber);
        return;
    }
    CQuorvexDLOGDirector::DoCommand(command);
}
