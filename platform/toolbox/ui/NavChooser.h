#pragma once

// The dialog behind every Navigation Services chooser: built in code, run modally on the event queue,
// telling the client's callbacks what happens, and keeping what the user chose for the reply.

#include "toolbox/ui/Navigation.h"

#include <string>
#include <vector>

namespace toolbox {

enum class NavChooserKind { GetFile, PutFile, ChooseFile, ChooseFolder, ChooseVolume, AskSaveChanges };

struct NavChooserSetup {
    NavChooserKind kind = NavChooserKind::GetFile;
    NavDialogOptionFlags flags = kNavDefaultNavDlogOptions;
    // Mac Roman; empty ones get the chooser's own.
    std::string windowTitle, actionLabel, cancelLabel, saveFileName, message;
    std::vector<std::string> popupEntries;
    bool anyType = true; // else only files of the types below are shown
    std::vector<OSType> types;
    NavEventUPP eventProc = nullptr;
    NavPreviewUPP previewProc = nullptr;
    NavObjectFilterUPP filterProc = nullptr;
    void* clientData = nullptr;
    NavAskSaveChangesAction saveChangesAction = kNavSaveChangesOther;
    std::string location; // UTF-8; the folder to show first instead of the last one used
};

class NavChooser {
public:
    NavChooser(NavDialogRef context, NavChooserSetup setup);
    ~NavChooser();
    NavChooser(const NavChooser&) = delete;
    NavChooser& operator=(const NavChooser&) = delete;

    // paramErr when run already or running; otherwise noErr once the user accepted or cancelled.
    OSStatus Run();
    NavUserAction UserAction() const { return mUserAction; }
    // What was accepted: the chosen items (UTF-8 paths), or for a save the folder, with the name.
    const std::vector<std::string>& Chosen() const { return mChosen; }
    const std::string& SaveName() const { return mSaveName; }
    bool Replacing() const { return mReplacing; }
    WindowRef Window() const;
    OSErr Control(NavCustomControlMessage selector, void* parms);
    std::vector<std::string> ListedNames() const;
    // Why the last typed or chosen item could not be opened (Mac Roman), empty when none was refused.
    const std::string& Refusal() const { return mRefusal; }

    static void SetDefaultLocation(const std::string& folder);
    // Mac Roman, '?' for what it cannot show.
    static std::string TextOf(CFStringRef text);
    // The path of an 'fsrf' descriptor; empty for anything else.
    static std::string PathOf(const AEDesc* desc);
    static Point RowPoint(size_t row);

private:
    struct Entry {
        std::string name; // UTF-8
        bool folder = false;
    };

    static Boolean Filter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
    static void DrawList(DialogRef dialog, DialogItemIndex itemNo);

    void Negotiate();
    bool HasPopup() const;
    ControlRef NewPopupButton(const Rect& box, MenuID id, const std::vector<std::string>& entries, size_t chosen);
    void MakePopup();
    void ChoosePopupEntry(size_t index);
    std::vector<std::string> LocationFolders() const;
    void MakeLocationPopup();
    void ChooseLocation(size_t index);
    bool Open();
    void Notify(NavEventCallbackMessage message, void* param = nullptr, SInt16 itemHit = -1);
    void HandleHit(DialogItemIndex hit);
    void ClickList(const EventRecord& click);
    void StepSelection(bool down);
    void SelectionChanged(size_t row);
    bool Accept();
    bool AcceptSave(const std::string& path);
    bool AcceptOpen(const std::string& path);
    bool AcceptSeveral();
    bool ConfirmReplace() const;
    // Tells on the dialog's message line why the typed or chosen item cannot be opened; choosing goes on.
    void TellCannotOpen(const std::string& text);
    void Finish(NavUserAction action);
    void GoTo(const std::string& folder);
    void Refresh();
    bool Shows(const std::string& path, bool folder) const;
    std::string FieldText() const;
    void SetFieldText(const std::string& macRoman);
    std::string Resolve(const std::string& typed) const;
    OSErr AddCustomItems(Handle items);

    NavDialogRef mContext;
    NavChooserSetup mSetup;
    DialogRef mDialog = nullptr;
    ControlRef mPopup = nullptr; // of the pop-up extension, in the dialog's window
    ControlRef mLocation = nullptr; // the folder pop-up, in the dialog's window
    std::string mFolder; // UTF-8, the folder the list shows
    std::vector<Entry> mEntries;
    std::vector<size_t> mSelected;
    size_t mTopRow = 0; // the first item the list shows
    Rect mCustomRect {};
    Rect mPreviewRect {};
    DialogItemIndex mFirstCustom = 0;
    size_t mChosenPopup = 0;
    EventRecord mLastClick {};
    long mLastClickRow = -1;
    UInt32 mLastClickWhen = 0;
    DialogItemIndex mPendingHit = 0;
    bool mRan = false;
    NavUserAction mUserAction = kNavUserActionNone;
    std::vector<std::string> mChosen;
    std::string mSaveName;
    std::string mRefusal;
    bool mReplacing = false;
};

} // namespace toolbox
