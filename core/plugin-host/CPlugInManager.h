#pragma once

#include "foundation/CDirector.h"

// The messages the application sends to every plug-in module at start-up and at exit.
enum : short {
    kPlugMsgQuit = 2,
    kPlugMsgMakeMenus = 5,
    kPlugMsgAppStartingUp = 19,
    kPlugMsgAddFileTypes = 20,
    kPlugMsgAboutToClose = 45
};

// The host of the plug-in modules: finds, registers and starts them, and passes the application's messages on to
// each. A windowless director: the application adds it to its directors only once it holds a plug-in.
//
// Until modules can be loaded from the plug-ins folder, RegisterPlugIns finds none; the application then runs
// without plug-ins and sends no plug-in message.
class CPlugInManager : public CDirector {
public:
    // Remembers the owner; joins its directors only through the owner's AddDirector.
    explicit CPlugInManager(CDirectorOwner* owner);

    // Scans, registers and starts the modules.
    virtual void RegisterPlugIns();
    virtual short CountPlugIns() const;
    // Answers the number of modules that answered 0; one module's failure does not keep the message from the
    // others.
    virtual short SendToEachModule(short message, void* data);
    // Makes the resource file of the last plug-in opened current, so that look-ups search every plug-in's
    // resources as well as the application's.
    virtual void LoadPluginAtEndOfChain();

protected:
    CDirectorOwner* itsOwner;
};
