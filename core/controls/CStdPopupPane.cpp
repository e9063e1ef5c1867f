/*
 * Lays out, draws and runs a pop-up menu pane made of a title and a nested box pane. Each way of
 * making one first asks whether the menu was already known, then runs the base set-up, then
 * installs the hook if needed, measures and builds the box. The measurements (title width,
 * baseline, popup and arrow points) are kept in members that drawing and clicking rely on, so a
 * change of font has to go through CalcPopupBox, which renews them together with the box.
 */
#include "controls/CStdPopupPane.h"

#include "controls/CPopupMenu.h"
#include "controls/PopupArrow.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/Resources.h"
#include "views/CBartender.h"
#include "views/CPaneBorder.h"
#include "views/ToolboxUtilities.h"

namespace {

enum : size_t { kTemplateComputeWidth = 28, kTemplateComputeHeight = 30 };
enum : short { kEmptyTitleGap = 1, kTitleGap = 6, kArrowInset = 21, kArrowRoom = 16 };
enum : UInt32 { kTitleFlashTicks = 8 };

FontInfo PortFontInfo()
{
    FontInfo info;
    GetFontInfo(&info);
    return info;
}

} // namespace

TCL_DEFINE_CLASS_INFO(CStdPopupPane)

CStdPopupPane::CStdPopupPane()
    : fontNumber(GetSysFont())
    , fontSize(GetDefFontSize())
    , titleWidth(0)
    , baseline(0)
    , box(nullptr)
    , popupPoint { 0, 0 }
    , arrowPoint { 0, 0 }
    , titleRect { 0, 0, 0, 0 }
{
}

CStdPopupPane::CStdPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle)
    : CStdPopupPane()
{
    // Called from a constructor, the virtual steps of the set-up stop at this class: a subclass's
    // own InstallHook, CalcDimensions or MakePopupBox is not reached on this route.
    IStdPopupPane(menuID, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, autoSelect, multiSelect, radioStyle);
}

void CStdPopupPane::IStdPopupPane(short menuID, CView* enclosure, CBureaucrat* supervisor, short aWidth,
    short aHeight, short hEncl, short vEncl, Boolean autoSelect, Boolean multiSelect, Boolean radioStyle)
{
    // Asked before the base set-up, since afterwards the menu may be in the list on this pane's
    // account and the hook would be skipped.
    Boolean wasLoaded = MenuWasLoaded(menuID);
    IPopupPane(menuID, autoSelect, multiSelect, enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY,
        sizFIXEDSTICKY, radioStyle);
    FinishSetUp(wasLoaded);
}

void CStdPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    Boolean wasLoaded = MenuWasLoaded(toolbox::LoadSignedBE16(viewTemplate + 22));
    CPopupPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // A width of 0 is the signal for CalcDimensions to compute it; the height below works alike.
    if (toolbox::LoadSignedBE16(viewTemplate + kTemplateComputeWidth) != 0)
        width = 0;
    if (toolbox::LoadSignedBE16(viewTemplate + kTemplateComputeHeight) != 0)
        height = 0;
    FinishSetUp(wasLoaded);
}

Boolean CStdPopupPane::MenuWasLoaded(short menuID)
{
    return gBartender && gBartender->FindMacMenu(menuID) != nullptr;
}

void CStdPopupPane::FinishSetUp(Boolean wasLoaded)
{
    if (!wasLoaded)
        InstallHook();
    // The box is placed and sized from the title width and pane size, so these must be worked out
    // first.
    CalcDimensions();
    MakePopupBox();
}

void CStdPopupPane::InstallHook()
{
}

void CStdPopupPane::HookMenu(MenuRef)
{
}

MenuRef CStdPopupPane::PreloadStdPopup(short menuID)
{
    if (!gBartender)
        Failure(memFullErr, 0);
    // Looks the menu up, adds it when it is missing and looks again; the second lookup is what
    // tells whether adding it worked.
    MenuRef menu = gBartender->FindMacMenu(menuID);
    if (!menu) {
        gBartender->AddMenu(menuID, false, 0);
        menu = gBartender->FindMacMenu(menuID);
    }
    if (!menu)
        Failure(memFullErr, 0);
    return menu;
}

short CStdPopupPane::TitleGap() const
{
    return titleWidth < 1 ? kEmptyTitleGap : kTitleGap;
}

void CStdPopupPane::CalcDimensions()
{
    // Text is measured in the current port with its current font, so the port and the title's font
    // have to be set before StringWidth and GetFontInfo.
    Prepare(true);
    TextFont(fontNumber);
    TextSize(fontSize);
    Str255 title;
    itsMenu->GetTitle(title);
    titleWidth = StringWidth(title);
    FontInfo info = PortFontInfo();
    baseline = short(info.ascent + 1);
    short lineHeight = short(info.ascent + info.descent + info.leading);
    Rect grow { 0, 0, 0, 0 };
    // With a title 40 wide and a menu 100 wide this gives 6 + 40 + 100 + 2 = 148, from which
    // MakePopupBox gets a box of 148 - 40 - 6 - 2 = 100, just the menu's width. A line height of
    // 15 gives a pane of 18 and a box of 15.
    if (width == 0)
        grow.right = short(TitleGap() + titleWidth + itsMenu->GetWidth() + 2);
    if (height == 0)
        grow.bottom = short(lineHeight + 3);
    if (grow.right != 0 || grow.bottom != 0)
        ChangeSize(&grow, false);
    titleRect = Rect { 1, 0, short(lineHeight + 1), short(TitleGap() + titleWidth) };
    arrowPoint = Point { short((height - 6) >> 1), short(width - kArrowInset) };
}

void CStdPopupPane::MakePopupBox()
{
    popupPoint = Point { 1, short(TitleGap() + titleWidth) };
    box = new CPane(this, this, short(width - titleWidth - TitleGap() - 2), short(height - 3), popupPoint.h,
        popupPoint.v, sizFIXEDSTICKY, sizFIXEDSTICKY);
    box->SetBorder(MakePopupBorder());
}

void CStdPopupPane::CalcPopupBox()
{
    if (IsActive())
        Refresh();
    // Zeroing both makes CalcDimensions compute them afresh, so a size that was given explicitly
    // does not outlast this call.
    width = 0;
    height = 0;
    CalcDimensions();
    delete box;
    box = nullptr;
    MakePopupBox();
    ForceNextPrepare();
    if (IsActive())
        Refresh();
}

void CStdPopupPane::SetTextFont(short font, short size)
{
    fontNumber = font;
    fontSize = size;
    CalcPopupBox();
}

void CStdPopupPane::InvertTitle()
{
    Prepare(true);
    InvertRect(&titleRect);
}

void CStdPopupPane::Draw(const Rect* area)
{
    TextFont(fontNumber);
    TextSize(fontSize);
    Str255 text;
    itsMenu->GetTitle(text);
    MoveTo(0, baseline);
    DrawString(text);
    DrawSICN(kPopupArrowSICN, kPopupArrowIndex, arrowPoint);
    // Measured while the title's font is still set; the lines below switch to another font for the
    // item text.
    FontInfo info = PortFontInfo();
    short textLeft = short(popupPoint.h + info.widMax);
    if (GetSysFont() == systemFont) {
        textLeft = short(textLeft + 2);
        TextFont(kFontIDNewYork);
    } else {
        TextFont(systemFont);
    }
    itsMenu->GetItemString(itsMenu->GetHighlightSelection(), text);
    MoveTo(textLeft, baseline);
    DrawString(text);
    CPopupPane::Draw(area);
}

void CStdPopupPane::DoClick(Point hitPt, short modifiers, long when)
{
    if (!box)
        return;
    LongRect boxFrame;
    // The box's frame is converted to its enclosure's coordinates, which are this pane's, so that
    // it can be compared with the click.
    box->GetFrame(&boxFrame);
    box->FrameToEnclR(&boxFrame);
    LongPt hit { hitPt.v, hitPt.h };
    if (!PtInLongRect(&hit, &boxFrame))
        return;
    // Inverting twice restores the title, so the two calls must stay paired around the base call.
    // That call gets the box's corner instead of the click, which fixes where the menu opens.
    InvertTitle();
    CPopupPane::DoClick(popupPoint, modifiers, when);
    InvertTitle();
}

void CStdPopupPane::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    long command = 0;
    short item = 0;
    itsMenu->CheckCmdKey(theChar, keyCode, event, &command, &item);
    // A key that belongs to no item ends here and is not handed to the base class.
    if (command == 0)
        return;
    InvertTitle();
    DoCommand(command);
    itsMenu->SelectItem(item, kPMToggleItem);
    UInt32 finalTicks = 0;
    // Eight ticks, about an eighth of a second, keep the inverted title on screen long enough to
    // be seen.
    Delay(kTitleFlashTicks, &finalTicks);
    InvertTitle();
}

void CStdPopupPane::NewMenuSelection(short)
{
    if (!box)
        return;
    LongRect interior;
    box->GetFrame(&interior);
    // A new choice changes only the item text, so the 16 pixels at the box's right, on the arrow's
    // side, are left out.
    interior.right -= kArrowRoom;
    box->RefreshLongRect(&interior);
}

void CStdPopupPane::SetBoxPattern(const Pattern* pattern)
{
    if (box && box->GetBorder())
        box->GetBorder()->SetPattern(pattern);
}

void CStdPopupPane::Activate()
{
    CPopupPane::Activate();
    SetBoxPattern(QDGetBlack());
    Refresh();
}

void CStdPopupPane::Deactivate()
{
    // Read before the base call, which ends the active state; only a pane that was active is
    // redrawn at once.
    Boolean wasActive = IsActive();
    CPopupPane::Deactivate();
    SetBoxPattern(QDGetGray());
    if (wasActive) {
        ForceNextPrepare();
        DrawNow();
    }
}

void CStdPopupPane::PutTo(CStream& stream)
{
    short menuID = 0;
    if (itsMenu)
        menuID = itsMenu->GetMenuID();
    // GetFrom reads these values in the same order, the constant 0 included. The font goes out by
    // name, and GetFrom looks its number up again.
    for (short value : { menuID, fontSize, short(0), titleWidth, baseline, popupPoint.v, popupPoint.h, arrowPoint.v,
             arrowPoint.h, titleRect.top, titleRect.left, titleRect.bottom, titleRect.right })
        stream << SInt16(value);
    Str255 fontName;
    GetFontName(fontNumber, fontName);
    stream.PutStr255(fontName);
    CPopupPane::PutTo(stream);
    PutObject(stream, box);
}

void CStdPopupPane::GetFrom(CStream& stream)
{
    SInt16 menuID, unused;
    stream >> menuID >> fontSize >> unused >> titleWidth >> baseline >> popupPoint.v >> popupPoint.h >> arrowPoint.v
        >> arrowPoint.h >> titleRect.top >> titleRect.left >> titleRect.bottom >> titleRect.right;
    Str255 fontName;
    stream.GetStr255(fontName);
    GetFNum(fontName, &fontNumber);
    Boolean wasLoaded = MenuWasLoaded(menuID);
    CPopupPane::GetFrom(stream);
    if (!wasLoaded)
        InstallHook();
    GetObject(stream, box);
    // The box and the measurements just read are replaced here by ones computed for the font found
    // on this system.
    CalcPopupBox();
}
