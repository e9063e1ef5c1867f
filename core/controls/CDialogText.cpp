/*
 * Turns an edit text into a dialog field that can refuse to give up the focus. Keys and edit
 * commands go through the inherited code first and are then announced by TellChanged, except for
 * the keys that belong to the dialog, which go to the supervisor. The rules in flags and maxLength
 * are not applied while typing; Validate checks them when it is called, as BecomeGopher does when
 * the focus is about to leave. A failed check selects the text and puts up an alert. The border's
 * look depends on focus and enabling, so a change of either builds it anew.
 */
#include "controls/CDialogText.h"

#include "controls/CDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CStream.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Dialogs.h"
#include "views/C3DPaneBorder.h"
#include "views/CBartender.h"
#include "views/CTextEditTask.h"

TCL_DEFINE_CLASS_INFO(CDialogText)

namespace {

enum : UInt8 { kEnterChar = 3, kTabChar = 9, kReturnChar = 13, kEscapeChar = 27 };
enum : UInt8 { kEscapeKeyCode = 53, kHomeKeyCode = 0x73, kEndKeyCode = 0x77 };
enum : long { kCutCmd = 18, kPasteCmd = 20, kClearCmd = 21 };
enum : short { kEditMenuID = 3 };
// Appearance edit-text frame, with a focus ring while the field has the focus.
enum : long { kFrameBorder = 128, kFocusedFrameBorder = 1152 };
// Top and left go out by 4 and bottom and right by 4, so the frame is drawn around the text rather
// than over it.
constexpr Rect kBorderMargin = { -4, -4, 4, 4 };
// Pane template: after the edit text's part.
enum { kTemplateRequired = 46, kTemplateValidate = 48, kTemplateMaxLength = 50 };

} // namespace

Boolean DialogText_Validate(CView* view, void*)
{
    auto* field = dynamic_cast<CDialogText*>(view);
    // The sense is reversed because this is a search test: true means an invalid field was found.
    // Validate also puts up its alert, so running the test is visible to the user.
    return field && !field->Validate();
}

// No border is made here; IDialogText and IViewTemp do that through CentreAndFrame once the field
// has its size.
CDialogText::CDialogText()
    : flags(kValidateOnLeaving)
    , maxLength(kUnlimitedLength)
{
    styleable = false;
}

CDialogText::CDialogText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll, Boolean required, long maxLength,
    Boolean validateOnLeaving)
    : CEditText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, hScroll, true)
    , flags((required ? kRequired : 0) | (validateOnLeaving ? kValidateOnLeaving : 0))
    , maxLength(SInt32(maxLength))
{
    styleable = false;
    CentreAndFrame(height);
}

CDialogText::~CDialogText()
{
    flags &= ~kValidateOnLeaving;
}

void CDialogText::IDialogText(CView* enclosure, CView* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short lineWidth)
{
    IEditText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, true);
    styleable = false;
    // Starts as not required and without a limit, so SetConstraints has to be called after this,
    // not before.
    flags = kValidateOnLeaving;
    maxLength = kUnlimitedLength;
    CentreAndFrame(height);
}

void CDialogText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CEditText::IViewTemp(enclosure, supervisor, viewTemplate);
    styleable = false;
    // The values are stored big-endian whatever the machine, and any nonzero word counts as true.
    flags = (toolbox::LoadSignedBE16(viewTemplate + kTemplateRequired) ? kRequired : 0)
        | (toolbox::LoadSignedBE16(viewTemplate + kTemplateValidate) ? kValidateOnLeaving : 0);
    maxLength = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateMaxLength));
    // The field's own height is passed, so nothing is shifted and only the border is made.
    CentreAndFrame(height);
}

void CDialogText::CentreAndFrame(short requestedHeight)
{
    // The inherited setup may leave a height other than the one asked. Asked for 24 with 20 left,
    // shift is 2; top and bottom both move by 2, so the height stays 20 with equal space above and
    // below.
    if (height != requestedHeight) {
        short shift = short((requestedHeight - height) / 2);
        Rect delta = { shift, 0, shift, 0 };
        ChangeSize(&delta, false);
    }
    MakeBorder();
}

void CDialogText::SetConstraints(Boolean required, long newMaxLength)
{
    // Changes only the required bit and leaves validation on leaving as it was. Text already in
    // the field is not checked until the next Validate.
    flags = required ? (flags | kRequired) : (flags & ~kRequired);
    maxLength = SInt32(newMaxLength);
}

void CDialogText::SetEditable(Boolean isEditable)
{
    DoSetEditable(isEditable);
}

short CDialogText::GetHelpBalloonState()
{
    return 0;
}

void CDialogText::GetTextString(Str255 text)
{
    Handle handle = GetTextHandle();
    // The smaller of the two lengths keeps the copy inside the handle. A text of 300 characters
    // gives a length byte of 255, and a missing handle gives an empty string.
    long length = handle ? std::min<long>(GetLength(), GetHandleSize(handle)) : 0;
    text[0] = UInt8(std::min<long>(length, 255));
    if (text[0])
        std::memcpy(text + 1, *handle, text[0]);
}

// ---- Validation --------------------------------------------------------------------------------------------------

Boolean CDialogText::Validate()
{
    long length = GetLength();
    if ((flags & kRequired) && length == 0) {
        ReportInvalidText(kRequiredMessage);
        return false;
    }
    // The limit itself is allowed: with maxLength 8, eight characters pass and nine fail. An empty
    // field that is not required passes as well.
    if (length <= maxLength)
        return true;
    Str255 limit;
    NumToString(maxLength, limit);
    // The limit has to be set as ^1 before ReportInvalidText, which fills ^0 and shows the alert.
    ParamText(nullptr, limit, nullptr, nullptr);
    ReportInvalidText(kTooLongMessage);
    return false;
}

void CDialogText::ReportInvalidText(short index)
{
    // Selecting first means that, once the alert is gone, typing replaces the rejected text.
    SelectAll(true);
    Str255 message;
    GetIndString(message, kFieldMessagesID, index);
    ParamText(message, nullptr, nullptr, nullptr);
    PositionDialog('ALRT', kFieldAlertID);
    InitCursor();
    StopAlert(kFieldAlertID, nullptr);
}

// ---- Focus, keys and commands ------------------------------------------------------------------------------------

Boolean CDialogText::BecomeGopher(Boolean become)
{
    CWindow* window = GetWindow();
    bool windowVisible = window && window->IsVisible();
    // Validate comes last because it can put up an alert. A field that is inactive or in a hidden
    // window gives up the focus unchecked; otherwise a false answer keeps the focus here.
    if (!become && windowVisible && (flags & kValidateOnLeaving) && IsActive() && !Validate())
        return false;
    if (!CEditText::BecomeGopher(become))
        return false;
    // A modal dialog runs with its menus disabled, so the Edit menu is switched on just while a
    // field has the focus. This waits until the inherited call has agreed to the change.
    if (windowVisible && window->IsModal() && gBartender)
        become ? gBartender->EnableMenu(kEditMenuID) : gBartender->DisableMenu(kEditMenuID);
    return true;
}

Boolean CDialogText::CanBeGopher()
{
    if (!CView::CanBeGopher())
        return false;
    // An empty aperture means no part of the field shows. Inside a panorama it may still take the
    // focus, since it can be scrolled into view.
    return !EmptyLongRect(&aperture) || dynamic_cast<CPanorama*>(itsEnclosure) != nullptr;
}

void CDialogText::SetFocus(bool focus)
{
    CEditText::SetFocus(focus);
    MakeBorder();
}

void CDialogText::Enable()
{
    CEditText::Enable();
    MakeBorder();
}

void CDialogText::Disable()
{
    CEditText::Disable();
    MakeBorder();
}

void CDialogText::MakeBorder()
{
    const long dimmed = IsViewEnabled() ? 0 : long(C3DPaneBorder::kDimmed);
    // The ring follows gGopher, not an argument, so callers have to let the inherited change
    // happen before they call this.
    auto* border = new C3DPaneBorder((gGopher == this ? kFocusedFrameBorder : kFrameBorder) | dimmed);
    border->SetMargin(&kBorderMargin);
    SetBorder(border);
}

void CDialogText::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    UInt8 ch = UInt8(theChar);
    // Escape is checked by key code too, because the keypad's Clear key sends the same character
    // 27. These keys go up the chain, where the dialog handles Tab and its buttons, and nothing is
    // inserted.
    if (ch == kEnterChar || ch == kTabChar || ch == kReturnChar || (ch == kEscapeChar && keyCode == kEscapeKeyCode)) {
        if (itsSupervisor)
            itsSupervisor->DoKeyDown(theChar, keyCode, event);
        return;
    }
    // A field holds a value rather than pages: Home and End take the caret to the ends of its text (of the
    // paragraph it is in), where a text pane would scroll.
    if ((keyCode == kHomeKeyCode || keyCode == kEndKeyCode) && !(event && (event->modifiers & cmdKey))) {
        EndTyping();
        TypeChar(theChar, event ? short(event->modifiers) : 0, event);
        SelectionChanged();
        return;
    }
    CEditText::DoKeyDown(theChar, keyCode, event);
    // A key is announced only if it leaves a typing task that can still go on, so keys that merely
    // move the caret do not count as changes.
    if (CTextEditTask* typing = GetTypingTask(); typing && typing->CanStillType())
        TellChanged();
}

void CDialogText::DoCommand(long command)
{
    CEditText::DoCommand(command);
    if ((command == kCutCmd || command == kPasteCmd || command == kClearCmd) && editable)
        TellChanged();
}

void CDialogText::TellChanged()
{
    // Listeners get a pointer to this local, so they have to copy the id during the broadcast and
    // not keep the pointer.
    SInt32 id = SInt32(GetID());
    BroadcastChange(kDialogTextChanged, &id);
}

// ---- Editable and static -----------------------------------------------------------------------------------------

void CDialogText::DoSetEditable(Boolean isEditable)
{
    SetStatic(!isEditable);
    if (isEditable) {
        if (!itsBorder) {
            MakeBorder();
            RefreshBorder();
        }
    } else if (itsBorder) {
        // The border's area has to be refreshed while the border still exists; when one is added
        // above, it is made first and refreshed after.
        RefreshBorder();
        SetBorder(nullptr);
    }
}

void CDialogText::SetStatic(Boolean isStatic)
{
    // wantsClicks doubles as the mark of a field that is not static, so asking for the present
    // state again does nothing, not even a refresh.
    if (isStatic && wantsClicks) {
        SetWantsClicks(false);
        // Has to precede DoTab, so that the walk to the next field cannot choose this one again.
        // If the focus is still here afterwards, as when there is no other field, the supervisor
        // takes it.
        SetCanBeGopher(false);
        if (gGopher == this) {
            if (auto* dialog = dynamic_cast<CDialog*>(GetWindow()))
                dialog->DoTab(true);
            if (gGopher == this && itsSupervisor)
                itsSupervisor->BecomeGopher(true);
        }
    } else if (!isStatic && !wantsClicks) {
        Boolean isEditable = false, selectable = false, isStyleable = false;
        GetSpecification(&isEditable, &selectable, &isStyleable);
        // Only selectable is forced on; the other two settings are read back and passed on
        // unchanged.
        Specify(isEditable, true, isStyleable);
    } else {
        return;
    }
    RefreshBorder();
}

// ---- Streams -----------------------------------------------------------------------------------------------------

void CDialogText::PutTo(CStream& stream)
{
    // These three values go before the inherited part, and GetFrom has to read them in the same
    // order. The flags are written as separate Booleans, so the stream does not depend on their
    // bit values.
    stream << maxLength << Boolean((flags & kRequired) != 0) << Boolean((flags & kValidateOnLeaving) != 0);
    CEditText::PutTo(stream);
}

void CDialogText::GetFrom(CStream& stream)
{
    Boolean required = false, validate = false;
    stream >> maxLength >> required >> validate;
    flags = (required ? kRequired : 0) | (validate ? kValidateOnLeaving : 0);
    CEditText::GetFrom(stream);
}
