#pragma once

// What the plug-in host asks of the application it runs in: its plug-in manager, the palette docker and the Windows
// menu it hands to plug-ins, the splash window's start-up messages and the logged-in user. The system's application
// is one; a plain framework application (tools and tests) is not, and the host then goes without.

#include "foundation/CBetterString.h"

class CDocker;
class CPlugInManager;
// The application's own; plug-ins are handed it as it is.
class CWindowsMenu;

class CPlugInHost {
public:
    virtual ~CPlugInHost() = default;

    // The running application as one, or null.
    static CPlugInHost* OfApplication();

    // Null until the plug-ins are installed, and when none was found.
    virtual CPlugInManager* GetPlugInManager() const = 0;
    virtual CDocker* GetDocker() const = 0;
    virtual CWindowsMenu* GetWindowsMenu() const = 0;
    // Shows a start-up message in the splash window; nothing without one.
    virtual void SplashMessage(unsigned char* message) = 0;
    virtual void UpdateSplash() = 0;
    // The name of the logged-in user's own folder; empty before the log-in and for the guest.
    virtual CBetterString LoggedInUserFolderName() const = 0;
};
