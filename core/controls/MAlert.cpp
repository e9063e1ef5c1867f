/*
 * Runs a modal question from the constructor, so the answer is already in mCancelled when the
 * object exists. The titles and message are filled in first, then ResizeToMessage measures the
 * text and makes room for it, and only then does the dialog run. The director lives only as long
 * as the constructor.
 */
#include "controls/MAlert.h"

#include "controls/CButton.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "controls/CStaticText.h"
#include "controls/MUtils.h"
#include "foundation/FailureReporting.h"
#include "toolbox/ui/Controls.h"
#include "views/CApplication.h"
#include "views/CEmbossedLine.h"
#include "views/CWindow.h"

#include <memory>

namespace {

enum : short { kMessageItem = 1, kOKItem = 2, kCancelItem = 3, kSeparatorItem = 4 };
enum : long { kOKAnswer = 100 };

template <typename Item>
Item* FindItem(CQuorvexDLOGDirector* director, short item, const char* expression)
{
    // The cast also gives null when the item exists but is of another type, so both cases reach
    // the assertion.
    auto* found = dynamic_cast<Item*>(director->FindViewByID(item));
    if (!found)
        quorvex_assertion_failed(expression, "MAlert", __LINE__);
    return found;
}

void SetButtonTitle(CButton* button, const CBetterString& title)
{
    Str255 text;
    title.GetPStr(text);
    SetControlTitle(button->GetMacControl(), text);
}

CBetterString TextOf(CStaticText* text)
{
    Handle chars = text->GetTextHandle();
    // A text without a handle counts as empty.
    return chars ? CBetterString(chars) : CBetterString();
}

} // namespace

MAlert::MAlert(const CBetterString& message, const CBetterString& okTitle, const CBetterString& cancelTitle)
    : mCancelled(true)
{
    // Owned here, so the dialog is also disposed of when a later step throws.
    auto director = std::make_unique<CQuorvexDLOGDirector>(kMAlertDialogID, gApplication, nullptr, nullptr);
    auto* okButton = FindItem<CButton>(director.get(), kOKItem, "okButton");
    auto* cancelButton = FindItem<CButton>(director.get(), kCancelItem, "cancelButton");
    if (cancelTitle.length() == 0)
        cancelButton->Hide();
    else
        SetButtonTitle(cancelButton, cancelTitle);
    if (okTitle.length() > 0)
        SetButtonTitle(okButton, okTitle);
    // Has to come before ResizeToMessage, which measures the text held by the item.
    director->SetTextItemText(kMessageItem, message);
    ResizeToMessage(director.get());
    // Any answer other than the OK command counts as cancelled.
    mCancelled = director->DoChangeableModalDialog(kOKAnswer, false) != kOKAnswer;
}

void MAlert::ResizeToMessage(CQuorvexDLOGDirector* director)
{
    auto* messageText = FindItem<CStaticText>(director, kMessageItem, "messageText");
    LongRect frame;
    messageText->GetFrame(&frame);
    short width = short(frame.right - frame.left);
    // Makes the message's port and font current, since the height below is measured with the
    // current port's font.
    messageText->Prepare(true);
    short needed = MUtils::GetThemeTextHeight(TextOf(messageText), kThemeCurrentPortFont, kThemeStateActive, true, width);
    // A message item 48 high whose text needs 80 gives 32: the window and the message grow by 32,
    // and the separator and buttons move down by 32.
    short delta = short(needed - (frame.bottom - frame.top));
    if (delta <= 0)
        return;
    auto* separator = FindItem<CEmbossedLine>(director, kSeparatorItem, "separator");
    auto* okButton = FindItem<CButton>(director, kOKItem, "okButton");
    auto* cancelButton = FindItem<CButton>(director, kCancelItem, "cancelButton");
    CWindow* window = messageText->GetWindow();
    Rect content;
    GetPortBounds(window->GetMacPort(), &content);
    window->ChangeSize(short(content.right - content.left), short(content.bottom - content.top + delta));
    // The order is top, left, bottom, right, so only the bottom edge moves and the wrapping width
    // just measured stays valid.
    Rect grow { 0, 0, delta, 0 };
    messageText->ChangeSize(&grow, true);
    separator->Offset(0, delta, true);
    okButton->Offset(0, delta, true);
    cancelButton->Offset(0, delta, true);
}
