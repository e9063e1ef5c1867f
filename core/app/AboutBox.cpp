/*
 * Shows a modal dialog with a version text and a credits item, and returns once an item is hit.
 * The item procedure has no argument for the credits, so it finds them through a global. Guards
 * undo the steps in reverse order, on a failure too, and the caller's resource file becomes
 * current again last.
 */
#include "app/AboutBox.h"

#include "app/ApplicationVersion.h"
#include "app/UCredits.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/QXModalDialog.h"

#include <cstring>
#include <memory>

UCredits* sAboutBoxCredits = nullptr;

namespace {

enum : DialogItemIndex { kCreditsItem = 2, kVersionItem = 4 };

void SetVersionText(DialogRef dialog)
{
    DialogItemType type = 0;
    Handle item = nullptr;
    Rect box;
    GetDialogItem(dialog, kVersionItem, &type, &item, &box);
    if (!item)
        return;
    CBetterString version = ApplicationVersion();
    Str255 text;
    // A Str255 holds a length byte and at most 255 characters: a text of 300 is cut to 255.
    text[0] = UInt8(std::min<long>(version.length(), 255));
    std::memcpy(text + 1, static_cast<const char*>(version), text[0]);
    SetDialogItemText(item, text);
}

} // namespace

void CreditsDrawCallback(DialogRef, DialogItemIndex item)
{
    if (item == kCreditsItem && sAboutBoxCredits)
        sAboutBoxCredits->Update();
}

void DoQuorvexAboutBox(short dialogID)
{
    ResFileRefNum previous = CurResFile();
    ScopeGuard restoreResFile([previous] { UseResFile(previous); });
    bool dialogUp = false;
    // Declared before the dialog, so it runs after the dialog is disposed of; the flag keeps
    // DialogDown from answering a DialogUp that was never made.
    ScopeGuard dialogDown([&dialogUp] {
        if (dialogUp && gApplication)
            gApplication->DialogDown();
    });
    if (gApplication)
        UseResFile(gApplication->GetAppResFile());
    DialogRef dialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog) {
        OSErr err = ResError();
        Failure(err != noErr ? err : OSErr(resNotFound), 0);
    }
    ScopeGuard disposeDialog([dialog] { DisposeDialog(dialog); });
    SetVersionText(dialog);

    DialogItemType type = 0;
    Handle item = nullptr;
    Rect creditsBox;
    GetDialogItem(dialog, kCreditsItem, &type, &item, &creditsBox);
    std::unique_ptr<UCredits> credits = std::make_unique<UCredits>(creditsBox, dialogID, GetDialogPort(dialog));
    sAboutBoxCredits = credits.get();
    // Declared after the credits, so the global is cleared before they are deleted.
    ScopeGuard forgetCredits([] { sAboutBoxCredits = nullptr; });
    // Static, so that one procedure pointer serves each later about box too.
    static UserItemUPP drawCredits = NewUserItemUPP(CreditsDrawCallback);
    SetDialogItem(dialog, kCreditsItem, type, reinterpret_cast<Handle>(drawCredits), &creditsBox);

    if (gApplication)
        gApplication->DialogUp();
    dialogUp = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    while (hit <= 0)
        QXModalDialog(nullptr, &hit);
}
