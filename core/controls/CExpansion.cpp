/*
 * Switches a window between two sizes with two keys that lie in the same place, one of them shown
 * at a time. MakeControls builds the keys and takes both sizes from the window and the pane's
 * place in it. Both keys send kToggleCommand, which DoCommand turns into Contract or Expand.
 * Contract records in storedStates which views could take the focus and bars them from it, and
 * Expand gives the ability back and drops the records.
 */
#include "controls/CExpansion.h"

#include "controls/CIconKey.h"
#include "foundation/CBureaucrat.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/ui/Windows.h"
#include "views/CEmbossedLine.h"
#include "views/CWindow.h"

TCL_DEFINE_CLASS_INFO(CExpansion)

namespace {

constexpr long kChangeContracted = 'WinK';
constexpr long kChangeExpanded = 'WinX';
constexpr short kSeparatorThickness = 3;
constexpr short kContractedMargin = 8;
constexpr short kKeyOffset = 12;

enum ButtonPlace : short { kNearStart = 0, kMiddle = 1, kNearEnd = 2 };
enum TemplateOffset : short { kTemplateIconBase = 22, kTemplateOrientation = 24, kTemplatePlace = 26 };

} // namespace

CExpansion::CExpansion()
{
    CommonInit();
}

CExpansion::CExpansion(CView* enclosure, CBureaucrat* supervisor, short anIconBase, short anOrientation,
    short aButtonPlace, short aWidth, short aHeight, short hEncl, short vEncl, SizingOption aHSizing,
    SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    CommonInit();
    iconBase = anIconBase;
    orientation = anOrientation;
    buttonPlace = aButtonPlace;
    MakeControls();
    Contract();
}

CExpansion::~CExpansion()
{
    ForgetStates();
}

void CExpansion::CommonInit()
{
    // Counts as expanded at first, because Contract returns at once on a contracted pane and the
    // first call has to do its work.
    expanded = true;
    orientation = kChangesWidth;
    iconBase = 0;
    buttonPlace = kNearStart;
    contractedSize = 0;
    expandedSize = 0;
    separator = nullptr;
    expandKey = nullptr;
    contractKey = nullptr;
}

void CExpansion::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit();
    // Read after CommonInit, which resets these three fields.
    iconBase = toolbox::LoadSignedBE16(viewTemplate + kTemplateIconBase);
    orientation = toolbox::LoadBE16(viewTemplate + kTemplateOrientation);
    buttonPlace = toolbox::LoadSignedBE16(viewTemplate + kTemplatePlace);
    MakeControls();
    // Does something only if an override of MakeControls leaves the pane expanded; the one here
    // already ends contracted.
    Contract();
}

short CExpansion::ButtonPosition(short length) const
{
    switch (buttonPlace) {
    case kNearStart:
        return 8;
    case kMiddle:
        // For a length of 100 the middle place gives 46 and the far end 84.
        return short(length / 2 - 4);
    case kNearEnd:
        return short(length - 16);
    default:
        return 0;
    }
}

void CExpansion::MakeControls()
{
    SetCanBeGopher(false);
    short h, v;
    if (orientation == kChangesWidth) {
        separator = new CEmbossedLine(this, this, kSeparatorThickness, height, short(width / 2), 0);
        // The keys sit beside the separator: in a pane 40 wide it lies at 20 and they start at 8.
        h = short(width / 2 - kKeyOffset);
        v = ButtonPosition(height);
    } else {
        separator = new CEmbossedLine(this, this, width, kSeparatorThickness, 0, short(height / 2));
        h = ButtonPosition(width);
        v = short(height / 2 - kKeyOffset);
    }
    // Four consecutive icons are used: a base of 200 gives 200 and 201 for the expand key, up and
    // down, and 202 and 203 for the contract key. The last argument turns repeating off, so that
    // holding a key toggles once.
    expandKey = new CIconKey(this, this, h, v, iconBase, short(iconBase + 1), true);
    contractKey = new CIconKey(this, this, h, v, short(iconBase + 2), short(iconBase + 3), true);
    for (CIconKey* key : { expandKey, contractKey }) {
        key->SetCanBeGopher(false);
        key->SetClickCmd(kToggleCommand);
    }
    // The designed size is the window's interior: its frame reaches one pixel past it on every side.
    LongRect interior {};
    if (CWindow* window = GetWindow())
        window->GetInterior(&interior);
    if (orientation == kChangesWidth) {
        expandedSize = interior.right - interior.left;
        // A pane at 300 that is 40 wide gives a contracted width of 348.
        contractedSize = hLocation + width + kContractedMargin;
    } else {
        expandedSize = interior.bottom - interior.top;
        contractedSize = vLocation + height + kContractedMargin;
    }
    // Must follow the size calculations, since Contract resizes the window to contractedSize.
    Contract();
}

void CExpansion::DoCommand(long command)
{
    if (command != kToggleCommand) {
        CPane::DoCommand(command);
        return;
    }
    if (expanded)
        Contract();
    else
        Expand();
}

unsigned char CExpansion::Expanded() const
{
    return expanded;
}

void CExpansion::ConfigControls()
{
    // Both keys are null until MakeControls has run.
    if (expandKey && contractKey) {
        if (expanded) {
            expandKey->Hide();
            contractKey->Show();
        } else {
            contractKey->Hide();
            expandKey->Show();
        }
    }
    Refresh();
}

void CExpansion::SetWindowSize(int size)
{
    if (orientation == kChangesWidth)
        SetWindowWidth(size);
    else
        SetWindowHeight(size);
}

void CExpansion::Contract()
{
    if (!expanded)
        return;
    // Set before ConfigControls, which picks the key to show by this flag.
    expanded = false;
    ConfigControls();
    SetWindowSize(int(contractedSize));
    // The window must already be small here: SaveStatesForView compares each view with the
    // window's present aperture.
    if (CWindow* window = GetWindow())
        SaveStatesForView(window);
    BroadcastChange(kChangeContracted, nullptr);
}

void CExpansion::Expand()
{
    if (expanded)
        return;
    expanded = true;
    ConfigControls();
    SetWindowSize(int(expandedSize));
    if (CWindow* window = GetWindow())
        RestoreStatesForView(window);
    // The records have served once the views are restored, and the next Contract makes new ones.
    ForgetStates();
    BroadcastChange(kChangeExpanded, nullptr);
}

void CExpansion::SetWindowWidth(int newWidth)
{
    ResizeWindow(newWidth, -1);
}

void CExpansion::SetWindowHeight(int newHeight)
{
    ResizeWindow(-1, newHeight);
}

// Only the newly exposed parts of the window are redrawn. A size of -1 keeps that side.
void CExpansion::ResizeWindow(int newWidth, int newHeight)
{
    CWindow* window = GetWindow();
    if (!window)
        return;
    LongRect interior;
    window->GetInterior(&interior);
    // Taken before ChangeSize, because it is the area that was already on screen and is marked
    // valid below.
    Rect old { 0, 0, short(interior.bottom - interior.top), short(interior.right - interior.left) };
    window->ChangeSize(newWidth < 0 ? old.right : short(newWidth), newHeight < 0 ? old.bottom : short(newHeight));
    window->Prepare(true);
    ValidWindowRect(window->GetMacWindow(), &old);
}

// ---- Keyboard focus of hidden views ----------------------------------------------------------------------------

void CExpansion::ForgetStates()
{
    // The list holds plain pointers, so the records are deleted one by one before it is emptied.
    // Items count from 1.
    for (long i = 1; i <= storedStates.GetNumItems(); ++i)
        delete storedStates.NthItem(i);
    storedStates.Empty();
}

void CExpansion::RefreshStoredStatesWhilstContracted()
{
    if (expanded)
        return;
    ForgetStates();
    if (CWindow* window = GetWindow())
        SaveStatesForView(window);
}

void CExpansion::SaveStatesForView(CView* view)
{
    CWindow* window = GetWindow();
    if (!view || !window)
        return;
    LongRect viewAperture, windowAperture;
    view->GetAperture(&viewAperture);
    window->GetAperture(&windowAperture);
    Rect viewGlobal, windowGlobal, common;
    // Each aperture is in its own view's frame coordinates, so both are converted to global ones
    // before they are compared. With the window cut at 348, a view from 340 to 400 still overlaps
    // and keeps its focus, while one from 348 to 400 does not.
    view->FrameToGlobalR(&viewAperture, &viewGlobal);
    window->FrameToGlobalR(&windowAperture, &windowGlobal);
    if (!SectRect(&viewGlobal, &windowGlobal, &common)) {
        // The old ability has to be read before the next line takes it away.
        storedStates.Add(new CViewState { view, view->CouldBeGopher() });
        view->SetCanBeGopher(false);
        // If the view holds the focus it is asked to give it up, and the pane's supervisor takes
        // it only when the view agrees.
        if (gGopher == view && view->BecomeGopher(false) && itsSupervisor)
            itsSupervisor->BecomeGopher(true);
    }
    for (long i = 1; i <= view->CountSubviews(); ++i)
        SaveStatesForView(view->GetNthSubview(i));
}

// Walks the live view tree and looks each view up in the records. A recorded pointer is compared
// but not followed, so a record whose view has left the window does no harm, and a view without a
// record keeps its present setting.
void CExpansion::RestoreStatesForView(CView* view)
{
    if (!view)
        return;
    for (long i = 1; i <= storedStates.GetNumItems(); ++i) {
        CViewState* state = storedStates.NthItem(i);
        if (state->view == view) {
            view->SetCanBeGopher(state->couldBeGopher);
            break;
        }
    }
    for (long i = 1; i <= view->CountSubviews(); ++i)
        RestoreStatesForView(view->GetNthSubview(i));
}
