#pragma once

// Navigation Services: the open, save, choose and save-changes dialogs.
//
// The chooser is a dialog of the Dialog Manager answered from the event queue like any other: its text
// field takes a path typed by the user (absolute, or relative to the folder shown) or, in a save
// dialog, the file's name; its list shows the folder's items (filtered by the type list and the object
// filter) and a click picks one, a double click opens it; the up and down arrows pick the previous or
// next item, scrolling the list. Return accepts, Escape and Cmd-. cancel. A typed folder is opened
// rather than chosen, except by the folder chooser.
//
// The event callback gets, in order: customize (until the client leaves the custom rectangle as it
// is), start, every event of the modal loop (null, update, activate, keys; a mouse-down with the
// custom item it hit, or -1), select entry and new location as the user picks, then accept or cancel,
// user action and terminate.

#include "toolbox/CoreFoundation/CFArray.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Dialogs.h"

#include <string>
#include <vector>

typedef struct __NavDialog* NavDialogRef;
typedef UInt32 NavDialogOptionFlags;
typedef UInt32 NavUserAction;
typedef SInt32 NavEventCallbackMessage;
typedef SInt16 NavFilterModes;
typedef SInt32 NavCustomControlMessage;
typedef UInt32 NavAskSaveChangesAction;
typedef UInt32 NavAskSaveChangesResult;
typedef UInt32 NavTranslationOptions;
typedef UInt32 WindowModality;

enum : NavDialogOptionFlags {
    kNavNoTypePopup = 0x00000001,
    kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004,
    kNavAllFilesInPopup = 0x00000010,
    kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040,
    kNavAllowMultipleFiles = 0x00000080,
    kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200,
    kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800,
    kNavSupportPackages = 0x00001000,
    kNavAllowOpenPackages = 0x00002000,
    kNavDontAddRecents = 0x00004000,
    kNavDontUseCustomFrame = 0x00008000,
    kNavDontConfirmReplacement = 0x00010000,
    kNavPreserveSaveFileExtension = 0x00020000,
    kNavDefaultNavDlogOptions = 0x000000E4
};

enum : NavUserAction {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
    kNavUserActionChoose = 4,
    kNavUserActionNewFolder = 5,
    kNavUserActionSaveChanges = 6,
    kNavUserActionDontSaveChanges = 7,
    kNavUserActionDiscardChanges = 8,
    kNavUserActionReviewDocuments = 9,
    kNavUserActionDiscardDocuments = 10
};

enum : NavEventCallbackMessage {
    kNavCBEvent = 0,
    kNavCBCustomize = 1,
    kNavCBStart = 2,
    kNavCBTerminate = 3,
    kNavCBAdjustRect = 4,
    kNavCBNewLocation = 5,
    kNavCBShowDesktop = 6,
    kNavCBSelectEntry = 7,
    kNavCBPopupMenuSelect = 8,
    kNavCBAccept = 9,
    kNavCBCancel = 10,
    kNavCBAdjustPreview = 11,
    kNavCBUserAction = 12
};

enum : NavFilterModes {
    kNavFilteringBrowserList = 0,
    kNavFilteringFavorites = 1,
    kNavFilteringRecents = 2,
    kNavFilteringShortCutVolumes = 3,
    kNavFilteringLocationPopup = 4
};

enum : NavCustomControlMessage {
    kNavCtlCancel = 15,
    kNavCtlAccept = 16,
    kNavCtlAddControl = 18,
    kNavCtlAddControlList = 19,
    kNavCtlGetFirstControlID = 20,
    kNavCtlSelectCustomType = 21,
    kNavCtlGetEditFileName = 23,
    kNavCtlSetEditFileName = 24,
    kNavCtlSetLocation = 8,
    kNavCtlGetLocation = 7,
    kNavCtlBrowserRedraw = 29,
    kNavCtlTerminate = 30
};

enum : NavAskSaveChangesAction {
    kNavSaveChangesOther = 0,
    kNavSaveChangesClosingDocument = 1,
    kNavSaveChangesQuittingApplication = 2
};

enum : NavAskSaveChangesResult {
    kNavAskSaveChangesSave = 1,
    kNavAskSaveChangesCancel = 2,
    kNavAskSaveChangesDontSave = 3
};

enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };

enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3
};

enum : UInt16 { kNavDialogCreationOptionsVersion = 0, kNavReplyRecordVersion = 2, kNavCBRecVersion = 1 };

// Navigation Services' own errors.
enum {
    kNavInvalidSystemConfigErr = -5696,
    kNavCustomControlMessageFailedErr = -5697,
    kNavInvalidCustomControlMessageErr = -5698
};

// The types an open dialog shows. In a handle the list may be in the program's byte order or, as an
// 'open' resource gives it, big-endian: the count that fits the handle's size decides.
struct NavTypeList {
    OSType componentSignature;
    short reserved;
    short osTypeCount;
    OSType osType[1];
};
typedef NavTypeList* NavTypeListPtr;
typedef NavTypeListPtr* NavTypeListHandle;

struct NavMenuItemSpec {
    UInt16 version;
    OSType menuCreator;
    OSType menuType; // the entry's index in the dialog's pop-up extension
    Str255 menuItemName;
    char reserved[245];
};

struct NavDialogCreationOptions {
    UInt16 version;
    NavDialogOptionFlags optionFlags;
    Point location; // global; (-1, -1) places the dialog itself
    CFStringRef clientName;
    CFStringRef windowTitle;
    CFStringRef actionButtonLabel;
    CFStringRef cancelButtonLabel;
    CFStringRef saveFileName;
    CFStringRef message;
    UInt32 preferenceKey;
    CFArrayRef popupExtension; // of CFStrings
    WindowModality modality;
    WindowRef parentWindow;
    char reserved[16];
};

// The options of the older calls (NavGetFile, NavPutFile, NavAskSaveChanges).
struct NavDialogOptions {
    UInt16 version;
    NavDialogOptionFlags dialogOptionFlags;
    Point location;
    Str255 clientName;
    Str255 windowTitle;
    Str255 actionButtonLabel;
    Str255 cancelButtonLabel;
    Str255 savedFileName;
    Str255 message;
    UInt32 preferenceKey;
    Handle popupExtension;
    char reserved[494];
};

struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection; // 'fsrf' items: the chosen items, or a save dialog's folder
    ScriptCode keyScript;
    Handle fileTranslation;
    UInt32 reserved1;
    CFStringRef saveFileName; // a save dialog's file name, owned by the reply
    Boolean saveFileExtensionHidden;
    UInt8 reserved2;
    char reserved[225];
};

struct NavEventData {
    union {
        EventRecord* event;
        void* param;
    } eventDataParms;
    SInt16 itemHit;
};

struct NavCBRec {
    UInt16 version;
    NavDialogRef context;
    WindowRef window;
    Rect customRect;
    Rect previewRect;
    NavEventData eventData;
    NavUserAction userAction;
    char reserved[218];
};
typedef NavCBRec* NavCBRecPtr;

// What an object filter is told of an item.
struct NavFileOrFolderInfo {
    UInt16 version;
    Boolean isFolder;
    Boolean visible;
    UInt32 creationDate;
    UInt32 modificationDate;
    union {
        struct {
            Boolean locked;
            Boolean resourceOpen;
            Boolean dataOpen;
            Boolean reserved1;
            UInt32 dataSize;
            UInt32 resourceSize;
            FInfo finderInfo;
            FXInfo finderXInfo;
        } fileInfo;
        struct {
            Boolean shareable;
            Boolean sharePoint;
            Boolean mounted;
            Boolean readable;
            Boolean writeable;
            Boolean reserved2;
            UInt32 numberOfFiles;
            OSType folderType; // 'fold'
            OSType folderCreator;
            char reserved3[206];
        } folderInfo;
    } fileAndFolder;
};

typedef void (*NavEventProcPtr)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms, void* callBackUD);
typedef Boolean (*NavPreviewProcPtr)(NavCBRecPtr callBackParms, void* callBackUD);
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* theItem, void* info, void* callBackUD, NavFilterModes filterMode);
typedef NavEventProcPtr NavEventUPP;
typedef NavPreviewProcPtr NavPreviewUPP;
typedef NavObjectFilterProcPtr NavObjectFilterUPP;

inline NavEventUPP NewNavEventUPP(NavEventProcPtr proc)
{
    return proc;
}
inline NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr proc)
{
    return proc;
}
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc)
{
    return proc;
}
inline void DisposeNavEventUPP(NavEventUPP)
{
}
inline void DisposeNavPreviewUPP(NavPreviewUPP)
{
}
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP)
{
}

OSErr NavLoad();
OSErr NavUnload();
Boolean NavServicesAvailable();

// ---- Dialogs made, run and read ----------------------------------------------------------------------

// Flags kNavDefaultNavDlogOptions, no strings, location (-1, -1), application-modal.
OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions);
// The options' strings are copied; the type list is read when the dialog is made.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
    NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
    NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType inFileType, OSType inFileCreator,
    NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
    NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
    NavDialogRef* outDialog);
OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
    NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateChooseVolumeDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
    NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog);
OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
    NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog);

// Runs the dialog until the user accepts or cancels: noErr either way (the user action tells which).
OSStatus NavDialogRun(NavDialogRef inDialog);
// userCanceledErr (and an invalid reply) when the user cancelled.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply);
NavUserAction NavDialogGetUserAction(NavDialogRef inDialog);
WindowRef NavDialogGetWindow(NavDialogRef inDialog);
void NavDialogDispose(NavDialogRef inDialog);
OSErr NavDisposeReply(NavReplyRecord* reply);
// A save is complete; nothing needs translating.
OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions howToTranslate);

// kNavCtlAddControlList (a 'DITL' handle, appended under the list), kNavCtlGetFirstControlID (UInt16*:
// the dialog item number before the first custom item), kNavCtlSelectCustomType (NavMenuItemSpec*),
// kNavCtlBrowserRedraw, kNavCtlSetLocation / kNavCtlGetLocation (AEDesc* of an 'fsrf'),
// kNavCtlGetEditFileName / kNavCtlSetEditFileName (CFStringRef* / CFStringRef), kNavCtlAccept,
// kNavCtlCancel, kNavCtlTerminate.
OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms);

// ---- The older, one-call forms -----------------------------------------------------------------------

OSErr NavGetDefaultDialogOptions(NavDialogOptions* dialogOptions);
// defaultLocation (an 'fsrf' descriptor, or null) is the folder shown first. -128 when cancelled.
OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions, NavEventUPP eventProc,
    NavPreviewUPP previewProc, NavObjectFilterUPP filterProc, NavTypeListHandle typeList, void* callBackUD);
OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions, NavEventUPP eventProc,
    OSType fileType, OSType fileCreator, void* callBackUD);
// Save, Don't Save or Cancel, as the reply.
OSErr NavAskSaveChanges(NavDialogOptions* dialogOptions, NavAskSaveChangesAction action, NavAskSaveChangesResult* reply,
    NavEventUPP eventProc, void* callBackUD);

namespace toolbox {

// The folder the next chooser shows first (UTF-8 path); later choosers start where the last one was
// accepted. The home folder when never set.
void SetNavDefaultLocation(const std::string& folder);
// The names (UTF-8) the dialog's list shows now, in order.
std::vector<std::string> NavDialogListedNames(NavDialogRef dialog);
// Why the dialog could not open the last item typed or chosen, as its message line told it (Mac Roman); empty
// when it refused none.
std::string NavDialogRefusal(NavDialogRef dialog);
// The global point at the middle of the list's visible row (from 0, counted from the top of the list as
// it is scrolled) in the chooser (every chooser is placed at the same place), for a click.
Point NavChooserRowPoint(size_t row);

} // namespace toolbox
