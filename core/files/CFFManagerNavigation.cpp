/*
 * Adds one button to a save dialog and keeps it in step with the format chosen there. The dialog
 * asks for room, then has the items added, reports hits on them and finally has them taken down.
 * The chosen format's index links the two sides: the manager turns it into a filter, and that
 * filter decides whether the button is enabled.
 */
#include "files/CFFManagerNavigation.h"

#include "files/CFileFilter.h"
#include "files/CFileFilterManager.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

namespace {

constexpr SInt16 kCustomHeight = 40;
constexpr SInt16 kCustomWidth = 400;
constexpr short kOptionsButton = 1;
constexpr ControlPartCode kEnabled = 0;
constexpr ControlPartCode kDisabled = 255;

} // namespace

CFFManagerNavigation::CFFManagerNavigation(CFileFilterManager* manager, bool namingMode)
    : mNegotiations(0)
    , mItems(nullptr)
    , mManager(manager)
    , mInUse(true)
    , mNamingMode(namingMode)
{
}

CFFManagerNavigation::~CFFManagerNavigation()
{
    TearDownCustomArea();
}

void CFFManagerNavigation::NegotiateCustomArea(Rect* area)
{
    mItems = nullptr;
    // Only the first request sets a size; later ones leave the rectangle as it comes. An area
    // starting at top 100, left 20 gets bottom 140, right 420.
    if (mNegotiations == 0) {
        area->bottom = SInt16(area->top + kCustomHeight);
        area->right = SInt16(area->left + kCustomWidth);
    }
    ++mNegotiations;
}

void CFFManagerNavigation::SetUpCustomArea(Rect*, NavCBRec* record)
{
    mItems = GetResource('DITL', mNamingMode ? kNamingOptionsItemsID : kSaveOptionsItemsID);
    FailIfNoResource(mItems);
    FailIfOSErr(NavCustomControl(record->context, kNavCtlAddControlList, mItems));
    // Index 0 is the first entry of the format menu; any other has to be selected in the dialog,
    // with the index carried in menuType.
    if (mChosenFormatIndex != 0) {
        NavMenuItemSpec entry {};
        entry.menuCreator = gSignature;
        entry.menuType = OSType(mChosenFormatIndex);
        NavCustomControl(record->context, kNavCtlSelectCustomType, &entry);
    } else {
        UpdateOptionsButton();
    }
}

void CFFManagerNavigation::TearDownCustomArea()
{
    if (mItems)
        ReleaseResource(mItems);
    // Cleared so that the destructor's second call releases nothing.
    mItems = nullptr;
}

void CFFManagerNavigation::CustomItemHit(short item, ControlRef)
{
    if (item != kOptionsButton || !mManager)
        return;
    if (mNamingMode)
        mManager->DoNamingOptions();
    else
        mManager->DoSaveOptionsForCurrentFilter(this);
}

void CFFManagerNavigation::DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec* record)
{
    // The base goes first, because the button is set from the chosen index. Before the dialog has
    // a window the update returns at once.
    CNavigation::DoNavCustomPopUpSelection(item, record);
    UpdateOptionsButton();
}

void CFFManagerNavigation::UpdateOptionsButton()
{
    if (mNamingMode || !mManager || !mWindow)
        return;
    CFileFilter* filter = mManager->GetNthSaveFilter((unsigned long)(mChosenFormatIndex));
    DialogRef dialog = mWindow ? GetDialogFromWindow(mWindow) : nullptr;
    ControlRef optionsControl = nullptr;
    if (dialog)
        GetDialogItemAsControl(dialog, DialogItemIndex(FirstCustomItem() + kOptionsButton), &optionsControl);
    QX_ASSERT(optionsControl);
    HiliteControl(optionsControl, filter && filter->HasSaveOptions() ? kEnabled : kDisabled);
}
