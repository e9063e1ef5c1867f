#pragma once

// One run of a file chooser: its creation options, the dialog and its reply, all released on every path.
// Callers set the options' texts (owned by the session from then on), make the dialog, run it and read the
// answer.

#include "foundation/MFileSpec.h"
#include "toolbox/ui/Navigation.h"

#include <cstddef>

class CNavSession {
public:
    CNavSession();
    ~CNavSession();
    CNavSession(const CNavSession&) = delete;
    CNavSession& operator=(const CNavSession&) = delete;

    // An open dialog showing files of the given types, with the application's event handler.
    void MakeGetFileDialog(const OSType* types, size_t count);
    // A save dialog for a file of that type and the application's creator.
    void MakePutFileDialog(OSType fileType);
    // Runs the dialog; false when the user cancelled.
    bool Run();
    // The first file chosen in an open dialog.
    MFileSpec Chosen() const;
    // The folder and name given in a save dialog (bdNamErr when the name cannot be had).
    MFileSpec SaveTarget() const;

    // Item index of string list listID as a new CFString, for the options' texts.
    static CFStringRef IndexedString(short listID, short index);
    // The first item of a chooser's reply.
    static FSRef FirstSelected(const NavReplyRecord& reply);

    NavDialogCreationOptions options {};

private:
    NavDialogRef dialog = nullptr;
    NavReplyRecord reply {};
    bool haveReply = false;
};
