#pragma once

#include "views/CGenericWindowSaver.h"

// A window saver that keeps its records in the user's preferences and restores only what its options name:
// 1 the size, 2 the position, 4 the visibility (all three at first).
class CPrefsWindowSaver : public CGenericWindowSaver {
public:
    CPrefsWindowSaver() = default;

    void RestoreWindow(CWindow* window, short id) override;
    void RestoreWindow(WindowRef window, short id) override;
    OSErr SaveData(Handle record, short id) override;
    Handle RestoreData(short id) override;
    virtual void SetFlags(long flags);
    virtual long GetFlags() const;

private:
    long restoreOptions = kRestoreSize | kRestorePosition | kRestoreVisibility;
};
