#pragma once

// Password fields of dialogs: the field shows bullets while its text stays what was typed; Backspace takes the
// whole password away, so that no one learns its length by deleting.

#include "toolbox/ui/Dialogs.h"

#include <string>

void MaskPasswordField(DialogRef dialog, DialogItemIndex item);
std::string TypedPassword(DialogRef dialog, DialogItemIndex item);
void ClearPassword(DialogRef dialog, DialogItemIndex item);
// The standard filter, but Backspace in the focused field empties it.
Boolean PasswordDialogFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);

// Asks for a password in dialog 529 (single) or 534 (with a confirmation in item 8, asked again after alert
// 296 until both agree), or in dialogID when it is not -1; the password is item 5. False on Cancel.
Boolean GetPassword(std::string& password, Boolean single, short dialogID);
enum : short { kPasswordDialogID = 529, kNewPasswordDialogID = 534, kGuestPasswordDialogID = 547 };
enum : short { kPasswordsDifferAlert = 296, kWrongPasswordAlert = 290 };
