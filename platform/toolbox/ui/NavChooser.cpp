/*
 * Runs the modal file, folder, volume and save-changes dialogs on top of the Dialog Manager,
 * calling back a client that can size a custom area, add items and filter the list. A run reads a
 * starting folder, lets the client settle its area, builds the dialog around it, then loops: the
 * event filter looks at an event first, the resulting item hit is handled, and the loop ends once
 * a user action is set. Filter and draw callbacks carry no object, so they find theirs through a
 * shared pointer to the running chooser. Double clicks, shortcuts and client requests don't act
 * directly; they leave a pending hit that the filter hands to the loop as if the item had been
 * clicked. Names from the disk are UTF-8 and dialog text is Mac Roman, so text is converted
 * wherever it crosses between the two.
 */
#include "toolbox/ui/NavChooser.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/MacRoman.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/FileTypeMapping.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/DialogItemList.h"
#include "toolbox/ui/Menus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace toolbox {

namespace fs = std::filesystem;

namespace {

// Every chooser's content starts at the same global place, so a test can click its rows.
constexpr SInt16 kOriginH = 80;
constexpr SInt16 kOriginV = 60;
constexpr SInt16 kWidth = 440;
constexpr SInt16 kMargin = 12;
constexpr SInt16 kRowHeight = 16;
constexpr SInt16 kRows = 12;
constexpr SInt16 kPreviewWidth = 160;
constexpr SInt16 kButtonWidth = 80;
constexpr SInt16 kButtonHeight = 20;
constexpr SInt16 kMaxCustomWidth = 600;
constexpr SInt16 kMaxCustomHeight = 400;
// Bounds the sizing exchange, so a client that changes its rectangle on each call can't keep the
// dialog from opening.
constexpr int kMaxNegotiations = 8;

constexpr Rect kMessageBox = { 10, kMargin, 26, kWidth - kMargin };
constexpr Rect kFieldBox = { 36, kMargin + 3, 52, kWidth - kMargin - 3 };
// The folder pop-up names the folder the list shows and offers the folders that hold it.
constexpr Rect kLocationBox = { 60, kMargin, 80, kWidth - kMargin };
constexpr Rect kListBox = { 88, kMargin, 88 + kRows* kRowHeight, kWidth - kMargin };
// The list ends at 88 + 12 * 16 = 280, so the custom area starts at 290. Changing the row count or
// height moves the custom area and the buttons with it.
constexpr SInt16 kCustomTop = kListBox.bottom + 10;
// With a pop-up extension the message shares its line with the pop-up menu.
constexpr Rect kShortMessageBox = { 10, kMargin, 26, 232 };
constexpr Rect kPopupBox = { 8, 240, 28, kWidth - kMargin };
constexpr MenuID kPopupMenuID = 0x7F00;
constexpr MenuID kLocationMenuID = 0x7F01;

// Items of a chooser, and of the save-changes question.
enum : DialogItemIndex { kAcceptItem = 1, kCancelItem = 2, kMessageItem = 3, kFieldItem = 4, kListItem = 5 };
// These numbers overlap the message and field items of the other choosers, so a hit of 3 has a
// meaning only together with the chooser's kind.
enum : DialogItemIndex { kDontSaveItem = 3, kQuestionItem = 4 };

constexpr UInt8 kUpArrow = 0x1E;
constexpr UInt8 kDownArrow = 0x1F;
constexpr char kLeftQuote = char(0xD2);
constexpr char kRightQuote = char(0xD3);

// The chooser whose Run is innermost. Filter and DrawList compare its dialog with the one they are
// given before touching it.
NavChooser* sCurrent = nullptr;
// The starting folder shared by the choosers: set by SetDefaultLocation and by an accepted choice,
// read by Run when the setup names no existing folder.
std::string sLocation;

// Takes left and top first, while Rect stores top and left first; the reordering happens here, so
// don't pass the arguments in Rect order.
Rect Box(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    return Rect { top, left, bottom, right };
}

DialogItemSpec Item(UInt8 type, const Rect& bounds, const std::string& text = {})
{
    DialogItemSpec spec;
    spec.type = type;
    spec.bounds = bounds;
    spec.text = text;
    return spec;
}

// The dialog made from items; null when it cannot be.
DialogRef MakeDialog(const std::vector<DialogItemSpec>& items, SInt16 width, SInt16 height, const std::string& title)
{
    std::vector<UInt8> bytes = DialogItemList::Flatten(items);
    Handle list = NewHandle(Size(bytes.size()));
    if (!list)
        return nullptr;
    std::memcpy(*list, bytes.data(), bytes.size());
    Rect bounds = Box(kOriginH, kOriginV, SInt16(kOriginH + width), SInt16(kOriginV + height));
    Str255 pascalTitle;
    pascalTitle[0] = UInt8(std::min<size_t>(title.size(), 255));
    std::memcpy(pascalTitle + 1, title.data(), pascalTitle[0]);
    DialogRef dialog
        = NewColorDialog(nullptr, &bounds, pascalTitle, true, movableDBoxProc, WindowRef(-1), false, 0, list);
    DisposeHandle(list);
    return dialog;
}

// Bottom and right edges lie outside, so a point between two adjoining boxes belongs to one of
// them.
bool Contains(const Rect& r, Point pt)
{
    return pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// Ignores the converter's success flag, for text that is merely shown. AcceptSave calls the
// converter itself, because there a name that doesn't convert must be refused.
std::string ToMacRoman(const std::string& utf8)
{
    std::string out;
    Utf8ToMacRoman(utf8, &out);
    return out;
}

// The error_code overload keeps a missing or unreadable path from throwing; such a path simply
// counts as no directory.
bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A path without a trailing separator (the root stays "/").
std::string Plain(const fs::path& path)
{
    // Normalising is done on the text alone: "/a/b/../c/" becomes "/a/c/", whose file name is
    // empty, and the parent step then gives "/a/c". Links on the disk are not followed, and "/" is
    // left alone because it has no relative part.
    fs::path normal = path.lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename())
        normal = normal.parent_path();
    return normal.string();
}

// On success the caller owns the descriptor and must dispose of it. When no reference can be made
// the descriptor is left untouched, so callers that dispose of it regardless start from a zeroed
// one.
OSErr MakeRefDesc(const std::string& path, AEDesc* desc)
{
    FSRef ref;
    OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    return err ? err : AECreateDesc(typeFSRef, &ref, sizeof ref, desc);
}

std::string SaveChangesQuestion(const NavChooserSetup& setup)
{
    // The quotes are Mac Roman bytes, so the file name joined to them must be Mac Roman too. For a
    // document Notes being closed the text reads: Save changes to the document “Notes” before
    // closing?
    std::string question
        = "Save changes to the document " + std::string(1, kLeftQuote) + setup.saveFileName + kRightQuote;
    if (setup.saveChangesAction == kNavSaveChangesClosingDocument)
        return question + " before closing?";
    if (setup.saveChangesAction == kNavSaveChangesQuittingApplication)
        return question + " before quitting?";
    return question + "?";
}

std::string DefaultTitle(NavChooserKind kind)
{
    switch (kind) {
    case NavChooserKind::GetFile:
        return "Open";
    case NavChooserKind::PutFile:
        return "Save";
    case NavChooserKind::ChooseFile:
        return "Choose a File";
    case NavChooserKind::ChooseFolder:
        return "Choose a Folder";
    case NavChooserKind::ChooseVolume:
        return "Choose a Volume";
    case NavChooserKind::AskSaveChanges:
        break;
    }
    return {};
}

std::string DefaultAction(NavChooserKind kind)
{
    switch (kind) {
    case NavChooserKind::GetFile:
        return "Open";
    case NavChooserKind::PutFile:
    case NavChooserKind::AskSaveChanges:
        return "Save";
    default:
        return "Choose";
    }
}

std::string OrDefault(const std::string& text, const std::string& fallback)
{
    return text.empty() ? fallback : text;
}

} // namespace

NavChooser::NavChooser(NavDialogRef context, NavChooserSetup setup)
    : mContext(context)
    , mSetup(std::move(setup))
{
}

// Run clears mDialog after disposing of the dialog, so a finished chooser doesn't dispose of it a
// second time here.
NavChooser::~NavChooser()
{
    if (mDialog)
        DisposeDialog(mDialog);
}

void NavChooser::SetDefaultLocation(const std::string& folder)
{
    sLocation = folder;
}

// Gives the global centre line of a visible row, counted from the top of the box and not from the
// first entry. Row 0 is at v = 60 + 88 + 8 = 156 and h = 80 + 12 + 40 = 132. It matches an entry's
// index only while the list is unscrolled.
Point NavChooser::RowPoint(size_t row)
{
    return Point { SInt16(kOriginV + kListBox.top + SInt16(row) * kRowHeight + kRowHeight / 2),
        SInt16(kOriginH + kListBox.left + 40) };
}

WindowRef NavChooser::Window() const
{
    return GetDialogWindow(mDialog);
}

// The names are in list order and unconverted, as the file system gave them, including the rows
// scrolled out of view.
std::vector<std::string> NavChooser::ListedNames() const
{
    std::vector<std::string> names;
    for (const Entry& entry : mEntries)
        names.push_back(entry.name);
    return names;
}

// Works once per chooser: a second call answers paramErr, even when the first one failed to open
// its dialog. The result stays in the members after the dialog is gone.
OSStatus NavChooser::Run()
{
    if (mRan)
        return paramErr;
    mRan = true;
    // A client callback may run another chooser inside this one. Keeping the outer pointer and
    // putting it back on both ways out lets the outer loop go on with its own object.
    NavChooser* outer = sCurrent;
    sCurrent = this;
    // The setup's folder comes first, then the remembered one, then the home folder. No dialog
    // exists yet, so this call fills the list without telling the client of a new location.
    GoTo(IsDirectory(mSetup.location) ? mSetup.location : IsDirectory(sLocation) ? sLocation : HomeFolder());
    // Must come before Open, which derives the window's size and the place of the buttons from the
    // agreed custom area.
    Negotiate();
    if (!Open()) {
        sCurrent = outer;
        return memFullErr;
    }
    Notify(kNavCBStart);
    while (mUserAction == kNavUserActionNone) {
        DialogItemIndex hit = 0;
        // Returns for a dialog item or for a pending hit from Filter. HandleHit may refuse the
        // hit, in which case no user action is set and the loop goes round again.
        ModalDialog(Filter, &hit);
        HandleHit(hit);
    }
    Notify(kNavCBTerminate);
    DisposeDialog(mDialog);
    mDialog = nullptr;
    // The pop-up buttons belong to the window and go with it, so the references are dropped along
    // with the dialog.
    mPopup = nullptr;
    mLocation = nullptr;
    sCurrent = outer;
    return noErr;
}

// The client sizes its custom area under the list until it leaves the rectangle as it is.
void NavChooser::Negotiate()
{
    // Starts with an empty rectangle at (12, 290), which is also what a client without a custom
    // area ends with.
    mCustomRect = Box(kMargin, kCustomTop, kMargin, kCustomTop);
    if (mSetup.kind == NavChooserKind::AskSaveChanges)
        return;
    for (int round = 0; round < kMaxNegotiations; ++round) {
        Rect before = mCustomRect;
        Notify(kNavCBCustomize);
        // Only the right and bottom edges of the answer count; the area is rebuilt from the fixed
        // corner. An answer of right 212 and bottom 350 gives 200 by 60. One asking for 700 wide
        // gets 600, and asking again then compares equal and ends the loop.
        SInt16 width = std::clamp<SInt16>(SInt16(mCustomRect.right - kMargin), 0, kMaxCustomWidth);
        SInt16 height = std::clamp<SInt16>(SInt16(mCustomRect.bottom - kCustomTop), 0, kMaxCustomHeight);
        mCustomRect = Box(kMargin, kCustomTop, SInt16(kMargin + width), SInt16(kCustomTop + height));
        if (std::memcmp(&before, &mCustomRect, sizeof before) == 0)
            break;
    }
}

// Builds the item list for the kind, then the dialog, and only then the parts that need a window:
// the draw routine, the field text and the pop-ups. Answers false when the dialog can't be made.
bool NavChooser::Open()
{
    std::vector<DialogItemSpec> items;
    SInt16 width = kWidth;
    SInt16 height = 0;
    std::string title;
    if (mSetup.kind == NavChooserKind::AskSaveChanges) {
        // The question has no list or custom area, so its layout is fixed: buttons at 70, window
        // height 70 + 20 + 12 = 102. Don't Save has to be third and the text fourth to agree with
        // the enum.
        SInt16 top = 70;
        items
            = { Item(ctrlItem + btnCtrl, Box(width - kMargin - kButtonWidth, top, width - kMargin, top + kButtonHeight),
                    OrDefault(mSetup.actionLabel, "Save")),
                  Item(ctrlItem + btnCtrl,
                      Box(width - kMargin - 2 * kButtonWidth - 10, top, width - kMargin - kButtonWidth - 10,
                          top + kButtonHeight),
                      OrDefault(mSetup.cancelLabel, "Cancel")),
                  Item(ctrlItem + btnCtrl, Box(kMargin, top, kMargin + 100, top + kButtonHeight), "Don't Save"),
                  Item(statText | itemDisable, Box(kMargin, 12, width - kMargin, 60),
                      OrDefault(mSetup.message, SaveChangesQuestion(mSetup))) };
        height = top + kButtonHeight + kMargin;
        title = mSetup.windowTitle;
    } else {
        bool preview = (mSetup.flags & kNavAllowPreviews) && mSetup.previewProc;
        // The preview sits to the right of the normal width, beside the list and equally high.
        // Without a preview the rectangle keeps its earlier value.
        if (preview)
            mPreviewRect = Box(kWidth, kListBox.top, kWidth + kPreviewWidth, kListBox.bottom);
        // Takes the wider of the two needs. With a preview that is at least 440 + 160 + 12 = 612;
        // a custom area 600 wide ends at 612 and asks for 624.
        width = std::max<SInt16>(
            SInt16(preview ? kWidth + kPreviewWidth + kMargin : kWidth), SInt16(mCustomRect.right + kMargin));
        // The gap of 10 is added just for a custom area that has height. An empty one puts the
        // buttons at 290, while one 60 high ends at 350 and puts them at 360.
        SInt16 top = SInt16(mCustomRect.bottom + (mCustomRect.bottom > mCustomRect.top ? 10 : 0));
        items
            = { Item(ctrlItem + btnCtrl, Box(width - kMargin - kButtonWidth, top, width - kMargin, top + kButtonHeight),
                    OrDefault(mSetup.actionLabel, DefaultAction(mSetup.kind))),
                  Item(ctrlItem + btnCtrl,
                      Box(width - kMargin - 2 * kButtonWidth - 10, top, width - kMargin - kButtonWidth - 10,
                          top + kButtonHeight),
                      OrDefault(mSetup.cancelLabel, "Cancel")),
                  Item(statText | itemDisable, HasPopup() ? kShortMessageBox : kMessageBox, mSetup.message),
                  Item(editText, kFieldBox), Item(userItem, kListBox) };
        height = top + kButtonHeight + kMargin;
        title = OrDefault(mSetup.windowTitle, DefaultTitle(mSetup.kind));
    }
    mDialog = MakeDialog(items, width, height, title);
    if (!mDialog)
        return false;
    SetDialogDefaultItem(mDialog, kAcceptItem);
    SetDialogCancelItem(mDialog, kCancelItem);
    if (mSetup.kind != NavChooserKind::AskSaveChanges) {
        // A user item takes its draw routine in place of a handle. The Dialog Manager calls it
        // with the dialog and item number, and DrawList finds the chooser from there.
        SetDialogItem(mDialog, kListItem, userItem, reinterpret_cast<Handle>(DrawList), nullptr);
        if (mSetup.kind == NavChooserKind::PutFile)
            SetFieldText(mSetup.saveFileName);
        if (HasPopup())
            MakePopup();
        MakeLocationPopup();
    }
    return true;
}

// Also decides the message box's width in Open, so the message leaves room for the pop-up menu on
// its line.
bool NavChooser::HasPopup() const
{
    return !mSetup.popupEntries.empty() && mSetup.kind != NavChooserKind::AskSaveChanges;
}

// A pop-up button in the dialog's window over a menu of the entries (Mac Roman) that it owns; null when either
// cannot be made.
ControlRef NavChooser::NewPopupButton(const Rect& box, MenuID id, const std::vector<std::string>& entries, size_t chosen)
{
    const Str255 noTitle = { 0 };
    MenuRef menu = NewMenu(id, noTitle);
    if (!menu)
        return nullptr;
    for (const std::string& entry : entries) {
        Str255 text;
        text[0] = UInt8(std::min<size_t>(entry.size(), 255));
        std::memcpy(text + 1, entry.data(), text[0]);
        // The literal form is needed because entries can be folder names: "a;b" would otherwise
        // become two items and a leading '-' a separator.
        AppendMenuItemText(menu, text);
    }
    SetPortWindowPort(Window());
    ControlRef control = NewControl(Window(), &box, noTitle, true, 0, 0, 0, kControlPopupButtonProc, 0);
    // Until the control has been given the menu, this method still owns it and has to dispose of
    // it itself.
    if (!control) {
        DisposeMenu(menu);
        return nullptr;
    }
    // From here the menu belongs to the control and must not be disposed of separately.
    SetControlData(control, 0, kControlPopupButtonOwnedMenuRefTag, sizeof menu, &menu);
    // The control was made with a maximum of 0, so the maximum is raised before the value is set;
    // otherwise the value would be held at 0. Values count from 1, so entry 0 is value 1.
    SetControlMaximum(control, SInt16(std::min<size_t>(entries.size(), 0x7FFF)));
    SetControlValue(control, SInt16(chosen + 1));
    return control;
}

// The pop-up menu of the pop-up extension's entries.
void NavChooser::MakePopup()
{
    mPopup = NewPopupButton(kPopupBox, kPopupMenuID, mSetup.popupEntries, mChosenPopup);
}

// The folder shown first, then each folder that holds it, up to the root.
std::vector<std::string> NavChooser::LocationFolders() const
{
    std::vector<std::string> folders;
    // For "/Users/me" this yields "/Users/me", "/Users" and "/". The root is its own parent, which
    // ends the loop after it has been added.
    for (fs::path folder(mFolder);; folder = folder.parent_path()) {
        folders.push_back(folder.string());
        if (folder == folder.parent_path() || !folder.has_relative_path())
            break;
    }
    return folders;
}

// Replaces the button outright, since its menu describes one folder's parents and is out of date
// after a move. Any copy of the old control reference is dead after this call.
void NavChooser::MakeLocationPopup()
{
    if (mLocation) {
        DisposeControl(mLocation);
        mLocation = nullptr;
    }
    std::vector<std::string> names;
    for (const std::string& folder : LocationFolders()) {
        // The root has an empty file name and would give a blank item, so its path "/" is shown
        // instead.
        std::string name = fs::path(folder).filename().string();
        names.push_back(ToMacRoman(name.empty() ? folder : name));
    }
    mLocation = NewPopupButton(kLocationBox, kLocationMenuID, names, 0);
}

// Recomputes the folders the menu was built from, so the index still fits as long as mFolder
// hasn't changed since. Index 0 is the folder already shown and needs no move.
void NavChooser::ChooseLocation(size_t index)
{
    std::vector<std::string> folders = LocationFolders();
    if (index == 0 || index >= folders.size())
        return;
    GoTo(folders[index]);
}

// Reached from a press on the button and from the client's own request; the second needs the value
// set here to make the button follow. The index must be within popupEntries, as it is used
// unchecked.
void NavChooser::ChoosePopupEntry(size_t index)
{
    mChosenPopup = index;
    if (mPopup)
        SetControlValue(mPopup, SInt16(index + 1));
    NavMenuItemSpec spec {};
    // The client learns the entry's index as its type, and Control takes the same number back for
    // kNavCtlSelectCustomType.
    spec.menuType = OSType(index);
    const std::string& name = mSetup.popupEntries[index];
    spec.menuItemName[0] = UInt8(std::min<size_t>(name.size(), 255));
    std::memcpy(spec.menuItemName + 1, name.data(), spec.menuItemName[0]);
    Notify(kNavCBPopupMenuSelect, &spec);
}

// Calls the client with a fresh record of the present state. The callback can call Control, which
// may move to another folder or queue a hit, so the caller can't assume the list is unchanged
// afterwards.
void NavChooser::Notify(NavEventCallbackMessage message, void* param, SInt16 itemHit)
{
    if (!mSetup.eventProc)
        return;
    NavCBRec record {};
    record.version = kNavCBRecVersion;
    record.context = mContext;
    record.window = Window();
    record.customRect = mCustomRect;
    record.previewRect = mPreviewRect;
    record.eventData.eventDataParms.param = param;
    record.eventData.itemHit = itemHit;
    record.userAction = mUserAction;
    // The client may draw and change the port, so the port is put back for the code that follows.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    mSetup.eventProc(message, &record, mSetup.clientData);
    SetPort(saved);
    // The rectangle is taken back for the sizing message alone; changes a client makes to the
    // record on other messages are dropped.
    if (message == kNavCBCustomize)
        mCustomRect = record.customRect;
}

// Sees an event before the Dialog Manager handles it. Answers true just when a pending hit is
// ready, and false otherwise so that the event gets its normal handling.
Boolean NavChooser::Filter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit)
{
    NavChooser* self = sCurrent;
    if (!self || self->mDialog != dialog || !event || !itemHit)
        return false;
    if (event->what == mouseDown) {
        // Kept because ModalDialog reports only an item number, while ClickList needs the place,
        // time and modifiers of the press.
        self->mLastClick = *event;
        Rect content {};
        GetWindowBounds(self->Window(), kWindowContentRgn, &content);
        Point local = { SInt16(event->where.v - content.top), SInt16(event->where.h - content.left) };
        bool inCustom = Contains(self->mCustomRect, local);
        // A press in the custom area isn't reported here, since HandleHit reports it with the
        // item's number. Reporting both would give the client the same click twice.
        if (!inCustom)
            self->Notify(kNavCBEvent, event);
        if (self->mPopup && Contains(kPopupBox, local)) {
            SetPortWindowPort(self->Window());
            // TrackControl answers 0 when the press ends without a choice. The value counts from
            // 1, hence the step down to an index.
            if (TrackControl(self->mPopup, local, nullptr))
                self->ChoosePopupEntry(size_t(GetControlValue(self->mPopup) - 1));
        }
        if (self->mLocation && Contains(kLocationBox, local)) {
            SetPortWindowPort(self->Window());
            if (TrackControl(self->mLocation, local, nullptr))
                self->ChooseLocation(size_t(GetControlValue(self->mLocation) - 1));
        }
    } else {
        self->Notify(kNavCBEvent, event);
    }
    UInt8 ch = UInt8(event->message & charCodeMask);
    bool key = event->what == keyDown || event->what == autoKey;
    bool asking = self->mSetup.kind == NavChooserKind::AskSaveChanges;
    // Command-D stands for Don't Save in the question; other choosers leave it to the normal
    // handling.
    if (asking && key && (event->modifiers & cmdKey) && (ch == 'd' || ch == 'D'))
        self->mPendingHit = kDontSaveItem;
    if (!asking && key && !(event->modifiers & cmdKey) && (ch == kUpArrow || ch == kDownArrow)) {
        self->StepSelection(ch == kDownArrow);
        event->what = nullEvent; // the list takes it, not the text field
    }
    // Tested after the client has been told of the event, so an accept or cancel it asks for in
    // that callback takes effect with this same event.
    if (!self->mPendingHit)
        return false;
    *itemHit = self->mPendingHit;
    self->mPendingHit = 0;
    return true;
}

// Turns an item number into an action. The kind is checked along with the number because item 3 is
// a button in the question and plain text elsewhere. A refused accept leaves the dialog open.
void NavChooser::HandleHit(DialogItemIndex hit)
{
    bool asking = mSetup.kind == NavChooserKind::AskSaveChanges;
    if (hit == kAcceptItem) {
        if (asking)
            Finish(kNavUserActionSaveChanges);
        else if (Accept())
            Finish(mSetup.kind == NavChooserKind::GetFile    ? kNavUserActionOpen
                    : mSetup.kind == NavChooserKind::PutFile ? kNavUserActionSaveAs
                                                             : kNavUserActionChoose);
    } else if (hit == kCancelItem) {
        Finish(kNavUserActionCancel);
    } else if (asking && hit == kDontSaveItem) {
        Finish(kNavUserActionDontSaveChanges);
    } else if (!asking && hit == kListItem) {
        // mFirstCustom is the item count before the client's items were added, normally 5, so its
        // first item is 6 and the test is strictly greater.
        ClickList(mLastClick);
    } else if (mFirstCustom > 0 && hit > mFirstCustom) {
        Notify(kNavCBEvent, &mLastClick, hit);
    }
}

// The action is set first because Notify copies it into the record, and it is also what ends Run's
// loop. The accept or cancel message goes out before the general one.
void NavChooser::Finish(NavUserAction action)
{
    mUserAction = action;
    Notify(action == kNavUserActionCancel ? kNavCBCancel : kNavCBAccept);
    Notify(kNavCBUserAction);
    // A cancelled chooser leaves the remembered folder as it was, and the question has no folder
    // of its own choosing to remember.
    if (action != kNavUserActionCancel && mSetup.kind != NavChooserKind::AskSaveChanges)
        sLocation = mFolder;
}

void NavChooser::ClickList(const EventRecord& click)
{
    Rect content {};
    GetWindowBounds(Window(), kWindowContentRgn, &content);
    // Turns the press into a row: with the content at 60, a press at v = 190 gives (190 - 60 - 88)
    // / 16 = 2, and with mTopRow 5 that is entry 7.
    long visible = (click.where.v - content.top - kListBox.top) / kRowHeight;
    size_t row = mTopRow + size_t(std::max(visible, 0L));
    // A press below the last entry drops the selection without a message to the client, and can't
    // count as the first half of a double click.
    if (visible < 0 || visible >= kRows || row >= mEntries.size()) {
        mSelected.clear();
        mLastClickRow = -1;
        InvalWindowRect(Window(), &kListBox);
        return;
    }
    // Both presses must hit the same row within the system's double-click time. The row is then
    // forgotten, so a third quick press starts a new pair instead of acting again.
    bool twice = long(row) == mLastClickRow && click.when - mLastClickWhen <= GetDblTime();
    mLastClickRow = twice ? -1 : long(row);
    mLastClickWhen = click.when;
    // With shift, and if the flag allows it, a press adds the row or takes it out again, so the
    // selection can become empty. Otherwise the row replaces the whole selection.
    if ((click.modifiers & shiftKey) && (mSetup.flags & kNavAllowMultipleFiles)) {
        auto found = std::find(mSelected.begin(), mSelected.end(), row);
        if (found == mSelected.end())
            mSelected.push_back(row);
        else
            mSelected.erase(found);
    } else {
        mSelected = { row };
    }
    SelectionChanged(row);
    if (!twice)
        return;
    if (mEntries[row].folder)
        GoTo((fs::path(mFolder) / mEntries[row].name).string());
    else if (mSetup.kind != NavChooserKind::ChooseFolder)
        mPendingHit = kAcceptItem;
}

// The down (or up) arrow picks the next (or previous) item alone, scrolling the list to it.
void NavChooser::StepSelection(bool down)
{
    if (mEntries.empty())
        return;
    size_t last = mEntries.size() - 1;
    // With nothing picked, down starts at the first entry and up at the last. Otherwise it moves
    // from the entry picked last and stops at the ends: in a list of 20, down from 19 stays at 19.
    size_t row = down ? 0 : last;
    if (!mSelected.empty()) {
        size_t from = mSelected.back();
        row = down ? std::min(from + 1, last) : (from > 0 ? from - 1 : 0);
    }
    mSelected = { row };
    SelectionChanged(row);
}

// Tells the client about the items picked now; row is the one picked last.
void NavChooser::SelectionChanged(size_t row)
{
    // Scrolls just far enough to show the row. With mTopRow 0 the rows 0 to 11 are visible, so row
    // 12 sets mTopRow to 12 - 12 + 1 = 1.
    if (row < mTopRow)
        mTopRow = row;
    else if (row >= mTopRow + kRows)
        mTopRow = row - kRows + 1;
    // Picking a file in a save chooser proposes its name. A folder leaves the typed name alone, so
    // the user can move about without losing it.
    if (mSetup.kind == NavChooserKind::PutFile && !mEntries[row].folder)
        SetFieldText(ToMacRoman(mEntries[row].name));
    InvalWindowRect(Window(), &kListBox);

    AEDescList selection {};
    AECreateList(nullptr, 0, false, &selection);
    for (size_t index : mSelected) {
        // Zeroed so that disposing is valid even if no reference could be made; such an entry is
        // left out of the list. The list keeps its own copy, so the item is disposed of on each
        // turn.
        AEDesc item {};
        if (MakeRefDesc((fs::path(mFolder) / mEntries[index].name).string(), &item) == noErr)
            AEPutDesc(&selection, 0, &item);
        AEDisposeDesc(&item);
    }
    Notify(kNavCBSelectEntry, &selection);
    AEDisposeDesc(&selection);
    if (mSetup.previewProc && (mSetup.flags & kNavAllowPreviews)) {
        NavCBRec record {};
        record.version = kNavCBRecVersion;
        record.context = mContext;
        record.window = Window();
        record.previewRect = mPreviewRect;
        mSetup.previewProc(&record, mSetup.clientData);
    }
}

// Decides whether the dialog may close, filling mChosen when it may. In the open and folder
// choosers typed text wins over the list selection, and a folder chooser with neither takes the
// folder shown.
bool NavChooser::Accept()
{
    std::string typed = MacRomanToUtf8(FieldText());
    switch (mSetup.kind) {
    case NavChooserKind::ChooseVolume:
        // The root is the one volume offered, whatever is typed or picked in the list.
        mChosen = { "/" };
        return true;
    case NavChooserKind::PutFile:
        if (!typed.empty())
            return AcceptSave(typed);
        break;
    default:
        if (!typed.empty())
            return AcceptOpen(Resolve(typed));
        if (mSelected.size() == 1)
            return AcceptOpen((fs::path(mFolder) / mEntries[mSelected.front()].name).string());
        if (!mSelected.empty())
            return AcceptSeveral();
        if (mSetup.kind == NavChooserKind::ChooseFolder) {
            mChosen = { mFolder };
            return true;
        }
    }
    SysBeep(1);
    return false;
}

// Several picked items: the files of a file chooser or the folders of a folder chooser.
bool NavChooser::AcceptSeveral()
{
    bool folders = mSetup.kind == NavChooserKind::ChooseFolder;
    mChosen.clear();
    for (size_t index : mSelected) {
        // Entries of the wrong sort are skipped: two files and a folder picked in a file chooser
        // give the two files, in the order they were picked. It fails when nothing fits.
        if (mEntries[index].folder == folders)
            mChosen.push_back((fs::path(mFolder) / mEntries[index].name).string());
    }
    if (!mChosen.empty())
        return true;
    SysBeep(1);
    return false;
}

// A folder is a place to go in a file chooser and a result in a folder chooser. Going there
// answers false, as the dialog must stay open.
bool NavChooser::AcceptOpen(const std::string& path)
{
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        if (mSetup.kind == NavChooserKind::ChooseFolder) {
            mChosen = { path };
            return true;
        }
        GoTo(path);
        SetFieldText("");
        return false;
    }
    // A typed name hasn't been through the list, so the type list and the client's filter are
    // applied to it here.
    if (fs::is_regular_file(status) && mSetup.kind != NavChooserKind::ChooseFolder && Shows(path, false)) {
        mChosen = { path };
        return true;
    }
    SysBeep(1);
    std::string macName;
    Utf8ToMacRoman(fs::path(path).filename().string(), &macName);
    const std::string name = std::string(1, kLeftQuote) + macName + kRightQuote;
    // Short, the reason first: the message line may share its width with the format pop-up.
    if (!fs::exists(status))
        TellCannotOpen("Not found: " + name);
    else if (mSetup.kind == NavChooserKind::ChooseFolder)
        TellCannotOpen("Not a folder: " + name);
    else
        TellCannotOpen("Cannot be opened here: " + name);
    return false;
}

void NavChooser::TellCannotOpen(const std::string& text)
{
    // Recorded even when there is no dialog to show it in. On screen the text takes the place of
    // the message and stays until another refusal replaces it.
    mRefusal = text;
    if (!mDialog)
        return;
    Str255 line;
    line[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(line + 1, text.data(), line[0]);
    DialogItemType type;
    Handle item;
    Rect box;
    GetDialogItem(mDialog, kMessageItem, &type, &item, &box);
    SetDialogItemText(item, line);
    InvalWindowRect(Window(), &box);
}

// Expects non-empty text, which Accept makes sure of, since the last character is read at once.
bool NavChooser::AcceptSave(const std::string& typed)
{
    std::string path = Resolve(typed);
    // The separator is tested on the typed text because Resolve strips it. An existing folder is
    // entered instead of being saved over, so typing "Docs" where Docs is a folder moves there.
    if (typed.back() == '/' || IsDirectory(path)) {
        GoTo(path);
        SetFieldText("");
        return false;
    }
    fs::path target(path);
    std::string name = target.filename().string();
    // The name may carry a path: "../a.txt" typed in "/Users/me" resolves to "/Users/a.txt",
    // giving the folder "/Users" and the name "a.txt". That folder must exist, and the name must
    // fit a Pascal string in Mac Roman.
    std::string folder = Plain(target.parent_path());
    std::string macName;
    if (name.empty() || name == "." || name == ".." || !IsDirectory(folder) || !Utf8ToMacRoman(name, &macName)
        || macName.size() > 255) {
        SysBeep(1);
        return false;
    }
    std::error_code ec;
    mReplacing = fs::exists(target, ec);
    if (mReplacing && !(mSetup.flags & kNavDontConfirmReplacement) && !ConfirmReplace())
        return false;
    // The folder becomes the current one, so Finish remembers where the item went. The result is
    // the folder in mChosen with the name kept apart in mSaveName, as the item may not exist yet.
    mFolder = folder;
    mChosen = { folder };
    mSaveName = macName;
    return true;
}

// Asks whether to replace the item the save would overwrite.
bool NavChooser::ConfirmReplace() const
{
    std::string name = FieldText();
    std::vector<DialogItemSpec> items = { Item(ctrlItem + btnCtrl, Box(300, 60, 380, 80), "Replace"),
        Item(ctrlItem + btnCtrl, Box(210, 60, 290, 80), "Cancel"),
        Item(statText | itemDisable, Box(kMargin, 12, 380, 50),
            std::string(1, kLeftQuote) + name + kRightQuote + " already exists. Do you want to replace it?") };
    DialogRef confirm = MakeDialog(items, 392, 92, "");
    // If the question can't be shown, the answer counts as no and nothing is replaced.
    if (!confirm)
        return false;
    SetDialogCancelItem(confirm, kCancelItem);
    DialogItemIndex hit = 0;
    while (hit != kAcceptItem && hit != kCancelItem)
        ModalDialog(nullptr, &hit);
    DisposeDialog(confirm);
    return hit == kAcceptItem;
}

// Moves the chooser to a folder. With a dialog open it also rebuilds the location pop-up and tells
// the client, after the list has been read, so the client finds the new state in place.
void NavChooser::GoTo(const std::string& folder)
{
    mFolder = Plain(folder);
    mSelected.clear();
    mLastClickRow = -1;
    Refresh();
    if (!mDialog)
        return;
    InvalWindowRect(Window(), &kListBox);
    MakeLocationPopup();
    AEDesc location {};
    if (MakeRefDesc(mFolder, &location) == noErr)
        Notify(kNavCBNewLocation, &location);
    AEDisposeDesc(&location);
}

void NavChooser::Refresh()
{
    mEntries.clear();
    // The selection holds indexes into mEntries and means nothing once the entries are read anew.
    mSelected.clear();
    mTopRow = 0;
    std::error_code ec;
    // Uses the error_code forms, so a folder that can't be read gives an empty list, and an error
    // midway ends it with the entries found so far.
    for (fs::directory_iterator it(mFolder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Names starting with "._" are left out whatever the flags say; other names starting with
        // a dot appear if the client allows invisible files.
        if (name.rfind("._", 0) == 0 || (name[0] == '.' && !(mSetup.flags & kNavAllowInvisibleFiles)))
            continue;
        std::error_code statError;
        bool folder = it->is_directory(statError);
        bool foldersOnly = mSetup.kind == NavChooserKind::ChooseFolder || mSetup.kind == NavChooserKind::ChooseVolume;
        if ((foldersOnly && !folder) || !Shows(it->path().string(), folder))
            continue;
        mEntries.push_back({ name, folder });
    }
    // Sorts by byte value with files and folders mixed, so "Zoo" comes before "apple".
    std::sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

// Whether the list may show the item: a file of a listed type (open dialogs with a type list; an untyped
// file by its extension's type) that the object filter lets through.
bool NavChooser::Shows(const std::string& path, bool folder) const
{
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
        return false;
    FSCatalogInfo info {};
    if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    FileInfo finder {};
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    bool typed = mSetup.kind == NavChooserKind::GetFile || mSetup.kind == NavChooserKind::ChooseFile;
    // Folders skip the type test, since the user has to be able to walk through them; they still
    // go to the client's filter.
    if (!folder && typed && !mSetup.anyType) {
        // An untyped item is matched by the type its extension maps to; the filter below still sees it untyped.
        OSType type = FileTypeOfItem(finder.fileType, fs::path(path).filename().string());
        if (std::find(mSetup.types.begin(), mSetup.types.end(), type) == mSetup.types.end())
            return false;
    }
    if (!mSetup.filterProc)
        return true;
    NavFileOrFolderInfo about {};
    about.isFolder = folder;
    about.visible = !(finder.finderFlags & kIsInvisible);
    if (folder) {
        about.fileAndFolder.folderInfo.folderType = 'fold';
    } else {
        about.fileAndFolder.fileInfo.finderInfo.fdType = finder.fileType;
        about.fileAndFolder.fileInfo.finderInfo.fdCreator = finder.fileCreator;
        about.fileAndFolder.fileInfo.finderInfo.fdFlags = finder.finderFlags;
        about.fileAndFolder.fileInfo.finderInfo.fdLocation = finder.location;
    }
    AEDesc item {};
    if (AECreateDesc(typeFSRef, &ref, sizeof ref, &item) != noErr)
        return false;
    bool shown = mSetup.filterProc(&item, &about, mSetup.clientData, kNavFilteringBrowserList);
    AEDisposeDesc(&item);
    return shown;
}

// Gives the field's Mac Roman bytes; convert them before using them as a path, as Accept does.
std::string NavChooser::FieldText() const
{
    Handle item = nullptr;
    GetDialogItem(mDialog, kFieldItem, nullptr, &item, nullptr);
    Str255 text;
    GetDialogItemText(item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void NavChooser::SetFieldText(const std::string& macRoman)
{
    Handle item = nullptr;
    GetDialogItem(mDialog, kFieldItem, nullptr, &item, nullptr);
    Str255 text;
    text[0] = UInt8(std::min<size_t>(macRoman.size(), 255));
    std::memcpy(text + 1, macRoman.data(), text[0]);
    SetDialogItemText(item, text);
    // Selects the whole text, so the next key typed replaces the proposed name.
    SelectDialogItemText(mDialog, kFieldItem, 0, text[0]);
    InvalWindowRect(Window(), &kFieldBox);
}

// A relative name counts from the folder shown: "../b" in "/a/c" gives "/a/b". An absolute one
// stands by itself.
std::string NavChooser::Resolve(const std::string& typed) const
{
    fs::path path(typed);
    return Plain(path.is_absolute() ? path : fs::path(mFolder) / path);
}

// Serves the client's requests, usually from within its event callback. The first group works
// without a dialog; the second needs both an open dialog and a parameter, and fails before looking
// at the selector if either is missing.
OSErr NavChooser::Control(NavCustomControlMessage selector, void* parms)
{
    switch (selector) {
    case kNavCtlAccept:
        // Queued and not carried out here, so the dialog isn't ended underneath the callback that
        // asked for it.
        mPendingHit = kAcceptItem;
        return noErr;
    case kNavCtlCancel:
    case kNavCtlTerminate:
        mPendingHit = kCancelItem;
        return noErr;
    case kNavCtlBrowserRedraw:
        Refresh();
        if (mDialog)
            InvalWindowRect(Window(), &kListBox);
        return noErr;
    case kNavCtlSetLocation: {
        std::string folder = PathOf(static_cast<const AEDesc*>(parms));
        if (!IsDirectory(folder))
            return paramErr;
        // With the dialog open this sends kNavCBNewLocation before returning, so the client's
        // event routine is entered again from inside its own request.
        GoTo(folder);
        return noErr;
    }
    case kNavCtlGetLocation:
        // The descriptor is created for the client, which has to dispose of it.
        return parms ? MakeRefDesc(mFolder, static_cast<AEDesc*>(parms)) : OSErr(paramErr);
    default:
        break;
    }
    if (!mDialog || !parms)
        return kNavCustomControlMessageFailedErr;
    switch (selector) {
    case kNavCtlAddControlList:
        return AddCustomItems(static_cast<Handle>(parms));
    case kNavCtlGetFirstControlID:
        *static_cast<UInt16*>(parms) = UInt16(mFirstCustom > 0 ? mFirstCustom : CountDITL(mDialog));
        return noErr;
    case kNavCtlSelectCustomType: {
        auto* spec = static_cast<NavMenuItemSpec*>(parms);
        // The type is an unsigned index, so one comparison covers the range; it also rejects each
        // value when there are no entries.
        if (spec->menuType >= mSetup.popupEntries.size())
            return paramErr;
        ChoosePopupEntry(spec->menuType);
        return noErr;
    }
    case kNavCtlGetEditFileName:
        *static_cast<CFStringRef*>(parms)
            = CFStringCreateWithCString(kCFAllocatorDefault, FieldText().c_str(), kCFStringEncodingMacRoman);
        return noErr;
    case kNavCtlSetEditFileName:
        SetFieldText(TextOf(static_cast<CFStringRef>(parms)));
        return noErr;
    default:
        return kNavInvalidCustomControlMessageErr;
    }
}

// Adds the client's items from a moved copy and reads the client's own handle without changing it.
// A list that doesn't parse is refused before the dialog is touched.
OSErr NavChooser::AddCustomItems(Handle items)
{
    std::vector<DialogItemSpec> specs;
    if (!*items || !DialogItemList::Parse(*items, size_t(GetHandleSize(items)), specs))
        return paramErr;
    // The items' places are relative to the custom area.
    for (DialogItemSpec& spec : specs) {
        // With the area at left 12 and top 290, an item at left 10 and top 5 lands at 22 and 295.
        // The overlay append takes places as window coordinates, so the shift has to be done
        // beforehand.
        spec.bounds.top += mCustomRect.top;
        spec.bounds.bottom += mCustomRect.top;
        spec.bounds.left += mCustomRect.left;
        spec.bounds.right += mCustomRect.left;
    }
    std::vector<UInt8> bytes = DialogItemList::Flatten(specs);
    Handle moved = NewHandle(Size(bytes.size()));
    if (!moved)
        return memFullErr;
    std::memcpy(*moved, bytes.data(), bytes.size());
    // Set by the first list alone, so a second list doesn't move the start, and items of both
    // lists pass HandleHit's test.
    if (mFirstCustom == 0)
        mFirstCustom = CountDITL(mDialog);
    AppendDITL(mDialog, moved, overlayDITL);
    DisposeHandle(moved);
    InvalWindowRect(Window(), &mCustomRect);
    return noErr;
}

// Gives an empty string for a missing descriptor, another type or a failed lookup; Control then
// finds no such directory and answers paramErr.
std::string NavChooser::PathOf(const AEDesc* desc)
{
    FSRef ref;
    if (!desc || desc->descriptorType != typeFSRef || AEGetDescData(desc, &ref, sizeof ref) != noErr)
        return {};
    UInt8 path[4096];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? std::string(reinterpret_cast<char*>(path)) : "";
}

std::string NavChooser::TextOf(CFStringRef text)
{
    if (!text)
        return {};
    CFIndex length = CFStringGetLength(text);
    // Mac Roman needs at most one byte for each UTF-16 unit, so the length is enough room.
    // Characters it lacks become '?', and the string is then cut to the bytes written.
    std::string out(size_t(length), '\0');
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false,
        reinterpret_cast<UInt8*>(out.data()), length, &used);
    out.resize(size_t(used));
    return out;
}

// Draws the visible part of the list, up to 12 entries from mTopRow, with a slash after folder
// names. It changes no state, so a redraw is asked for by invalidating the list's box.
void NavChooser::DrawList(DialogRef dialog, DialogItemIndex itemNo)
{
    NavChooser* self = sCurrent;
    if (!self || self->mDialog != dialog)
        return;
    Rect box {};
    GetDialogItem(dialog, itemNo, nullptr, nullptr, &box);
    EraseRect(&box);
    FrameRect(&box);
    for (size_t row = self->mTopRow; row < self->mEntries.size() && row < self->mTopRow + kRows; ++row) {
        const Entry& entry = self->mEntries[row];
        std::string text = ToMacRoman(entry.name) + (entry.folder ? "/" : "");
        Str255 pascal;
        pascal[0] = UInt8(std::min<size_t>(text.size(), 255));
        std::memcpy(pascal + 1, text.data(), pascal[0]);
        SInt16 top = SInt16(box.top + SInt16(row - self->mTopRow) * kRowHeight);
        // The baseline lies 4 above the row's lower edge: with the box at 88, the third visible
        // row starts at 120 and its text sits at 132.
        MoveTo(SInt16(box.left + 4), SInt16(top + kRowHeight - 4));
        DrawString(pascal);
        if (std::find(self->mSelected.begin(), self->mSelected.end(), row) != self->mSelected.end()) {
            // Inverted after the text is drawn, so the name shows reversed. The one-pixel inset
            // leaves the frame's side lines as they are.
            Rect line = Box(SInt16(box.left + 1), top, SInt16(box.right - 1), SInt16(top + kRowHeight));
            InvertRect(&line);
        }
    }
}

} // namespace toolbox
