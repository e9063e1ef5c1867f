/*
 * Puts the C interface of Navigation Services on top of NavChooser. The creating calls gather
 * their arguments into a NavChooserSetup and move it into a heap-allocated __NavDialog, whose
 * address is the NavDialogRef the client holds. That handle is then run, asked for its reply or
 * user action, and disposed, in that order, since the answers are kept in the chooser and go away
 * with it. The older one-call forms take their own option record but go through the same steps
 * internally. A reply owns its selection list and file name separately from the dialog, so it
 * outlives the dialog and needs NavDisposeReply.
 */
#include "toolbox/ui/Navigation.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/NavChooser.h"

#include <cstring>
#include <memory>

// What a NavDialogRef points to. It holds the chooser by value, and as NavChooser cannot be
// copied, neither can this, so the address given to the client stays the dialog's one identity
// until it is deleted.
struct __NavDialog {
    // The chooser receives this address while the struct is still being built, so its constructor
    // may store the pointer but must not reach back through it to the chooser member.
    __NavDialog(toolbox::NavChooserSetup setup)
        : chooser(this, std::move(setup))
    {
    }
    toolbox::NavChooser chooser;
};

namespace {

using toolbox::NavChooser;
using toolbox::NavChooserKind;
using toolbox::NavChooserSetup;

// The first byte is the length and the text follows without a terminator: a length byte of 5
// copies bytes 1 to 5. Null gives an empty string.
std::string FromPascal(ConstStr255Param text)
{
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// The types of a list in either byte order (see NavTypeList); false when neither count fits the handle.
bool ReadTypeList(NavTypeListHandle list, NavChooserSetup& setup)
{
    // No list at all means every type is shown. A list with a count of zero is different: anyType
    // is then false and types stays empty.
    setup.anyType = !list;
    if (!list)
        return true;
    Handle h = reinterpret_cast<Handle>(list);
    // A handle whose block is gone has a null master pointer, which must be caught before the
    // copies below read through it.
    if (!*h)
        return false;
    constexpr size_t kHeader = offsetof(NavTypeList, osType);
    size_t size = size_t(GetHandleSize(h));
    // The count lies inside the header, so a shorter block cannot even be asked how many types it
    // holds.
    if (size < kHeader)
        return false;
    UInt16 count = 0;
    // Copied bytewise, so the read depends on neither the alignment of the block nor its declared
    // type.
    std::memcpy(&count, *h + offsetof(NavTypeList, osTypeCount), sizeof count);
    // The native reading is tried first and wins whenever it fits. A count of 2 stored in the
    // other order reads as 0x0200, or 512, and would need 2048 bytes after the header; a block
    // with room for two types is too small for that, so the count is swapped back to 2.
    bool swapped = kHeader + 4 * size_t(count) > size;
    if (swapped)
        count = toolbox::SwapBytes16(count);
    // Swapping need not help: 0x0101 reads as 257 either way, and a short block fails here instead
    // of being read past its end.
    if (kHeader + 4 * size_t(count) > size)
        return false;
    // The types are taken to be in the same byte order as the count, so one flag decides for the
    // whole list.
    for (size_t i = 0; i < count; ++i) {
        UInt32 type = 0;
        std::memcpy(&type, *h + kHeader + 4 * i, sizeof type);
        setup.types.push_back(swapped ? toolbox::SwapBytes32(type) : type);
    }
    return true;
}

// The options of a new-style dialog, its strings copied.
void ReadOptions(const NavDialogCreationOptions* options, NavChooserSetup& setup)
{
    // Without options the setup keeps its own defaults, which include the default flags and empty
    // strings.
    if (!options)
        return;
    setup.flags = options->optionFlags;
    setup.windowTitle = NavChooser::TextOf(options->windowTitle);
    setup.actionLabel = NavChooser::TextOf(options->actionButtonLabel);
    setup.cancelLabel = NavChooser::TextOf(options->cancelButtonLabel);
    setup.saveFileName = NavChooser::TextOf(options->saveFileName);
    setup.message = NavChooser::TextOf(options->message);
    // Entries are added in array order, so an index into popupEntries is also the index into the
    // client's array. The elements are cast unchecked and must be CFStrings.
    if (options->popupExtension) {
        for (CFIndex i = 0; i < CFArrayGetCount(options->popupExtension); ++i)
            setup.popupEntries.push_back(
                NavChooser::TextOf(static_cast<CFStringRef>(CFArrayGetValueAtIndex(options->popupExtension, i))));
    }
}

// Does for the older record what ReadOptions does for the newer one. The texts are Pascal strings
// here and are copied byte for byte, with no conversion of encoding.
void ReadOldOptions(const NavDialogOptions* options, NavChooserSetup& setup)
{
    if (!options)
        return;
    setup.flags = options->dialogOptionFlags;
    setup.windowTitle = FromPascal(options->windowTitle);
    setup.actionLabel = FromPascal(options->actionButtonLabel);
    setup.cancelLabel = FromPascal(options->cancelButtonLabel);
    setup.saveFileName = FromPascal(options->savedFileName);
    setup.message = FromPascal(options->message);
}

// On success the caller owns the dialog and must give it to NavDialogDispose. With a null
// outDialog nothing is allocated.
OSStatus Make(NavChooserSetup setup, NavDialogRef* outDialog)
{
    if (!outDialog)
        return paramErr;
    *outDialog = new __NavDialog(std::move(setup));
    return noErr;
}

// The list is read before anything is allocated, so a malformed one returns paramErr and leaves
// outDialog untouched.
OSStatus MakeWithTypes(NavChooserSetup setup, NavTypeListHandle typeList, NavDialogRef* outDialog)
{
    if (!ReadTypeList(typeList, setup))
        return paramErr;
    return Make(std::move(setup), outDialog);
}

// Runs a dialog of the older calls to its end and fills the reply.
OSErr RunOnce(NavChooserSetup setup, NavReplyRecord* reply)
{
    NavDialogRef dialog = nullptr;
    OSStatus err = Make(std::move(setup), &dialog);
    // Each step runs only if the one before succeeded. A cancelled run still returns noErr; it is
    // NavDialogGetReply that turns it into userCanceledErr, which is how the older calls report a
    // cancel.
    if (!err)
        err = NavDialogRun(dialog);
    if (!err)
        err = NavDialogGetReply(dialog, reply);
    // Reached on every path, also with the null dialog left by a failed Make. The reply stays
    // usable because it holds its own list and string.
    NavDialogDispose(dialog);
    return OSErr(err);
}

} // namespace

OSErr NavLoad()
{
    // Nothing has to be loaded, so this succeeds however often it is called, and NavUnload has
    // nothing to undo.
    return noErr;
}

OSErr NavUnload()
{
    return noErr;
}

Boolean NavServicesAvailable()
{
    return true;
}

// ---- Dialogs made, run and read ----------------------------------------------------------------------

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* outOptions)
{
    if (!outOptions)
        return paramErr;
    *outOptions = {};
    // The record was cleared just before, so a client that sets only some fields leaves the
    // strings and the pop-up array null, not undefined.
    outOptions->version = kNavDialogCreationOptionsVersion;
    outOptions->optionFlags = kNavDefaultNavDlogOptions;
    outOptions->location = Point { -1, -1 };
    outOptions->modality = kWindowModalityAppModal;
    return noErr;
}

// The option texts are copied, but the callbacks and inClientData are kept as plain pointers, so
// they must stay valid for as long as the dialog can use them. The other creating calls share this
// rule.
OSStatus NavCreateGetFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
    NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
    NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::GetFile;
    setup.eventProc = inEventProc;
    setup.previewProc = inPreviewProc;
    setup.filterProc = inFilterProc;
    setup.clientData = inClientData;
    return MakeWithTypes(std::move(setup), inTypeList, outDialog);
}

OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* inOptions, OSType, OSType, NavEventUPP inEventProc,
    void* inClientData, NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::PutFile;
    setup.eventProc = inEventProc;
    setup.clientData = inClientData;
    // No type list belongs to a save, so anyType keeps its default of true and plain Make is
    // enough.
    return Make(std::move(setup), outDialog);
}

OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* inOptions, NavTypeListHandle inTypeList,
    NavEventUPP inEventProc, NavPreviewUPP inPreviewProc, NavObjectFilterUPP inFilterProc, void* inClientData,
    NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::ChooseFile;
    setup.eventProc = inEventProc;
    setup.previewProc = inPreviewProc;
    setup.filterProc = inFilterProc;
    setup.clientData = inClientData;
    return MakeWithTypes(std::move(setup), inTypeList, outDialog);
}

OSStatus NavCreateChooseFolderDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
    NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::ChooseFolder;
    setup.eventProc = inEventProc;
    setup.filterProc = inFilterProc;
    setup.clientData = inClientData;
    return Make(std::move(setup), outDialog);
}

OSStatus NavCreateChooseVolumeDialog(const NavDialogCreationOptions* inOptions, NavEventUPP inEventProc,
    NavObjectFilterUPP inFilterProc, void* inClientData, NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::ChooseVolume;
    setup.eventProc = inEventProc;
    setup.filterProc = inFilterProc;
    setup.clientData = inClientData;
    return Make(std::move(setup), outDialog);
}

OSStatus NavCreateAskSaveChangesDialog(const NavDialogCreationOptions* inOptions, NavAskSaveChangesAction inAction,
    NavEventUPP inEventProc, void* inClientData, NavDialogRef* outDialog)
{
    NavChooserSetup setup;
    ReadOptions(inOptions, setup);
    setup.kind = NavChooserKind::AskSaveChanges;
    setup.saveChangesAction = inAction;
    setup.eventProc = inEventProc;
    setup.clientData = inClientData;
    return Make(std::move(setup), outDialog);
}

OSStatus NavDialogRun(NavDialogRef inDialog)
{
    // A dialog can be run only once; a second attempt gets paramErr from the chooser, so asking
    // again takes a new dialog.
    return inDialog ? inDialog->chooser.Run() : OSStatus(paramErr);
}

// Overwrites the record without releasing what it held, so a reply being reused must go through
// NavDisposeReply first. The caller owns what is filled in.
OSStatus NavDialogGetReply(NavDialogRef inDialog, NavReplyRecord* outReply)
{
    if (!inDialog || !outReply)
        return paramErr;
    *outReply = {};
    outReply->version = kNavReplyRecordVersion;
    // Made before the cancel test, so even the reply of a cancelled dialog holds a proper empty
    // list that can be disposed like any other.
    AECreateList(nullptr, 0, false, &outReply->selection);
    const NavChooser& chooser = inDialog->chooser;
    NavUserAction action = chooser.UserAction();
    // kNavUserActionNone covers a dialog that has not been run, which is reported just like a
    // cancel.
    if (action == kNavUserActionNone || action == kNavUserActionCancel)
        return userCanceledErr;
    for (const std::string& path : chooser.Chosen()) {
        FSRef ref;
        OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
        // Index 0 appends, which keeps the selection in the order of Chosen().
        if (!err)
            err = AEPutPtr(&outReply->selection, 0, typeFSRef, &ref, sizeof ref);
        // One item that cannot be turned into an FSRef, such as a file deleted since it was
        // chosen, fails the whole reply. The items already added are released, so the client never
        // sees half a selection.
        if (err) {
            NavDisposeReply(outReply);
            return err;
        }
    }
    // For a save the selection holds the folder and the name travels separately. The string
    // created here belongs to the reply and is released by NavDisposeReply.
    if (action == kNavUserActionSaveAs) {
        outReply->saveFileName
            = CFStringCreateWithCString(kCFAllocatorDefault, chooser.SaveName().c_str(), kCFStringEncodingMacRoman);
        outReply->replacing = chooser.Replacing();
    }
    // Set last, so validRecord is true only once the selection and any save name are in place.
    outReply->validRecord = true;
    return noErr;
}

NavUserAction NavDialogGetUserAction(NavDialogRef inDialog)
{
    return inDialog ? inDialog->chooser.UserAction() : kNavUserActionNone;
}

WindowRef NavDialogGetWindow(NavDialogRef inDialog)
{
    return inDialog ? inDialog->chooser.Window() : nullptr;
}

void NavDialogDispose(NavDialogRef inDialog)
{
    // Deleting null does nothing, which RunOnce and NavAskSaveChanges rely on when no dialog was
    // made.
    delete inDialog;
}

OSErr NavDisposeReply(NavReplyRecord* reply)
{
    if (!reply)
        return paramErr;
    AEDisposeDesc(&reply->selection);
    // CFRelease does not accept null, and replies other than those of a save have no name.
    // Clearing the field afterwards keeps a second call from releasing the string twice.
    if (reply->saveFileName)
        CFRelease(reply->saveFileName);
    reply->saveFileName = nullptr;
    reply->validRecord = false;
    return noErr;
}

OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions)
{
    return reply ? OSErr(noErr) : OSErr(paramErr);
}

OSErr NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* parms)
{
    return dialog ? dialog->chooser.Control(selector, parms) : OSErr(paramErr);
}

// ---- The older, one-call forms -----------------------------------------------------------------------

OSErr NavGetDefaultDialogOptions(NavDialogOptions* dialogOptions)
{
    if (!dialogOptions)
        return paramErr;
    *dialogOptions = {};
    dialogOptions->dialogOptionFlags = kNavDefaultNavDlogOptions;
    dialogOptions->location = Point { -1, -1 };
    return noErr;
}

OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions, NavEventUPP eventProc,
    NavPreviewUPP previewProc, NavObjectFilterUPP filterProc, NavTypeListHandle typeList, void* callBackUD)
{
    NavChooserSetup setup;
    ReadOldOptions(dialogOptions, setup);
    setup.kind = NavChooserKind::GetFile;
    // Anything but an 'fsrf' descriptor gives an empty path, and the chooser then starts in the
    // last folder used.
    setup.location = NavChooser::PathOf(defaultLocation);
    setup.eventProc = eventProc;
    setup.previewProc = previewProc;
    setup.filterProc = filterProc;
    setup.clientData = callBackUD;
    // A bad list is refused here, before any dialog appears.
    if (!ReadTypeList(typeList, setup))
        return paramErr;
    return RunOnce(std::move(setup), reply);
}

OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions, NavEventUPP eventProc,
    OSType, OSType, void* callBackUD)
{
    NavChooserSetup setup;
    ReadOldOptions(dialogOptions, setup);
    setup.kind = NavChooserKind::PutFile;
    setup.location = NavChooser::PathOf(defaultLocation);
    setup.eventProc = eventProc;
    setup.clientData = callBackUD;
    return RunOnce(std::move(setup), reply);
}

OSErr NavAskSaveChanges(NavDialogOptions* dialogOptions, NavAskSaveChangesAction action, NavAskSaveChangesResult* reply,
    NavEventUPP eventProc, void* callBackUD)
{
    // Tested before the dialog is shown, since the answer could not be delivered afterwards.
    if (!reply)
        return paramErr;
    NavChooserSetup setup;
    ReadOldOptions(dialogOptions, setup);
    setup.kind = NavChooserKind::AskSaveChanges;
    setup.saveChangesAction = action;
    setup.eventProc = eventProc;
    setup.clientData = callBackUD;
    NavDialogRef dialog = nullptr;
    OSStatus err = Make(std::move(setup), &dialog);
    if (!err)
        err = NavDialogRun(dialog);
    // Must be read before the dispose, as the answer lives in the dialog. Whatever is neither save
    // nor don't save, including kNavUserActionNone, becomes cancel, so a dialog that never ran
    // cannot be taken as leave to discard changes. Unlike NavGetFile, a cancel is told in the
    // reply and the call itself returns noErr.
    NavUserAction answer = NavDialogGetUserAction(dialog);
    NavDialogDispose(dialog);
    *reply = answer == kNavUserActionSaveChanges  ? kNavAskSaveChangesSave
        : answer == kNavUserActionDontSaveChanges ? kNavAskSaveChangesDontSave
                                                  : kNavAskSaveChangesCancel;
    return OSErr(err);
}

namespace toolbox {

void SetNavDefaultLocation(const std::string& folder)
{
    // Kept by the class and not by one dialog, so no NavDialogRef is needed.
    NavChooser::SetDefaultLocation(folder);
}

std::vector<std::string> NavDialogListedNames(NavDialogRef dialog)
{
    return dialog ? dialog->chooser.ListedNames() : std::vector<std::string>();
}

std::string NavDialogRefusal(NavDialogRef dialog)
{
    // Returns a copy, so the text remains usable after the dialog is disposed.
    return dialog ? dialog->chooser.Refusal() : std::string();
}

Point NavChooserRowPoint(size_t row)
{
    return NavChooser::RowPoint(row);
}

} // namespace toolbox
