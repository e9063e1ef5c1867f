#pragma once

// One run of a Navigation Services dialog: open one file or several, save a file, choose a folder, a file or a
// volume. The caller sets the options, type list, title, prompt, default name and format popup, runs one picking
// operation and destroys the wrapper. Subclasses take part through the hooks: which items are shown, the preview,
// the format popup and a custom area of items below the browser.

#include "foundation/CCollaborator.h"
#include "foundation/MFileSpec.h"
#include "foundation/TCFArray.h"
#include "toolbox/ui/Navigation.h"

enum : long { kErrNavigationState = 12002 };

class CNavigation : public CCollaborator {
public:
    enum : short {
        kStateMade = 0,
        kStateReady = 1,
        kStateOpenDialog = 2,
        kStateSaveDialog = 3,
        kStateFolderDialog = 4,
        kStateFileDialog = 5,
        kStateVolumeDialog = 6,
        kStateDialogRun = 7
    };

    CNavigation();
    ~CNavigation() override;
    CNavigation(const CNavigation&) = delete;
    CNavigation& operator=(const CNavigation&) = delete;

    // Each answers false when the user cancelled.
    virtual bool PickSingleFileToOpen(MFileSpec& spec, unsigned long* type);
    virtual bool PickMultipleFilesToOpen(AEDesc* files);
    // The chosen folder and typed name; the file spec passed in is not read.
    virtual bool PickSingleFileForSave(MFileSpec& spec, unsigned long type);
    virtual bool PickFolder(MFileSpec& spec);
    virtual bool PickFile(MFileSpec& spec);
    virtual bool PickVolume(MFileSpec& spec);

    virtual void SetOptionFlagsForNextDialog(unsigned long flags);
    virtual void SetOptionsForNextDialog(const NavDialogCreationOptions& options);
    virtual void GetOptionsFlagsForNextDialog(unsigned long* outOptionFlags);
    virtual void GetOptionsForNextDialog(NavDialogCreationOptions* outOptions);
    virtual void SetWindowTitleForNextDialogFromPascalString(const unsigned char* title);
    virtual void SetPromptForNextDialogFromPascalString(const unsigned char* prompt);
    virtual void SetDefaultFilenameForNextDialogFromPascalString(const unsigned char* name);
    // The folder the next dialog shows first (else the one the last dialog was accepted in).
    void SetStartFolderForNextDialog(const MFileSpec& folder);
    virtual void ClearFileTypeList();
    virtual void AddFileTypeToList(unsigned long type);
    // The application's 'open' 128 resource becomes the type list (none: no list).
    virtual void MakeDefaultFileTypeList();
    virtual bool FileTypeIsInList(unsigned long type);
    virtual void AppendFormatType(const unsigned char* name);
    virtual long GetChosenFormatIndex();

    virtual void DoNavEvent(long message, NavCBRec* record);
    virtual bool DoNavPreview(NavCBRec* record);
    virtual bool DoNavFilter(AEDesc* item, void* info, short mode);
    virtual void DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec* record);
    virtual void DrawPreview(WindowRef window, Rect* area);
    virtual bool ShouldDisplayObject(FSSpec* spec, unsigned long type, unsigned char isFolder);
    virtual bool ShouldDisplayObject(FSRef* ref, unsigned long type, unsigned char isFolder);

    short GetState() const { return mState; }
    NavTypeListHandle GetTypeList() const { return mTypeList; }
    NavDialogRef GetDialog() const { return mDialog; }

protected:
    virtual void CommonInit();
    virtual void CommonPrep();
    virtual OSStatus CommonDialog(NavReplyRecord* reply);
    virtual void CommonCleanUp();
    virtual void CheckForState(short state);
    virtual void NegotiateCustomArea(Rect* area);
    virtual void SetUpCustomArea(Rect* area, NavCBRec* record);
    virtual void TearDownCustomArea();
    virtual void RepackageCustomItemHit(NavCBRec* record);
    virtual void CustomItemHit(short item, ControlRef control);
    virtual ControlRef GetCustomControl(short item);
    virtual void EnableCustomControl(short item, unsigned char enable);
    virtual short GetCustomControlValue(short item);

    // The first dialog item number before the custom items (0 when there is no dialog).
    short FirstCustomItem();

    short mState;
    NavDialogCreationOptions mOptions;
    NavTypeListHandle mTypeList;
    NavDialogRef mDialog;
    WindowRef mWindow;
    bool mCustomAreaUp;
    long mChosenFormatIndex;
    TCFArray<CFStringRef> mFormats;
    MFileSpec mStartFolder;
    bool mHasStartFolder = false;

private:
    // Runs a dialog made by make (which sets the state), reads the reply into read unless cancelled; the reply
    // is disposed of on every path. False when cancelled.
    template <typename Make, typename Read> bool RunDialog(Make make, Read read);
    void ReplaceString(CFStringRef* field, const unsigned char* text);

    static void EventCallback(NavEventCallbackMessage message, NavCBRecPtr record, void* data);
    static Boolean PreviewCallback(NavCBRecPtr record, void* data);
    static Boolean FilterCallback(AEDesc* item, void* info, void* data, NavFilterModes mode);
};
