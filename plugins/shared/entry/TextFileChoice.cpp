/*
 * Runs the save dialog, then lets the filter manager settle the extension and the replace question
 * on the chosen target.
 */
#include "shared/entry/TextFileChoice.h"

#include "files/CFileFilterManager.h"
#include "foundation/CException.h"
#include "views/CNavSession.h"

bool PickTextFileForSave(MFileSpec& file, OSType type, CFStringRef title, CFStringRef defaultName)
{
    CNavSession session;
    session.options.windowTitle = title;
    session.options.saveFileName = defaultName;
    // The replace question comes once the file has its extension.
    session.options.optionFlags |= kNavDontConfirmReplacement;
    session.MakePutFileDialog(type);
    if (!session.Run())
        return false;
    try {
        // Without a filter manager the target is taken as chosen; a CException leaves file
        // unassigned and reads as a cancel.
        file = gFileFilterManager ? gFileFilterManager->CheckFileSpecForWrite(session.SaveTarget(), "txt", true)
                                  : session.SaveTarget();
    } catch (const CException&) {
        return false;
    }
    return true;
}
