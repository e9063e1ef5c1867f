#pragma once

#include "foundation/CPtrArray.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/storage/Resources.h"
#include "views/CDirector.h"

struct ModuleDescriptor;

// The host's record of one registered module: what its descriptor said, where its bundle is, whether its code is
// loaded and which windows it owns. Every message to the module passes through CallPlugInQuietly or CallPlugIn:
// the capability gate first, then the code loaded on first use and the module's resource file current during the
// call (except for idle and negative messages); after message 2 the module is called no more.
//
// As a director it sits between its windows and the plug-in manager; its current window is the module's.
class CPlugIn : public CDirector {
public:
    enum : short { kNotLoaded = 0, kLoaded = 2 };

    // A record of the manager (its supervisor), not in the manager's list until added.
    CPlugIn(CDirectorOwner* manager, short id);
    // A module whose resources lie in a file that is already open (the application's own); it has no code of its
    // own to load, so messages answer kErrNoEntryPoint.
    CPlugIn(OSType signature, ResFileRefNum resFile);
    // Sends 45 then 2 unless message 2 was already passed, deletes the windows, closes the resource file.
    ~CPlugIn() override;

    virtual short CallPlugIn(short message, void* data);
    virtual void LoadPlugIn();
    virtual void UnloadPlugIn();
    virtual void DoUnhandledCommand(long command);
    virtual void UpdateMenusBlind();
    // The capability gate.
    virtual Boolean WillHandleMessage(short message);
    virtual void AddWindow(CWindow* window);
    // Detached copies from the module's own resource file; null when missing.
    virtual Handle Get1PlugInResource(ResType type, short id);
    virtual CIconHandle GetPlugInCIcon(short id);
    virtual short TryOpenFile(const MFileSpec& file);
    virtual void LoadPlugIn(Boolean makeCurrent);
    virtual void UnloadPlugIn(Boolean makeCurrent);
    virtual void RemoveWindow(CWindow* window);
    virtual short CallPlugInQuietly(short message, void* data);
    // Days since 1 January 1904; 0 when the module reports none.
    virtual long GetBuildDate();
    // A module's entry answers a failure inside the module with its code instead of letting it out. For a call
    // whose answer is only success or failure (a command, an undo, a key, a click), a failure code is reported as
    // a failure out of the module would be (logged, alert 262 while the loop runs, then the silent failure 1);
    // without that report, and for codes 1 and -128, the failure goes on to the caller.
    void ReportFailedAnswer(short answer);

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void Dawdle(SInt32* maxSleep) override;
    void UpdateMenus() override;
    Boolean Quit() override;
    void CloseWind(CWindow* window) override;
    Boolean OwnsWindow(CWindow* window) override;

    // Registration fills the record from the module's descriptor and bundle.
    void Describe(const ModuleDescriptor& descriptor, const MFileSpec& bundle, short descriptorID, UInt32 version);
    // Takes the detached name resource (a length-prefixed string); null leaves the name empty.
    void SetName(Handle name);
    void SetModule(CModule* module) { fModule = module; }
    // Message 2 counts as sent: the record's destruction sends nothing.
    void MarkQuitSent() { fQuitSent = true; }

    OSType GetSignature() const { return fSignature; }
    short GetPlugInID() const { return fPlugInID; }
    UInt32 GetCapabilities() const { return fCapabilities; }
    Boolean IsInternal() const { return fInternal; }
    CBetterString GetName() const;
    CModule* GetModule() const { return fModule; }
    short GetResBase() const { return fResBase; }
    short GetResDirID() const { return fDescriptorID; }
    short GetIconID() const { return fIconID; }
    UInt32 GetFileVersion() const { return fFileVersion; }
    SInt32 GetIdleInterval() const { return fIdleInterval; }
    ResFileRefNum GetResFile() const { return fResFile; }
    const MFileSpec& GetBundle() const { return fBundle; }
    // Between a LoadPlugIn and its matching UnloadPlugIn.
    Boolean IsLoaded() const { return fLoadCount > 0; }
    Boolean IsCodeLoaded() const { return fLoadState == kLoaded; }
    Boolean HasQuit() const { return fQuitSent; }
    long CountWindows() const { return fWindows ? fWindows->GetNumItems() : 0; }

private:
    void OpenResourceFile();
    void LoadCode();
    void LoadCodeOrFail();
    std::string BundlePath();
    // Logs a failure that came out of the module and, while the event loop runs, shows it once (alert 262);
    // answers whether the failure was reported that way.
    bool ReportFailure();
    void SendKeyRecord(char theChar, EventRecord* event);
    void DeleteWindows();

    CPtrArray<CWindow>* fWindows;
    CModule* fModule;
    UInt32 fWord24;
    OSType fSignature;
    PlugInEntryProc fEntry;
    Handle fName;
    UInt32 fFileVersion;
    UInt32 fCapabilities;
    SInt32 fIdleInterval;
    SInt32 fLastIdle;
    short fPlugInID;
    ResFileRefNum fResFile;
    short fLoadState;
    short fLoadCount;
    UInt16 fHalf28;
    short fResBase;
    short fIconID;
    short fDescriptorID;
    Boolean fQuitSent;
    Boolean fMenusUpdated;
    Boolean fCommandSeen;
    UInt8 fByte19;
    Boolean fAppResources;
    Boolean fInternal;
    MFileSpec fBundle;
    Boolean fBusy;
};

// The last code-loading error of any plug-in; 0 while none occurred.
extern short gCfrgErr;
// The host's callback, handed to every plug-in with every message.
extern PlugInCallbackProc gCallbackProc;
