// The layer palette's director: building the palette, following the current document, the preferences and the
// menus. The layer commands are in CLayerManagerDirectorCommands.cpp.

#include "documents/CLayerManagerDirector.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CDockPane.h"
#include "controls/CDocker.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLMDataPane.h"
#include "documents/CLayerManagerPalette.h"
#include "documents/CLayerManagerPane.h"
#include "documents/LayerSelectInfo.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CPaneBorder.h"
#include "views/CWindow.h"

// The live director, not owned through this pointer. The constructor sets it last, once the
// palette is built, and the destructor clears it only if it still points at the object going away,
// so a newer director is not lost.
CLayerManagerDirector* gLayerManagerInterface = nullptr;

namespace {

enum : short { kPaletteTitle = 3, kTitleSuffix = 1, kPaletteIcon = 8950 };
enum : OSType { kPaletteSignature = 'nlmp' };
// kListSpace is the menu bar and the data pane together, 16 + 12 = 28, so the three heights must
// change together. In a content pane 200 high the list runs from 16 to 188 and the data pane takes
// the last 12.
enum : short { kMenuBarHeight = 16, kDataPaneHeight = 12, kListSpace = 28 };
enum : long { kBottomBorder = 8, kTopBorder = 2 };
enum : short { kViewStateMenu = 8951, kShowMenu = 8952 };
// Menu marks: the dash for some of the selection, the lozenge for the source document's own window.
enum : CharParameter { kDashMark = 45, kLozengeMark = CharParameter(0xD7), kCloseQuote = CharParameter(0xD3) };
enum : short { kMoveItem = 6, kCopyItem = 7, kMoveToItem = 8, kCopyToItem = 9 };
// 'LMPS' 128: the byte offsets of the palette's settings.
enum : long {
    // The reader in MakeLayerManagerInterface and the writer in WriteLMPrefs share these offsets.
    // The show option takes two bytes, 6 and 7, high byte first, so a record needs at least 8
    // bytes. Moving an offset makes settings already saved read wrongly.
    kViewStateByte = 0,
    kReverseByte = 1,
    kExtendByte = 2,
    kScrollByte = 3,
    kOpticalPathByte = 4,
    kBackgroundThumbsByte = 5,
    kShowOptionWord = 6
};

// Layer criteria: the type-2 layers, the selected ones among them, and the selected layers of other types.
enum : unsigned long {
    // The low bits choose layer types and the top bit narrows the count to selected layers. 0x3FFD
    // is the low 14 bits without 0x2, so the last two masks have no type bit in common.
    kMarkerLayerCriteria = 0x2,
    kSelectedMarkerLayerCriteria = 0x80000002,
    kSelectedOtherLayerCriteria = 0x80003FFD
};

// Puts a mark of the caller's choice on the menu item of a command, where CheckMarkCmd only
// switches a check on or off. A command that is found in no menu is passed over silently.
void MarkCmd(long command, CharParameter mark)
{
    short menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    if (menu && item > 0)
        SetItemMark(menu, item, mark);
}

// The show option of each show command, and the sort order of each sort command.
struct CommandValue {
    long command;
    long value;
};
// Read in both directions: DoCommand goes from command to value, EnableCommands from the pane's
// current value back to the command to check. Each value must therefore stay unique in the table.
constexpr CommandValue kShowCommands[] = { { CLayerManagerDirector::kShowType, 0 },
    { CLayerManagerDirector::kShowTime, 1 }, { CLayerManagerDirector::kShowID, 2 },
    { CLayerManagerDirector::kShowName, 3 }, { CLayerManagerDirector::kShowRelativeTime, 4 } };
constexpr CommandValue kSortCommands[]
    = { { CLayerManagerDirector::kSortByName, kSortByName }, { CLayerManagerDirector::kSortByID, kSortByID },
          { CLayerManagerDirector::kSortByType, kSortByType }, { CLayerManagerDirector::kSortByTime, kSortByTime } };
// The change-type commands 1010 to 1022 and their layer types.
constexpr short kCommandTypes[] = { 1, 2, 16, 17, 14, 4, 5, 6, 7, 8, 9, 10, 11 };

// Gives null for a missing info as well as for a document of another kind, so callers must accept
// null. The cast of info is unchecked: call this only for reasons that carry a DocumentChange.
CBenchMainDocument* DocumentOf(void* info)
{
    if (!info)
        return nullptr;
    return dynamic_cast<CBenchMainDocument*>(static_cast<CApplication::DocumentChange*>(info)->document);
}

// The image windows of the desktop, front to back: the windows whose director is an image document.
std::vector<CWindow*> ImageWindows()
{
    std::vector<CWindow*> windows;
    if (!gDesktop)
        return windows;
    // Windows are numbered from 1. The order matters beyond this function: UpdateMoveTargetMenu
    // lists the windows in it, and GetTargetDocumentFromMenu finds the chosen one again by
    // position alone.
    for (long n = 1; n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        if (window && dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()))
            windows.push_back(window);
    }
    return windows;
}

} // namespace

CLayerManagerDirector::CLayerManagerDirector(CDirectorOwner* owner, CDocker* docker)
    : CDirector(owner)
    , itsPane(nullptr)
    , itsPalette(nullptr)
    , itsMenuBar(nullptr)
    , itsDataPane(nullptr)
    , itsDocker(docker)
    , itsDocument(nullptr)
    , storedCriteria(nullptr)
    , reverseSort(false)
    , extendSelection(false)
    , busy(false)
    , moving(false)
{
    // The director owns this handle, and the Disposer frees it on every way out, including a
    // failure while the palette is being built.
    Handle prefs = GetPrefResource(kPrefsType, kPrefsID, kUserPrefLevel);
    struct Disposer {
        Handle h;
        ~Disposer() { DisposeHandle(h); }
    } disposer { prefs };
    // A record shorter than the current layout is dropped whole, and the settings then keep their
    // defaults. Both copies of the pointer are cleared, or the Disposer would dispose the handle a
    // second time.
    if (prefs && GetHandleSize(prefs) < kPrefsSize) {
        DisposeHandle(prefs);
        prefs = disposer.h = nullptr;
    }
    if (prefs)
        extendSelection = (*prefs)[kExtendByte] != 0;
    // The palette has to exist before the director depends on the application: a document
    // activation goes straight to SetUpDependency, which uses itsPane without testing it.
    MakeLayerManagerInterface(prefs);
    if (gApplication)
        DependUpon(gApplication);
    gLayerManagerInterface = this;
}

CLayerManagerDirector::~CLayerManagerDirector()
{
    // WriteLMPrefs can fail for lack of memory, and an exception that leaves a destructor ends the
    // program. It runs first because it reads the settings from the list pane.
    try {
        WriteLMPrefs();
    } catch (...) {
        // The palette's settings are not worth a failure while the director goes.
    }
    if (storedCriteria)
        DisposeHandle(reinterpret_cast<Handle>(storedCriteria));
    // The palette stays in its dock: its list shows nothing more and asks this director nothing more.
    if (itsPane) {
        itsPane->SetArray(nullptr, nullptr);
        itsPane->IBureaucrat(nullptr);
    }
    if (gLayerManagerInterface == this)
        gLayerManagerInterface = nullptr;
}

void CLayerManagerDirector::MakeLayerManagerInterface(Handle prefs)
{
    // A dock from the pool is preferred, with the docker's first dock as the fallback. With
    // neither, or with no docker at all, construction fails as out of memory.
    CPaletteDock* dock = itsDocker ? itsDocker->GetDockFromPool() : nullptr;
    if (!dock && itsDocker)
        dock = itsDocker->GetDock(1);
    if (!dock)
        Failure(memFullErr, 0);
    itsPalette = new CLayerManagerPalette(dock, this);
    CPane* content = itsPalette->GetContentPane();
    // Hidden while its panes are put in, and shown again at the end once the saved settings are
    // applied.
    content->Hide();
    itsPalette->SetWantsServices(true, true);
    Str255 title;
    GetIndString(title, kStrings, kPaletteTitle);
    itsPalette->SetPaletteTitle(title);
    itsPalette->SetSignature(kPaletteSignature);
    itsPalette->SetShownAtFirstStart(true);
    itsPalette->SetIcon(kPaletteIcon);
    dock->AddPalette(itsPalette);
    itsPalette->MakeAvailableToUser(true);

    LongRect frame;
    content->GetFrame(&frame);
    short width = short(frame.right - frame.left);
    short height = short(frame.bottom - frame.top);
    itsMenuBar = new CMiniMBarPane(content, this, width, kMenuBarHeight, 0, 0, kMenuBarID, true);
    itsMenuBar->FitToEnclosure(true, false);
    itsMenuBar->SetBorder(new CPaneBorder(kBottomBorder));
    itsMenuBar->SetUnchecking(kViewStateMenu, true);
    itsMenuBar->SetUnchecking(kShowMenu, true);
    itsMenuBar->SetUnchecking(kChangeTypeMenu, true);
    itsMenuBar->SetDimOption(kChangeTypeMenu, dimNONE);

    auto* scrollPane = new CBetterScrollPane(content, this, width, short(height - kListSpace), 0, kMenuBarHeight,
        sizELASTIC, sizELASTIC, false, true, false);
    scrollPane->FitToEnclosure(true, false);
    LongRect scrollFrame;
    scrollPane->GetFrame(&scrollFrame);
    // The list is 2 pixels wider than the scroll pane's frame and starts at -1, so it overhangs by
    // one pixel on each side: in a frame 200 wide it spans -1 to 201.
    itsPane = new CLayerManagerPane(scrollPane, this, short(scrollFrame.right - scrollFrame.left + 2),
        short(scrollFrame.bottom - scrollFrame.top), -1, 0, sizELASTIC, sizELASTIC);
    scrollPane->InstallPanorama(itsPane);

    itsDataPane = new CLMDataPane(
        content, this, width, kDataPaneHeight, 0, short(height - kDataPaneHeight), sizELASTIC, sizFIXEDBOTTOM);
    itsDataPane->SetBorder(new CPaneBorder(kTopBorder));
    // The data pane hears of changes from the list directly, without this director passing them
    // on.
    itsDataPane->DependUpon(itsPane);

    // Without a usable record the list pane keeps the settings it was constructed with.
    if (prefs) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*prefs);
        itsPane->SetViewState(bytes[kViewStateByte]);
        // Put together byte by byte, so the result does not depend on the processor's byte order.
        // Bytes 0 and 3 give 3; the signed cast turns FF FF back into -1.
        itsPane->SetShowOption(SInt16(UInt16(bytes[kShowOptionWord] << 8 | bytes[kShowOptionWord + 1])));
        itsPane->SetScrollOption(bytes[kScrollByte]);
        itsPane->SetShowOpticalPath(bytes[kOpticalPathByte] != 0);
        itsPane->SetUpdateThumbsInBackground(bytes[kBackgroundThumbsByte] != 0);
    }
    content->Show();
    // The dock may have shown the content before the list was built in it: draw it all at the next update.
    content->Refresh();
}

void CLayerManagerDirector::WriteLMPrefs()
{
    if (!itsPane)
        return;
    // Cleared memory, so bytes of the record that have no setting are written as zero rather than
    // as leftovers.
    Handle prefs = NewHandleClear(kPrefsSize);
    FailIfNull(prefs);
    auto* bytes = reinterpret_cast<UInt8*>(*prefs);
    bytes[kViewStateByte] = UInt8(itsPane->GetViewState());
    bytes[kReverseByte] = reverseSort;
    bytes[kExtendByte] = extendSelection;
    bytes[kScrollByte] = UInt8(itsPane->GetScrollOption());
    bytes[kOpticalPathByte] = itsPane->GetShowOpticalPath();
    bytes[kBackgroundThumbsByte] = itsPane->GetUpdateThumbsInBackground();
    UInt16 show = UInt16(itsPane->GetShowOption());
    bytes[kShowOptionWord] = UInt8(show >> 8);
    bytes[kShowOptionWord + 1] = UInt8(show);
    // The handle is disposed here only when the call reports an error. After a zero result it must
    // be left alone.
    if (UpdateOrAddPrefResource(kPrefsType, kPrefsID, prefs, kUserPrefLevel) != 0)
        DisposeHandle(prefs);
}

// ---- Following the current document ---------------------------------------------------------------------

void CLayerManagerDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kDocumentActivated:
        SetUpDependency(DocumentOf(info));
        break;
    case kDocumentDeactivated:
        TearDownDependency(DocumentOf(info));
        break;
    case kDocumentNamed:
        // Renaming matters only for the document on show; the title must not change to the name of
        // another document.
        if (auto* document = dynamic_cast<CBenchMainDocument*>(provider); document && document == itsDocument)
            SetLMPaletteTitle(document);
        break;
    case CBenchMainDocument::kDocumentDestroyed:
        // Compares addresses only, so nothing is asked of the provider's own class while it is
        // going away. The list lets go of the layers before the pointer is dropped, and unlike
        // TearDownDependency no dependency is cancelled here.
        if (provider == static_cast<CCollaborator*>(itsDocument)) {
            itsPane->SetArray(nullptr, nullptr);
            ForgetDocument();
        }
        break;
    case kKickedIn:
        // The palette is shown in its dock already while it is being built.
        if (itsPane)
            itsPane->RemakeDragReceiver();
        break;
    case kLayerDropped:
        SysBeep(1);
        break;
    default:
        CDirector::ProviderChanged(provider, reason, info);
        break;
    }
}

void CLayerManagerDirector::SetUpDependency(CBenchMainDocument* document)
{
    // While busy is set, activations are ignored, as TearDownDependency ignores deactivations, so
    // windows coming and going during a longer operation do not switch the palette.
    if (busy || !document)
        return;
    if (itsDocument && itsDocument != document)
        CancelDependency(itsDocument);
    CLayerManager* manager = document->GetLayerManager();
    // While moving is set, the list and itsDocument stay as they are, but the dependency below is
    // still made. The pane gets the layer list together with its manager, which is where
    // GetLayerManager later finds it.
    if (manager && manager->GetLayerList() && !moving) {
        itsPane->SetArray(manager->GetLayerList(), manager);
        itsDocument = document;
        SetLMPaletteTitle(document);
    }
    DependUpon(document);
}

void CLayerManagerDirector::TearDownDependency(CBenchMainDocument* document)
{
    // A modal dialog in front deactivates the document's window, but the document stays the one being worked on:
    // the palette goes on showing its layers, as it does while the palette's own dialogs are up.
    if (busy || (gApplication && gApplication->CountDialogsUp() > 0))
        return;
    // The list is emptied even when document is null, which is what DocumentOf gives for a
    // document of another kind. Only the cancelling needs a real document.
    itsPane->SetArray(nullptr, nullptr);
    if (document)
        CancelDependency(document);
    itsDocument = nullptr;
    SetLMPaletteTitle(nullptr);
}

void CLayerManagerDirector::SetLMPaletteTitle(CBenchMainDocument* document)
{
    if (!itsPalette)
        return;
    Str255 text;
    // No document brings back the palette's plain title. Otherwise the title is the document's
    // name followed by the suffix string.
    if (!document) {
        GetIndString(text, kStrings, kPaletteTitle);
        itsPalette->SetPaletteTitle(text);
        return;
    }
    CBetterString title = document->GetName();
    GetIndString(text, kStrings, kTitleSuffix);
    title += text;
    title.GetPStr(text);
    itsPalette->SetPaletteTitle(text);
}

void CLayerManagerDirector::ForgetDocument()
{
    itsDocument = nullptr;
    SetLMPaletteTitle(nullptr);
}

CLayerManager* CLayerManagerDirector::GetLayerManager() const
{
    // The list pane is the authority on the current manager, not itsDocument, so commands act on
    // the layers actually shown. Null means that no document is shown, and callers must test for
    // it or use RequireLayerManager.
    return itsPane ? itsPane->GetLayerManager() : nullptr;
}

CBenchMainDocument* CLayerManagerDirector::GetDocument() const
{
    CLayerManager* manager = GetLayerManager();
    return manager ? CBenchMainDocument::Of(manager) : nullptr;
}

CLayerManager* CLayerManagerDirector::RequireLayerManager() const
{
    // For operations that cannot go on without a manager: it fails instead of returning null, so
    // callers need no test of their own.
    CLayerManager* manager = GetLayerManager();
    FailIfNull(manager);
    return manager;
}

short CLayerManagerDirector::FindDragTargetsInWindow(Point point)
{
    // A palette that is in no enclosure cannot be a drop target, so it is not asked.
    if (!itsPalette || !itsPalette->GetEnclosure())
        return kOverNothing;
    switch (itsPalette->TestDragTarget(point)) {
    case 0:
        return kOverTrash;
    case 1:
        return kOverNew;
    default:
        return kOverNothing;
    }
}

// ---- Commands and menus ----------------------------------------------------------------------------------

short CLayerManagerDirector::TypeOfCommand(long command)
{
    // 0 means that the command changes no type, and DoCommand relies on that as its test. Command
    // 1012, for example, is index 2 and gives type 16. The command range and the table must keep
    // the same length, 13.
    if (command < kFirstChangeType || command > kLastChangeType)
        return 0;
    return kCommandTypes[command - kFirstChangeType];
}

long CLayerManagerDirector::CommandOfType(short layerType)
{
    // The reverse of TypeOfCommand: type 14 stands at index 4 and gives command 1014. A type
    // missing from the table, such as 3, gives 0, and UpdateChangeTypeMenu then marks nothing.
    for (size_t n = 0; n < std::size(kCommandTypes); ++n) {
        if (kCommandTypes[n] == layerType)
            return kFirstChangeType + long(n);
    }
    return 0;
}

void CLayerManagerDirector::SortBy(short order)
{
    CLayerManager* manager = GetLayerManager();
    if (!manager)
        return;
    SetWatchCursor();
    // The direction goes along with every sort, so a change of reverseSort takes effect only when
    // this runs again.
    manager->SetSorting(order, true, reverseSort);
}

void CLayerManagerDirector::DoCommand(long command)
{
    CLayerManager* manager = GetLayerManager();
    for (const CommandValue& show : kShowCommands) {
        if (show.command == command) {
            itsPane->SetShowOption(show.value);
            return;
        }
    }
    for (const CommandValue& sort : kSortCommands) {
        if (sort.command == command) {
            SortBy(short(sort.value));
            return;
        }
    }
    if (TypeOfCommand(command)) {
        DoChangeType(command);
        return;
    }
    // A negative command carries a menu choice: negated, its high word is the menu and its low
    // word the item. Item 4 of menu 100 arrives as -6553604, since 100 * 65536 + 4 = 6553604. The
    // command ends here even if the item leads to no document.
    if (command < 0 && (-command) >> 16 == kMoveTargetMenu) {
        if (CBenchMainDocument* target = GetTargetDocumentFromMenu(short(-command & 0xFFFF)))
            MoveSelectedLayersToExistingDocument(target, (GetCurrentKeyModifiers() & optionKey) != 0);
        return;
    }
    switch (command) {
    case kNewImageLayer:
        CreateNewLayer(kImageLayer);
        break;
    case kNewMarkerLayer:
        CreateNewLayer(kMarkerLayer);
        break;
    case kNewType14Layer:
        CreateNewLayer(14);
        break;
    case kDeleteLayers:
        DeleteSelectedLayers();
        break;
    case kCloneLayers:
        CloneSelectedLayers();
        break;
    case kSplitLayers:
        SplitSelectedLayers();
        break;
    case kMoveToNewDocument:
        MoveSelectedLayersToNewDocument((GetCurrentKeyModifiers() & optionKey) != 0);
        break;
    case kCompositeLayers:
        CompositeSelectedLayers();
        break;
    case kAverageLayers:
        AverageSelectedLayers();
        break;
    case kMergeLayers:
        MergeSelectedLayers(2);
        break;
    case kSubtractBackground:
        SubtractBackgroundFromSelectedLayers();
        break;
    case kSideBySide:
        DoSideBySideImages();
        break;
    case kTransparentBackground:
        DoChangeTransBackground();
        break;
    case kLockLayers:
    case kUnlockLayers:
        LockSelections(command == kLockLayers);
        break;
    case kSelectAll:
        itsPane->DoCommand(CTable::kSelectAllCommand);
        break;
    case kSelectInverse:
        SelectInverse();
        break;
    case kDeselectAll:
        itsPane->DeselectAll(true);
        break;
    case kSelectMarkerLayers:
    case kSelectOtherLayers:
        SelectAllOfType(kMarkerLayer, command == kSelectOtherLayers);
        break;
    case kSelectSpecialDialog:
        DoSpecialDialog();
        break;
    case kSelectSpecialAgain:
        SelectSpecial(storedCriteria);
        break;
    case kExtendSelection:
        extendSelection = !extendSelection;
        break;
    case kCompactRows:
    case kFullRows:
        itsPane->SetViewState(command == kCompactRows ? CLayerManagerPane::kCompactRows : CLayerManagerPane::kFullRows);
        break;
    case kReverseSort:
        // The flag alone moves no layers, so the list is sorted again in its present order.
        // Without a manager the flag still flips and applies to the next sort.
        reverseSort = !reverseSort;
        if (manager)
            SortBy(manager->GetSortOrder());
        break;
    case kScrollToCurrent:
        // A toggle between 1 and 0; any other stored value becomes 1.
        itsPane->SetScrollOption(itsPane->GetScrollOption() == 1 ? 0 : 1);
        break;
    case kShowOpticalPath:
        itsPane->SetShowOpticalPath(!itsPane->GetShowOpticalPath());
        itsPane->RefreshViewMarkers();
        break;
    case kThumbsInBackground:
        itsPane->SetUpdateThumbsInBackground(!itsPane->GetUpdateThumbsInBackground());
        break;
    default:
        // Commands the palette does not know go nowhere: the application sends its layer commands here.
        break;
    }
}

void CLayerManagerDirector::UpdateMenus()
{
    CLayerManager* manager = GetLayerManager();
    if (!manager || !gBartender)
        return;
    long layers = manager->CountLayers();
    long selected = manager->CountSelections();
    EnableCommands(layers, selected);
    // The option key is read here to word the menu as move or copy, and once more in DoCommand
    // when the choice is carried out.
    UpdateMoveTargetMenu((GetCurrentKeyModifiers() & optionKey) != 0);
}

void CLayerManagerDirector::EnableCommands(long layers, long selected)
{
    CLayerManager* manager = GetLayerManager();
    CBartender* bar = gBartender;
    // These need no selection, and not even a layer. The whole method only turns commands on: one
    // whose condition fails keeps the state it came in with.
    for (long command : { kNewImageLayer, kNewMarkerLayer, kCompactRows, kFullRows, kShowType, kShowTime, kShowID,
             kShowRelativeTime, kSortByID, kSortByName, kSortByTime, kSortByType, kNoAction, kShowOpticalPath,
             kReverseSort, kScrollToCurrent, kThumbsInBackground })
        bar->EnableCmd(command);
    if (selected > 0) {
        for (long command : { kDeleteLayers, kCloneLayers, kSplitLayers, kMoveToNewDocument, kDeselectAll, kLockLayers,
                 kUnlockLayers, kNoActionWhenSelected1, kNoActionWhenSelected2, kTransparentBackground, kSideBySide })
            bar->EnableCmd(command);
        // Subtracting needs a background layer as well as a selection.
        if (CountBackgroundLayers() > 0)
            bar->EnableCmd(kSubtractBackground);
        UpdateTransBackgroundMenu();
        UpdateChangeTypeMenu();
    }
    if (selected > 1) {
        for (long command : { kCompositeLayers, kAverageLayers, kMergeLayers })
            bar->EnableCmd(command);
    }
    long viewState = itsPane->GetViewState();
    bar->CheckMarkCmd(viewState == CLayerManagerPane::kCompactRows ? kCompactRows : kFullRows, true);
    // Showing names can be chosen only with compact rows.
    if (viewState == CLayerManagerPane::kCompactRows)
        bar->EnableCmd(kShowName);
    for (const CommandValue& show : kShowCommands) {
        if (show.value == itsPane->GetShowOption())
            bar->CheckMarkCmd(show.command, true);
    }
    for (const CommandValue& sort : kSortCommands) {
        if (sort.value == manager->GetSortOrder())
            bar->CheckMarkCmd(sort.command, true);
    }
    bar->CheckMarkCmd(kShowOpticalPath, itsPane->GetShowOpticalPath());
    bar->CheckMarkCmd(kReverseSort, reverseSort);
    bar->CheckMarkCmd(kScrollToCurrent, itsPane->GetScrollOption() == 1);
    bar->CheckMarkCmd(kThumbsInBackground, itsPane->GetUpdateThumbsInBackground());
    if (selected < layers)
        bar->EnableCmd(kSelectAll);
    // Inverting is offered only for a partial selection; with none or all selected, the other
    // selection commands do the same.
    if (selected > 0 && selected < layers)
        bar->EnableCmd(kSelectInverse);
    long markers = manager->CountLayers(kMarkerLayerCriteria);
    long selectedMarkers = manager->CountLayers(kSelectedMarkerLayerCriteria);
    long selectedOthers = manager->CountLayers(kSelectedOtherLayerCriteria);
    // Each command is offered while it still has a layer to add. With 10 layers, 3 of them
    // markers, and 2 markers and all 7 others selected, 2 < 3 enables the first and 7 < 7 leaves
    // the second alone.
    if (selectedMarkers < markers)
        bar->EnableCmd(kSelectMarkerLayers);
    if (selectedOthers < layers - markers)
        bar->EnableCmd(kSelectOtherLayers);
    if (layers > 0) {
        bar->EnableCmd(kSelectSpecialDialog);
        bar->EnableCmd(kExtendSelection);
    }
    // Repeating needs criteria kept from before; the handle is null in a new director.
    if (layers > 0 && storedCriteria)
        bar->EnableCmd(kSelectSpecialAgain);
    bar->CheckMarkCmd(kExtendSelection, extendSelection);
}

void CLayerManagerDirector::UpdateTransBackgroundMenu()
{
    if (!gBartender)
        return;
    // Three states: 1 is a mixed selection and gets the dash, 2 gets the check mark, and anything
    // else clears it.
    short state = CountTransBackgroundLayers();
    if (state == 1)
        MarkCmd(kTransparentBackground, kDashMark);
    else
        gBartender->CheckMarkCmd(kTransparentBackground, state == 2);
}

void CLayerManagerDirector::UpdateChangeTypeMenu()
{
    if (!gBartender)
        return;
    // A selection of mixed types puts a dash on several commands, one for each type present that
    // has a command.
    for (CLayer* layer : SelectedLayers()) {
        if (long command = CommandOfType(layer->GetLayerType()))
            MarkCmd(command, kDashMark);
    }
}

CBenchMainDocument* CLayerManagerDirector::GetTargetDocumentFromMenu(short item)
{
    // Item 1 is the heading and item 2 the dividing line, so windows start at item 3: item 4 is
    // index 1, the second image window. The window list is gathered anew, hence the range test
    // below.
    if (item < 3)
        return nullptr;
    std::vector<CWindow*> windows = ImageWindows();
    size_t index = size_t(item - 3);
    if (index >= windows.size())
        return nullptr;
    return dynamic_cast<CBenchMainDocument*>(windows[index]->GetSupervisor());
}

void CLayerManagerDirector::UpdateMoveTargetMenu(Boolean copy)
{
    if (!itsMenuBar)
        return;
    MenuHandle menu = itsMenuBar->GetRealMenu(kMoveTargetMenu);
    if (!menu)
        return;
    // Deleting always takes item 2, because the items after it move up. Only the heading stays,
    // and it is reworded below.
    while (CountMenuItems(menu) > 1)
        DeleteMenuItem(menu, 2);
    Str255 text;
    GetIndString(text, kTransferStrings, copy ? kCopyItem : kMoveItem);
    SetMenuItemText(menu, 1, text);
    CBenchMainDocument* source = GetDocument();
    Boolean anySelected = GetLayerManager() && GetLayerManager()->CountSelections() > 0;
    std::vector<CWindow*> windows = ImageWindows();
    if (!windows.empty()) {
        // A Pascal string of length 2: to AppendMenu the hyphen means a dividing line and the
        // parenthesis a dimmed item. It is added only when windows follow.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x02-("));
        DisableMenuItem(menu, CountMenuItems(menu));
    }
    for (CWindow* window : windows) {
        CBetterString entry(kTransferStrings, copy ? kCopyToItem : kMoveToItem);
        Str255 title;
        window->GetTitle(title);
        entry += title;
        entry += char(kCloseQuote);
        Str255 itemText;
        entry.GetPStr(itemText);
        // Set as text, so that characters of the title are not read as menu metacharacters.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01 "));
        // The item just appended is the last one, so the count is its number.
        short item = CountMenuItems(menu);
        SetMenuItemText(menu, item, itemText);
        // With no source document this compares against null and no window counts as its own,
        // since ImageWindows returns only windows that have a supervisor.
        Boolean own = window->GetSupervisor() == static_cast<CBureaucrat*>(source);
        if (anySelected && !own) {
            EnableMenuItem(menu, item);
        } else {
            // Two cases end here: nothing is selected, which dims every window, or the window
            // belongs to the source document, which cannot be its own target and is also marked.
            DisableMenuItem(menu, item);
            if (own)
                SetItemMark(menu, item, kLozengeMark);
        }
    }
}
