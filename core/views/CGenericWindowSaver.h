#pragma once

#include "foundation/CCollaborator.h"
#include "toolbox/ui/Windows.h"

class CWindow;

// Remembers where a window was and how large, as a 'wPoz' record in the current resource chain, and puts
// the window back there. The record (14 bytes, big-endian): its id (32-bit), the content's global top and
// left, width and height (16-bit each), whether the window was visible (1 byte) and a zero byte. A shorter
// record still gives the position and size; the visibility only comes from a whole one.
class CGenericWindowSaver : public CCollaborator {
public:
    enum : long { kRecordSize = 14, kPositionAndSizeSize = 12 };

    CGenericWindowSaver() = default;

    virtual void SaveWindow(CWindow* window, short id);
    // Nothing without a window or a record.
    virtual void RestoreWindow(CWindow* window, short id);
    // The same for a window the Window Manager made directly (a Dialog Manager dialog's).
    virtual void SaveWindow(WindowRef window, short id);
    virtual void RestoreWindow(WindowRef window, short id);
    // Stores the record (which the saver then owns); 0 or the Resource Manager's error.
    virtual OSErr SaveData(Handle record, short id);
    // The stored record, which the caller owns; null when there is none.
    virtual Handle RestoreData(short id);
    // Replaces a position that lies on no screen by one near the main screen's top-left; true when it did.
    virtual Boolean PinPointToScreens(Point* point);
    // Whether a global point lies on a screen, 4 pixels inside its edges.
    virtual Boolean PtInMonitorSpace(Point point);
    // The height of the window frame above the content.
    virtual short GetWindowTitlebarHeight(WindowRef window);

protected:
    enum : long { kRestoreSize = 1, kRestorePosition = 2, kRestoreVisibility = 4 };
    // Applies the parts of the record id that options name.
    void RestoreParts(CWindow* window, short id, long options);
    void RestoreParts(WindowRef window, short id, long options);

private:
    // What a record says: the content's global top-left, its size, and the visibility when the record has it.
    struct Placement {
        Point topLeft {};
        short width = 0;
        short height = 0;
        bool hasVisibility = false;
        bool visible = false;
    };
    void SaveRecord(short id, Point topLeft, const Rect& portBounds, bool visible);
    // False without a record that holds at least the position and size.
    bool ReadRecord(short id, Placement& placement);
};

// The application's window saver, which dialogs use to reopen where they were closed; null until the application
// makes one.
extern CGenericWindowSaver* gWindowSaver;
