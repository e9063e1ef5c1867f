/*
 * Draws one saved state and turns the user's actions on it into commands, changes and drags.
 * SetStateInfo ties the pane to a position and a name: the position numbers the restore command
 * and travels as the text of a drag, while the name is drawn, sent with an edit change and used to
 * delete the state. A drag can end with the palette rebuilding its panes, so DoClick has to take
 * care over what it touches afterwards.
 */
#include "SSPalettePane.h"

#include "SSDragDropPane.h"
#include "SS_Module.h"
#include "SS_Palette.h"

#include "controls/CBevelButton.h"
#include "controls/CButton.h"
#include "controls/CPaletteDragReceiver.h"
#include "foundation/CBetterString.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/BevelButtons.h"
#include "views/CDragMgrSender.h"
#include "views/CViewEnvironment.h"

#include <cstring>
#include <string>

namespace {

enum : short { kRestoreControl = 15300, kStateIcon = 15306, kEditIcon = 15307, kTitleList = 15301 };
enum : short { kButtonTop = 22, kEditSide = 20, kIconSide = 16, kIconTop = 25, kNameBaseline = 14 };
enum : short { kGeneva = 3, kNameSize = 9, kFlashPart = 10 };
enum : UInt32 { kFlashTicks = 8 };

short Width(const CPane* pane)
{
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    return width;
}

} // namespace

SSPalettePane::SSPalettePane(CView* enclosure, CBureaucrat* supervisor, short width)
    : CPane(enclosure, supervisor, width, kPaneHeight, 0, 0, sizFIXEDLEFT, sizFIXEDTOP)
{
    SetWantsClicks(true);
    restoreButton = new CButton(kRestoreControl, this, this);
    auto* font = new CViewEnvironment(CViewEnvironment::kPresetMedium);
    restoreButton->AttachEnvironment(font);
    const short buttonWidth = Width(restoreButton);
    buttonLeft = short((width - buttonWidth) / 2);
    restoreButton->Place(buttonLeft, kButtonTop, false);
    const short buttonRight = short(buttonLeft + buttonWidth);
    // The edit button is centred in the space right of the restore button. In a pane 200 wide with
    // a restore button of 100, that button runs from 50 to 150 and the edit button starts at 150 +
    // (200 - 150 - 20) / 2 = 165.
    editButton = new CBevelButton(
        0, this, this, kEditSide, kEditSide, short(buttonRight + (width - buttonRight - kEditSide) / 2), kButtonTop);
    ControlButtonContentInfo content {};
    content.contentType = kControlContentCIconRes;
    content.u.resID = kEditIcon;
    editButton->SetContentInfo(content);
    editButton->SetControlCmd(kEditCommand);
}

void SSPalettePane::SetStateInfo(short newPosition, const CBetterString& newName)
{
    position = newPosition;
    newName.GetPStr(name);
    // Position 3 gives command 15303. Positions start at 1, as IsRestoreCommand does not accept
    // 15300 itself, so a pane needs this call before its restore button is of use.
    restoreButton->SetClickCmd(kRestoreCommandBase + position);
}

void SSPalettePane::GetName(unsigned char* copy) const
{
    // A Pascal string keeps its length in the first byte, so that byte is copied along with the
    // characters. The caller's buffer must have room for a full Str255.
    std::memcpy(copy, name, size_t(name[0]) + 1);
}

void SSPalettePane::UpdateButtonName(short fKey)
{
    QX_ASSERT(restoreButton);
    CBetterString title(kTitleList, 1);
    // An F key of 5 adds " (F5)"; 0 leaves the plain title from the string list.
    if (fKey > 0) {
        title += " (F";
        title += long(fKey);
        title += ")";
    }
    Str255 text;
    title.GetPStr(text);
    restoreButton->SetTitle(text);
}

void SSPalettePane::SetValid(bool isValid)
{
    QX_ASSERT(restoreButton && editButton);
    valid = isValid;
    for (CControl* button : { static_cast<CControl*>(restoreButton), static_cast<CControl*>(editButton) }) {
        // For HiliteControl, 255 makes a control inactive and 0 makes it active with no part
        // highlighted.
        if (ControlRef control = button->GetMacControl())
            HiliteControl(control, valid ? 0 : 255);
    }
}

void SSPalettePane::FlashButton()
{
    ControlRef control = restoreButton ? restoreButton->GetMacControl() : nullptr;
    if (!control)
        return;
    restoreButton->Prepare(true);
    HiliteControl(control, kFlashPart);
    // Window drawing is buffered, and Delay blocks the program without returning to the event
    // loop, so the pressed look must be flushed to the screen before the wait of 8 ticks, about an
    // eighth of a second.
    QDFlushPortBuffer(nullptr, nullptr);
    UInt32 ticks = 0;
    Delay(kFlashTicks, &ticks);
    HiliteControl(control, 0);
    QDFlushPortBuffer(nullptr, nullptr);
}

void SSPalettePane::Draw(const Rect* area)
{
    CPane::Draw(area);
    LongRect frame;
    GetFrame(&frame);
    Rect box;
    FrameToQDR(&frame, &box);
    const short left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    const RGBColor grey = { 0xA8A8, 0xA8A8, 0xA8A8 }, white = { 0xFFFF, 0xFFFF, 0xFFFF }, black = { 0, 0, 0 };
    RGBForeColor(&grey);
    MoveTo(left, short(bottom - 1));
    LineTo(short(right - 1), short(bottom - 1));
    RGBForeColor(&white);
    MoveTo(left, top);
    LineTo(short(right - 1), top);
    RGBForeColor(&black);
    TextFont(kGeneva);
    TextSize(kNameSize);
    Str255 shown;
    // TruncString shortens its argument in place, so it works on a copy and the full name stays
    // available to GetName and the edit change.
    std::memcpy(shown, name, size_t(name[0]) + 1);
    // Font and size are already set, since both the truncation and StringWidth measure with the
    // port's current text settings. The 4 pixels taken off leave at least 2 free on each side of
    // the centred name.
    TruncString(short(right - left - 4), shown, smTruncMiddle);
    MoveTo(short(left + (right - left - StringWidth(shown)) / 2), short(top + kNameBaseline));
    DrawString(shown);
    if (CIconHandle icon = GetCIcon(kStateIcon)) {
        // The icon is centred between the pane's left edge and the restore button: with buttonLeft
        // at 50 it starts 17 pixels in.
        const short iconLeft = short(left + (buttonLeft - kIconSide) / 2);
        const Rect place
            = { short(top + kIconTop), iconLeft, short(top + kIconTop + kIconSide), short(iconLeft + kIconSide) };
        PlotCIcon(&place, icon);
        DisposeCIcon(icon);
    }
}

void SSPalettePane::DoCommand(long command)
{
    if (command == kEditCommand) {
        BroadcastChange(kEditChange, name);
        return;
    }
    CPane::DoCommand(command);
}

void SSPalettePane::DoClick(Point hitPt, short, long)
{
    auto* palette = dynamic_cast<SS_Palette*>(GetSupervisor());
    if (!palette)
        return;
    Prepare(true);
    LongRect frame;
    GetFrame(&frame);
    Rect box;
    FrameToQDR(&frame, &box);
    RgnHandle outline = NewRgn();
    RgnHandle inner = NewRgn();
    ScopeGuard regions([outline, inner] {
        DisposeRgn(outline);
        DisposeRgn(inner);
    });
    RectRgn(outline, &box);
    CopyRgn(outline, inner);
    InsetRgn(inner, 1, 1);
    // Taking the inset copy away from the full rectangle leaves a frame one pixel wide, which is
    // the outline dragged.
    DiffRgn(outline, inner, outline);
    CPaletteDragReceiver trash(palette);
    trash.AddType(SSDragDropPane::kPaneFlavour);
    CDragMgrSender sender;
    sender.AddFlavour(2, nullptr, SSDragDropPane::kPaneFlavour, flavorSenderOnly);
    const std::string digits = std::to_string(position);
    Handle text = NewHandle(Size(digits.size()));
    if (!text)
        return;
    ScopeGuard dispose([text] { DisposeHandle(text); });
    // Only the digits are stored, with no terminating null; HandleDrop on the receiving side goes
    // by the size of the data.
    std::memcpy(*text, digits.data(), digits.size());
    sender.AddFlavour(3, text, SSDragDropPane::kSelfFlavour, flavorSenderOnly);
    sender.AddRegion(outline);
    sender.SetHitPoint(hitPt);
    // The whole drag runs inside this call. A drop on the list reorders the states and calls
    // BuildUI before control comes back here.
    sender.StartDrag();
    if (trash.GetDragTarget() != 0)
        return;
    // The palette rebuilds its panes, this one included: nothing of the pane may be used afterwards.
    Str255 own;
    GetName(own);
    // The name is passed from a local copy because the pane's own field would go away with the
    // pane during the rebuild.
    palette->DeleteStateNamed(own);
}
