/*
 * Asks for a name in a modal dialog placed over the pane that wants it. The text buffer carries
 * the old name in and, only after OK, the new one out, so it must have room for a full Pascal
 * string of 256 bytes. The dialog is filled and moved before it is shown.
 */
#include "FilterNameDialog.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CPane.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"
#include "views/QXModalDialog.h"

namespace {

enum : short { kOKItem = 1, kCancelItem = 2, kTextItem = 3, kFrameItem = 5 };
constexpr short kWholeText = 32767;

} // namespace

void SetNamePrompt(short item)
{
    GetIndParamText(kNamePromptList, item, 0, 0, 0);
}

void LocateNameDialog(CPane* pane, DialogRef dialog, const Rect* rowRect)
{
    Point topLeft { rowRect->top, rowRect->left };
    // LocalToGlobal converts from the current port, which must be the pane's.
    pane->Prepare(true);
    LocalToGlobal(&topLeft);
    Rect bounds;
    GetPortBounds(GetDialogPort(dialog), &bounds);
    const short dialogWidth = short(bounds.right - bounds.left);
    short paneWidth = 0, paneHeight = 0;
    pane->GetLengths(&paneWidth, &paneHeight);
    // Centres the dialog on the pane when the row starts at its left edge: a row at 100, a pane
    // 200 wide and a dialog 300 wide give 100 - 50 = 50.
    const short h = short(topLeft.h - (dialogWidth - paneWidth) / 2);
    const short v = short(topLeft.v + paneHeight / 4 + 18);
    MoveWindow(GetDialogWindow(dialog), h, v, false);
}

bool RunSetNameDialog(CPane* pane, unsigned char* text, const Rect* rowRect)
{
    DialogRef dialog = GetNewDialog(kSetNameDialogID, nullptr, WindowRef(-1));
    if (!dialog)
        return false;
    // Records that DialogUp was passed, so a failure during setup doesn't call DialogDown without
    // its partner.
    bool up = false;
    ScopeGuard close([&] {
        if (up && gApplication)
            gApplication->DialogDown();
        DisposeUserItem(dialog, kFrameItem);
        DisposeDialog(dialog);
    });
    StdDialogSetup(dialog);
    EditFieldDecorator(dialog, kFrameItem);
    BetterSetIText(dialog, kTextItem, text);
    SelectDialogItemText(dialog, kTextItem, 0, kWholeText);
    LocateNameDialog(pane, dialog, rowRect);
    if (gApplication)
        gApplication->DialogUp();
    up = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    OutlineDialogItem(dialog, kOKItem);
    DialogItemIndex hit = 0;
    while (hit != kOKItem && hit != kCancelItem) {
        // Cleared on each pass, so that a stale item number can't end the loop.
        hit = 0;
        QXModalDialog(gDialogFilter, &hit);
    }
    if (hit != kOKItem)
        return false;
    // The first 255 characters: a longer name pasted into the field is cut to what a name holds.
    BetterGetIText(dialog, kTextItem, text);
    return true;
}
