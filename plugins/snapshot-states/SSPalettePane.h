#pragma once

// One saved state on the palette, 52 pixels high: its name, a restore button titled with its F key and an edit
// button. The restore button's command is the restore command of the state's position; the edit button's is
// the one edit command, which the pane turns into the 'ssed' change with its name for its supervisor.

#include "views/CPane.h"

class CBevelButton;
class CButton;
class CBetterString;

class SSPalettePane : public CPane {
public:
    // Restores take 15300 + position, for positions 1 to n; editing has one command of its own, below that range.
    enum : long { kRestoreCommandBase = 15300, kEditCommand = 15299 };
    enum : long { kEditChange = 'ssed' };
    enum : short { kPaneHeight = 52 };

    SSPalettePane(CView* enclosure, CBureaucrat* supervisor, short width);

    void SetStateInfo(short position, const CBetterString& name);
    void GetName(unsigned char* name) const;
    // Titles the restore button with the F-key number, 0 for none.
    void UpdateButtonName(short fKey);
    void SetValid(bool valid);
    void FlashButton();

    void Draw(const Rect* area) override;
    void DoCommand(long command) override;
    // A press on the pane drags it: dropped on the list it moves its state, on the dock's trash it deletes it.
    void DoClick(Point hitPt, short modifiers, long when) override;

    short GetPosition() const { return position; }
    bool IsValid() const { return valid; }
    CButton* GetRestoreButton() const { return restoreButton; }

    static bool IsRestoreCommand(long command, short count)
    {
        return command > kRestoreCommandBase && command <= kRestoreCommandBase + count;
    }

private:
    short position = 0;
    Str255 name { 0 };
    bool valid = true;
    // The restore button's left edge from the pane's.
    short buttonLeft = 0;
    CButton* restoreButton = nullptr;
    CBevelButton* editButton = nullptr;
};
