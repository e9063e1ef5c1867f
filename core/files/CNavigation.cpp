/*
 * Wraps one Navigation Services dialog from its set-up to its answer. The setters fill mOptions,
 * mTypeList and mFormats; a Pick method then hands RunDialog two lambdas, one that sets the state
 * and creates the dialog and one that turns the reply into the caller's result. While NavDialogRun
 * runs, the system calls the static callbacks, which get the object back from the user data
 * pointer and pass on to the virtual DoNav methods. Nothing here sets the state back to ready
 * after a dialog, so a second Pick on the same object fails with kErrNavigationState.
 */
#include "files/CNavigation.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/FileTypeMapping.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CNavSession.h"
#include "views/DrawingUtilities.h"

#include <climits>
#include <cstring>
#include <filesystem>

namespace {

constexpr NavDialogOptionFlags kInitialFlags = kNavDontAutoTranslate | kNavDontAddTranslateItems | kNavAllowPreviews;
constexpr OSType kAnyCreator = '****';
constexpr ResID kDefaultTypeListID = 128;
// The bytes before the first type code: a list of n types takes this plus 4 * n bytes.
constexpr size_t kTypeListHeader = offsetof(NavTypeList, osType);
constexpr DialogItemType kControlKind = 4;

short TypeCount(NavTypeListHandle list)
{
    return (**list).osTypeCount;
}

// An 'open' resource holds its list big-endian: in this program's order it is the list the wrapper keeps.
// False when the count does not fit the handle.
bool TypeListToHostOrder(Handle list)
{
    // Both checks come before the first write, so a refused handle keeps its contents.
    size_t size = size_t(GetHandleSize(list));
    if (size < kTypeListHeader)
        return false;
    auto* bytes = reinterpret_cast<UInt8*>(*list);
    short count = toolbox::LoadSignedBE16(bytes + offsetof(NavTypeList, osTypeCount));
    // A negative count is refused first, since as a size_t it would become huge and the product
    // could wrap. A count of 3 needs the header plus 12 bytes.
    if (count < 0 || kTypeListHeader + 4 * size_t(count) > size)
        return false;
    // The conversion is done in place: each value is read big-endian before its own bytes are
    // overwritten.
    auto* header = reinterpret_cast<NavTypeList*>(*list);
    header->componentSignature = toolbox::LoadBE32(bytes);
    header->osTypeCount = count;
    for (short i = 0; i < count; ++i) {
        OSType type = toolbox::LoadBE32(bytes + kTypeListHeader + 4 * size_t(i));
        std::memcpy(bytes + kTypeListHeader + 4 * size_t(i), &type, sizeof type);
    }
    return true;
}

// The item's own type, or for an untyped one the type its name's extension stands for.
OSType TypeOrExtensionType(const FSRef& ref, OSType stored)
{
    UInt8 path[PATH_MAX];
    // A stored type wins without asking for the path; if no path can be made, the answer is the
    // stored 0.
    if (stored || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return stored;
    return toolbox::FileTypeOfItem(stored, std::filesystem::path(reinterpret_cast<const char*>(path)).filename().string());
}

} // namespace

CNavigation::CNavigation()
    : mState(kStateMade)
    , mOptions {}
    , mTypeList(nullptr)
    , mDialog(nullptr)
    , mWindow(nullptr)
    , mCustomAreaUp(false)
    , mChosenFormatIndex(0)
{
    // The state must already be kStateMade here, as CommonInit checks it. Called from the
    // constructor, this runs CNavigation's own version, not a subclass's override.
    CommonInit();
}

CNavigation::~CNavigation()
{
    // The dialog goes before the type list and strings it was made with. The popupExtension array
    // is not released with the strings, because it is the one mFormats hands out.
    if (mDialog)
        NavDialogDispose(mDialog);
    if (mTypeList)
        DisposeHandle(reinterpret_cast<Handle>(mTypeList));
    for (CFStringRef text : { mOptions.clientName, mOptions.windowTitle, mOptions.message, mOptions.saveFileName })
        if (text)
            CFRelease(text);
}

void CNavigation::CommonInit()
{
    CheckForState(kStateMade);
    mTypeList = nullptr;
    mDialog = nullptr;
    mWindow = nullptr;
    mCustomAreaUp = false;
    mChosenFormatIndex = 0;
    // The defaults fill the whole structure, so the flags and the client name have to be set after
    // this call.
    FailIfOSErr(NavGetDefaultDialogCreationOptions(&mOptions));
    mOptions.optionFlags = kInitialFlags;
    if (gApplication) {
        Str255 name;
        gApplication->GetElementName(name);
        mOptions.clientName = CFStringCreateWithPascalString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    }
    mState = kStateReady;
}

void CNavigation::CheckForState(short state)
{
    if (mState != state)
        Failure(kErrNavigationState, 0);
}

void CNavigation::CommonPrep()
{
    InitCursor();
}

OSStatus CNavigation::CommonDialog(NavReplyRecord* reply)
{
    OSStatus error = NavDialogRun(mDialog);
    // Set before the error is looked at, so that a dialog that failed or was cancelled also counts
    // as run and CommonCleanUp accepts it.
    mState = kStateDialogRun;
    if (error)
        return error;
    return NavDialogGetReply(mDialog, reply);
}

void CNavigation::CommonCleanUp()
{
    CheckForState(kStateDialogRun);
    if (mDialog)
        NavDialogDispose(mDialog);
    // A null dialog keeps the destructor from disposing of it a second time.
    mDialog = nullptr;
    ClearFileTypeList();
}

template <typename Make, typename Read> bool CNavigation::RunDialog(Make make, Read read)
{
    CheckForState(kStateReady);
    CommonPrep();
    // The lambda leaves the ready state before it creates the dialog, so an object whose dialog
    // could not be made cannot be used for another try.
    FailIfOSErr(make());
    // Zeroed because the guard disposes of the reply even when CommonDialog never filled it. The
    // guard also covers a failure raised in read.
    NavReplyRecord reply {};
    struct ReplyGuard {
        NavReplyRecord* reply;
        ~ReplyGuard() { NavDisposeReply(reply); }
    } guard { &reply };
    OSStatus error = CommonDialog(&reply);
    // Cancelling can show as an error or as the user action, and has to be recognised before
    // FailIfOSErr, which would otherwise report it as a failure.
    bool cancelled = error == userCanceledErr || NavDialogGetUserAction(mDialog) == kNavUserActionCancel;
    if (cancelled)
        return false;
    FailIfOSErr(error);
    read(reply);
    return true;
}

bool CNavigation::PickSingleFileToOpen(MFileSpec& spec, unsigned long* type)
{
    return RunDialog(
        [&] {
            mOptions.optionFlags &= ~kNavAllowMultipleFiles;
            mState = kStateOpenDialog;
            return NavCreateGetFileDialog(
                &mOptions, mTypeList, EventCallback, PreviewCallback, FilterCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) {
            spec = MFileSpec(CNavSession::FirstSelected(reply));
            if (type) {
                unsigned long creator = 0;
                spec.GetCreatorType(creator, *type);
            }
        });
}

bool CNavigation::PickMultipleFilesToOpen(AEDesc* files)
{
    return RunDialog(
        [&] {
            mOptions.optionFlags |= kNavAllowMultipleFiles;
            mState = kStateOpenDialog;
            return NavCreateGetFileDialog(
                &mOptions, mTypeList, EventCallback, PreviewCallback, FilterCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) {
            if (files)
                FailIfOSErr(AEDuplicateDesc(&reply.selection, files));
        });
}

bool CNavigation::PickSingleFileForSave(MFileSpec& spec, unsigned long type)
{
    return RunDialog(
        [&] {
            mState = kStateSaveDialog;
            return NavCreatePutFileDialog(&mOptions, OSType(type), kAnyCreator, EventCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) {
            Str255 name;
            // The typed name must convert to Mac Roman and fit a Str255; otherwise the save fails
            // with bdNamErr instead of using an altered name.
            if (!reply.saveFileName
                || !CFStringGetPascalString(reply.saveFileName, name, sizeof name, kCFStringEncodingMacRoman))
                Failure(bdNamErr, 0);
            spec = MFileSpec(MFileSpec(CNavSession::FirstSelected(reply)), CBetterString(name));
        });
}

bool CNavigation::PickFolder(MFileSpec& spec)
{
    return RunDialog(
        [&] {
            mState = kStateFolderDialog;
            return NavCreateChooseFolderDialog(&mOptions, EventCallback, FilterCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) { spec = MFileSpec(CNavSession::FirstSelected(reply)); });
}

bool CNavigation::PickFile(MFileSpec& spec)
{
    return RunDialog(
        [&] {
            mState = kStateFileDialog;
            return NavCreateChooseFileDialog(
                &mOptions, mTypeList, EventCallback, PreviewCallback, FilterCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) { spec = MFileSpec(CNavSession::FirstSelected(reply)); });
}

bool CNavigation::PickVolume(MFileSpec& spec)
{
    return RunDialog(
        [&] {
            mState = kStateVolumeDialog;
            return NavCreateChooseVolumeDialog(&mOptions, EventCallback, FilterCallback, this, &mDialog);
        },
        [&](const NavReplyRecord& reply) { spec = MFileSpec(CNavSession::FirstSelected(reply)); });
}

void CNavigation::SetOptionFlagsForNextDialog(unsigned long flags)
{
    mOptions.optionFlags = NavDialogOptionFlags(flags);
}

// Replaces everything set so far, flags and format popup included. The string references are
// copied without being retained and the destructor releases them, so the caller gives its
// references up.
void CNavigation::SetOptionsForNextDialog(const NavDialogCreationOptions& options)
{
    mOptions = options;
}

void CNavigation::GetOptionsFlagsForNextDialog(unsigned long* outOptionFlags)
{
    QX_ASSERT(outOptionFlags);
    *outOptionFlags = mOptions.optionFlags;
}

void CNavigation::GetOptionsForNextDialog(NavDialogCreationOptions* outOptions)
{
    QX_ASSERT(outOptions);
    *outOptions = mOptions;
}

void CNavigation::ReplaceString(CFStringRef* field, const unsigned char* text)
{
    // The new string is made before the old one is released, so a failure leaves the field with
    // its old, still valid value.
    CFStringRef made = CFStringCreateWithPascalString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
    FailIfNull(made);
    if (*field)
        CFRelease(*field);
    *field = made;
}

void CNavigation::SetWindowTitleForNextDialogFromPascalString(const unsigned char* title)
{
    ReplaceString(&mOptions.windowTitle, title);
}

void CNavigation::SetPromptForNextDialogFromPascalString(const unsigned char* prompt)
{
    ReplaceString(&mOptions.message, prompt);
}

void CNavigation::SetDefaultFilenameForNextDialogFromPascalString(const unsigned char* name)
{
    ReplaceString(&mOptions.saveFileName, name);
}

// Only remembered here; DoNavEvent applies it when the dialog reports kNavCBStart.
void CNavigation::SetStartFolderForNextDialog(const MFileSpec& folder)
{
    mStartFolder = folder;
    mHasStartFolder = true;
}

void CNavigation::ClearFileTypeList()
{
    if (mTypeList)
        DisposeHandle(reinterpret_cast<Handle>(mTypeList));
    mTypeList = nullptr;
}

void CNavigation::AddFileTypeToList(unsigned long type)
{
    if (FileTypeIsInList(type))
        return;
    if (!mTypeList) {
        // A cleared handle of header size is a valid list with a count of 0, which the code below
        // then extends.
        Handle list = NewHandleClear(kTypeListHeader);
        if (!list)
            Failure(memFullErr, 0);
        mTypeList = reinterpret_cast<NavTypeListHandle>(list);
        (**mTypeList).componentSignature = gSignature;
    }
    Handle list = reinterpret_cast<Handle>(mTypeList);
    short count = TypeCount(mTypeList);
    // With two types listed, the handle grows to the header plus 12 bytes, the new code goes in at
    // header plus 8 and the count becomes 3. The count is raised last, so a failed growth leaves
    // the old list valid.
    SetHandleSize(list, Size(kTypeListHeader + 4 * size_t(count + 1)));
    FailIfOSErr(MemError());
    OSType added = OSType(type);
    // The handle is dereferenced only after the resize, which may have moved the block.
    std::memcpy(*list + kTypeListHeader + 4 * size_t(count), &added, sizeof added);
    (**mTypeList).osTypeCount = short(count + 1);
}

void CNavigation::MakeDefaultFileTypeList()
{
    ClearFileTypeList();
    Handle resource = GetResource('open', kDefaultTypeListID);
    if (!resource)
        return;
    HNoPurge(resource);
    // Detaching makes the handle this object's own to dispose of. It also keeps the byte swapping
    // away from the Resource Manager's copy, which a later call would otherwise swap back.
    DetachResource(resource);
    if (!TypeListToHostOrder(resource)) {
        DisposeHandle(resource);
        return;
    }
    mTypeList = reinterpret_cast<NavTypeListHandle>(resource);
}

bool CNavigation::FileTypeIsInList(unsigned long type)
{
    if (!mTypeList)
        return false;
    short count = TypeCount(mTypeList);
    const char* types = *reinterpret_cast<Handle>(mTypeList) + kTypeListHeader;
    for (short i = 0; i < count; ++i) {
        OSType listed;
        std::memcpy(&listed, types + 4 * i, sizeof listed);
        if (listed == OSType(type))
            return true;
    }
    return false;
}

void CNavigation::AppendFormatType(const unsigned char* name)
{
    CFStringRef entry = CFStringCreateWithPascalString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    FailIfNull(entry);
    mFormats.Append(entry);
    CFRelease(entry);
    // Taken again after each append, so the options carry the array as it now stands.
    mOptions.popupExtension = mFormats.GetArrayRef();
}

long CNavigation::GetChosenFormatIndex()
{
    // Stays 0 until the user picks from the popup, so 0 does not prove that a choice was made.
    return mChosenFormatIndex;
}

// ---- Callbacks and hooks ----------------------------------------------------------------------------------

void CNavigation::EventCallback(NavEventCallbackMessage message, NavCBRecPtr record, void* data)
{
    if (data)
        static_cast<CNavigation*>(data)->DoNavEvent(message, record);
}

Boolean CNavigation::PreviewCallback(NavCBRecPtr record, void* data)
{
    return data && static_cast<CNavigation*>(data)->DoNavPreview(record);
}

Boolean CNavigation::FilterCallback(AEDesc* item, void* info, void* data, NavFilterModes mode)
{
    return data && static_cast<CNavigation*>(data)->DoNavFilter(item, info, mode);
}

void CNavigation::DoNavEvent(long message, NavCBRec* record)
{
    PortStateSaver drawingState;
    switch (message) {
    case kNavCBEvent: {
        EventRecord* event = record->eventData.eventDataParms.event;
        try {
            // The dialog is modal, so the application sees these events only through this call; it
            // needs them to keep its other windows drawn.
            if (event && (event->what == nullEvent || event->what == updateEvt || event->what == activateEvt)) {
                if (gApplication)
                    gApplication->ProcessExternEvent(event);
            } else if (event && event->what == mouseDown) {
                RepackageCustomItemHit(record);
            }
        } catch (const CException&) {
            // Drawing other windows or a custom item's action must not end the dialog.
        }
        break;
    }
    case kNavCBCustomize:
        // An override asks for room by changing the rectangle; left alone, no custom area is
        // requested.
        NegotiateCustomArea(&record->customRect);
        break;
    case kNavCBStart:
        mWindow = record->window;
        if (mHasStartFolder) {
            FSRef folder = mStartFolder.GetResolvedFSRef(false);
            AEDesc location {};
            if (AECreateDesc(typeFSRef, &folder, sizeof folder, &location) == noErr) {
                // A folder that has gone meanwhile leaves the dialog where it starts anyway.
                NavCustomControl(record->context, kNavCtlSetLocation, &location);
                AEDisposeDesc(&location);
            }
        }
        if (record->customRect.bottom > 0 && record->customRect.right >= 1) {
            // Set before the hook runs, so that SetUpCustomArea can already reach its items
            // through GetCustomControl.
            mCustomAreaUp = true;
            SetUpCustomArea(&record->customRect, record);
        }
        break;
    case kNavCBTerminate:
        // The flag is still up during the hook, which is therefore the last place to read custom
        // control values; afterwards GetCustomControlValue answers 0.
        if (mCustomAreaUp)
            TearDownCustomArea();
        mCustomAreaUp = false;
        break;
    case kNavCBPopupMenuSelect:
        DoNavCustomPopUpSelection(static_cast<NavMenuItemSpec*>(record->eventData.eventDataParms.param), record);
        break;
    default:
        break;
    }
}

bool CNavigation::DoNavPreview(NavCBRec* record)
{
    DrawPreview(record->window, &record->previewRect);
    // True tells Navigation Services that the preview is handled here, so it draws none of its
    // own.
    return true;
}

bool CNavigation::DoNavFilter(AEDesc* item, void* info, short)
{
    auto* about = static_cast<NavFileOrFolderInfo*>(info);
    if (!item || !about)
        return false;
    bool folder = about->isFolder;
    unsigned long type
        = folder ? about->fileAndFolder.folderInfo.folderType : about->fileAndFolder.fileInfo.finderInfo.fdType;
    // The descriptor type picks the ShouldDisplayObject overload, so a subclass that filters has
    // to override both. Folders keep their stored type, and an item of another descriptor type is
    // hidden.
    if (item->descriptorType == typeFSRef) {
        FSRef ref;
        FailIfOSErr(AEGetDescData(item, &ref, sizeof ref));
        if (!folder)
            type = TypeOrExtensionType(ref, OSType(type));
        return ShouldDisplayObject(&ref, type, folder);
    }
    if (item->descriptorType == typeFSS) {
        FSSpec spec;
        FailIfOSErr(AEGetDescData(item, &spec, sizeof spec));
        if (!folder)
            type = toolbox::FileTypeOfItem(
                OSType(type), std::string_view(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]));
        return ShouldDisplayObject(&spec, type, folder);
    }
    return false;
}

void CNavigation::DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec*)
{
    if (item)
        mChosenFormatIndex = long(item->menuType);
}

short CNavigation::FirstCustomItem()
{
    UInt16 first = 0;
    if (mDialog)
        NavCustomControl(mDialog, kNavCtlGetFirstControlID, &first);
    return short(first);
}

void CNavigation::RepackageCustomItemHit(NavCBRec* record)
{
    UInt16 hit = UInt16(record->eventData.itemHit);
    // An item hit of -1 reads as 65535 in 16 bits and stands for no item.
    if (hit >= 65535)
        return;
    // Custom items are numbered from 1 for the hooks. If 12 items come before them, a hit on 14 is
    // custom item 2, while a hit on 9 gives -3, one of the dialog's own items, and is ignored.
    short item = short(hit - FirstCustomItem());
    if (item >= 1)
        CustomItemHit(item, GetCustomControl(item));
}

ControlRef CNavigation::GetCustomControl(short item)
{
    if (!mCustomAreaUp || !mWindow)
        return nullptr;
    DialogRef dialog = GetDialogFromWindow(mWindow);
    // The reverse of the mapping in RepackageCustomItemHit: with 12 items before them, custom item
    // 2 is dialog item 14.
    short number = short(item + FirstCustomItem());
    if (!dialog || number < 1 || number > CountDITL(dialog))
        return nullptr;
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, number, &kind, &handle, &box);
    // Tested as a bit, because the Dialog Manager adds the kind of control and the disabled mark
    // to the same number.
    if (!(kind & kControlKind))
        return nullptr;
    ControlRef control = nullptr;
    GetDialogItemAsControl(dialog, number, &control);
    return control;
}

void CNavigation::EnableCustomControl(short item, unsigned char enable)
{
    ControlRef control = GetCustomControl(item);
    if (!control)
        return;
    // Activating redraws the control, so the dialog's port must be current; the saver puts the
    // caller's port back.
    PortStateSaver port;
    SetPortWindowPort(mWindow);
    if (enable)
        ActivateControl(control);
    else
        DeactivateControl(control);
}

short CNavigation::GetCustomControlValue(short item)
{
    ControlRef control = GetCustomControl(item);
    // A missing control also answers 0, the same as a control whose value is 0.
    return control ? GetControlValue(control) : 0;
}

void CNavigation::DrawPreview(WindowRef, Rect*)
{
}

void CNavigation::NegotiateCustomArea(Rect*)
{
}

void CNavigation::SetUpCustomArea(Rect*, NavCBRec*)
{
}

void CNavigation::TearDownCustomArea()
{
}

void CNavigation::CustomItemHit(short, ControlRef)
{
}

bool CNavigation::ShouldDisplayObject(FSSpec*, unsigned long, unsigned char)
{
    return true;
}

bool CNavigation::ShouldDisplayObject(FSRef*, unsigned long, unsigned char)
{
    return true;
}
