#pragma once

#include "foundation/MFileSpec.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/ui/Menus.h"
#include "views/CDirector.h"

#include <vector>

class CPlugIn;
struct ListRec;
typedef struct __CFBundle* CFBundleRef;

// The host's registry of plug-ins. It finds the bundles in the application's "Plugins" folder (or in the
// logged-in user's plug-in folder), makes one CPlugIn record per module descriptor, starts each module, and then
// routes idle time, unhandled commands, blind menu updates, file-open requests and broadcasts to them.
//
// The records are its directors, so the director list is the plug-in list: registration order, except that a
// plug-in whose window was activated moves to the front. A windowless director itself: the application adds it
// to its directors only once it holds a plug-in.
class CPlugInManager : public CDirector {
public:
    // Stores the host callback in gCallbackProc and notes whether Shift is held (drivers are then left out).
    explicit CPlugInManager(CDirectorOwner* owner);

    // Finds the plug-ins folder and scans it.
    virtual void RegisterPlugIns();
    virtual void ScanPlugInFolder(const MFileSpec& folder);
    virtual void RegisterPlugInFile(const MFileSpec& bundle);
    // Registers and starts the module of one descriptor (a detached 'MDIR' handle) of the bundle.
    virtual void RegisterPlugInResource(Handle descriptor, const MFileSpec& bundle, short resourceID);

    virtual short CountPlugIns() const;
    virtual short CountExternalPlugIns() const;
    virtual CPlugIn* GetPlugInSignature(OSType signature) const;
    virtual CPlugIn* GetPlugInID(short id) const;
    // Calls every plug-in in list order, swallowing failures; answers the number that answered 0.
    virtual short SendToEachModule(short message, void* data);
    virtual void PlugInIdle(SInt32* sleep);
    virtual void UpdateMenusBlind();
    virtual void DoUnhandledCommand(long command);
    // Offers the file to each plug-in that opens files until one answers 0.
    virtual short TryPlugInOpenFile(const MFileSpec& file);
    // Adds a preferences panel for every plug-in with the preferences capability, in plug-in ID order.
    virtual void InstallPrefHandlers(ListRec** panelList);
    // Makes the resource file of the last plug-in opened current, so that look-ups search every plug-in's
    // resources as well as the application's.
    virtual void LoadPluginAtEndOfChain();
    virtual Boolean IsObsoleteModule(OSType signature) const;
    virtual Boolean IsLoadableModule(OSType signature) const;
    virtual void BuildPlugInsMenu(MenuRef menu, Boolean ellipsis);
    virtual void RemovePlugIn(OSType signature);
    virtual void ReleasePlugIn(CPlugIn* plugIn);
    // Only leaves the list: the manager stays when its last plug-in goes.
    void RemoveDirector(CDirector* director) override;

    short GetNextPlugInID() const { return fNextID; }
    // The plug-in list, in list order.
    std::vector<CPlugIn*> PlugIns() const;
    // The user's plug-in folder: under the user's data folder, named after the logged-in user.
    static MFileSpec UserPlugInFolder(const CBetterString& userName);

protected:
    // The folder RegisterPlugIns scans: the user's plug-in folder when a user is logged in and has one, else the
    // application bundle's "Plugins" folder.
    virtual MFileSpec FindPlugInFolder();
    virtual CBetterString LoggedInUserName();

private:
    void LogRefusal(CPlugIn* plugIn, short reason, short level);
    // A bundle whose Info.plist could not be used still registers (its executable is then named after its
    // folder); the user learns why from the log.
    void LogInfoProblem(CFBundleRef bundleRef, MFileSpec bundle);
    short StartPlugIn(CPlugIn* plugIn);
    void LogStarted(CPlugIn* plugIn);
    void LogNotStarted(CPlugIn* plugIn, short error);

    short fNextID;
    CPlugIn* fChainEnd;
    Boolean fSkipDrivers;
};
