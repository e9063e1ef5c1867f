#pragma once

#include "foundation/CBureaucrat.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"

class CTask;
class CWindow;
class MFileSpec;

// The front image document's objects, as the host hands them to a module: document, its window, the current layer
// (twice), the layer manager, the layer panorama, its selection and its calibration. All null without one.
struct tImageDocInfo {
    long words[8];
};

// What a module tells about itself.
struct tPlugInInfo {
    CIconHandle icon;
    short resBase;
    short resBaseAgain;
    Str255 name;
};

// A plug-in's module object: its view of the host. The plug-in makes it at message 1 with its record as supervisor,
// so that commands it passes up reach the record; it is deleted at message 2. It wraps the host callback in typed
// operations and gives a default for each host message, which the plug-in's entry dispatcher turns into a call of
// the virtual named after it.
class CModule : public CBureaucrat {
public:
    explicit CModule(CPlugIn* plugIn);

    // Host callback wrappers.
    virtual short EnableCommand(long command);
    // Null when the host could not build the window.
    virtual CWindow* MakeWindow(short resID, Boolean visible);
    virtual short RegisterWindow(CWindow* window);
    virtual short InstallMenu(short menuID, short beforeID);
    virtual short InstallMenuItem(short menuID, short item, unsigned char* text, long command);
    virtual short InstallHierMenu(short parentID, short item, short subMenuID, long command);
    virtual short DialogUp();
    virtual short DialogDown();
    virtual short GetResBase();
    virtual short GetResDirID();
    virtual void LoadPlugIn();
    virtual void UnloadPlugIn();
    // Zero-filled when no image document is in front.
    virtual void GetImageDocInfo(tImageDocInfo* info);
    // Nothing while one is open; answers the host's error when none could be opened.
    virtual short OpenProgressBar(short maximum, unsigned char* title, short flags, short delay);
    virtual void SetProgressMsg(unsigned char* text);
    // False when the user stopped the progress; true without an open progress display.
    virtual Boolean UpdateProgress(short value);
    virtual void CloseProgressBar();

    // The host's messages, with their defaults.
    virtual void AppStartingUp();
    virtual void MakeMenus();
    virtual void GetInfo(tPlugInInfo* info);
    virtual void AddFileTypes();
    // False: the dispatcher then answers paramErr.
    virtual Boolean DoMenuCommand(short menu, short item);
    virtual void Undo(CTask* task);
    virtual void Update(CWindow* window, Rect* rect);
    virtual void Close();
    virtual void DispatchClick(CWindow* window, Point where, short modifiers, long when);
    virtual void ActivateWindow(CWindow* window);
    virtual void DeactivateWindow(CWindow* window);
    virtual void CloseWindow(CWindow* window);
    virtual void GetDataRect(CWindow* window, Rect* rect);
    virtual void AdjustCursor(CWindow* window, Point where, short modifiers);
    virtual void HandleKeyEvent(CWindow* window, char key, short modifiers);
    virtual void EnterPrefs(DialogRef dialog, short firstItem, Handle prefs);
    virtual void ExitPrefs(DialogRef dialog, short firstItem, Handle prefs);
    virtual void DoPrefClick(DialogRef dialog, short firstItem, short item);
    virtual void PrefsUpdated(Handle prefs);
    // Null: the module keeps no preferences.
    virtual Handle InitPrefs();
    virtual void Idle();
    virtual short OpenMacFile(const MFileSpec& file);

    void DoCommand(long command) override;
    void UpdateMenus() override;

    CPlugIn* GetPlugIn() const { return fPlugIn; }
    // Stored by the plug-in's entry dispatcher when message 1 returns the module.
    void SetCallback(PlugInCallbackProc callback) { fCallback = callback; }
    PlugInCallbackProc GetCallback() const { return fCallback; }
    // Whether the last command given to DoCommand was the module's own: the entry dispatcher sets it before the
    // call, and the base DoCommand clears it for a command that no override took.
    void SetCommandHandled(bool handled) { fCommandHandled = handled; }
    bool GetCommandHandled() const { return fCommandHandled; }
    long GetProgress() const { return fProgress; }

protected:
    // The callback's answer; paramErr without a callback.
    short CallHost(short selector, std::initializer_list<long> params, long* result = nullptr);

    CPlugIn* fPlugIn;
    PlugInCallbackProc fCallback;
    long fProgress;
    bool fCommandHandled = false;
};
