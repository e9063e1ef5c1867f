// Text panes on the headless desktop: what they allow, keys and clicks from the event queue, whole lines,
// scrolling to the selection, pagination, menus and streams.

#include "TextPaneFixture.h"

#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "support/StreamedBytes.h"
#include "toolbox/quickdraw/Fonts.h"
#include "views/CPrinter.h"
#include "views/CSwitchboard.h"
#include "views/CTextEnvirons.h"

#include <cstring>
#include <vector>

namespace text_pane_test {
namespace {

using Selected = std::pair<long, long>;

std::string Lines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "line " + std::to_string(i) + "\r";
    return lines;
}

TEST_F(TextPaneTest, SpecifyLeavesAnUnselectableTextNeitherEditableNorStyleable)
{
    struct Case {
        bool edit, select, style;
        bool editable, selectable, styleable;
    };
    // The first three values are what is asked for, the last three what must result. In the first
    // case editing and styling are asked for without selecting, and all three come out false.
    const Case cases[] = { { true, false, true, false, false, false }, { true, true, false, true, true, false },
        { false, true, true, false, true, true } };
    for (const Case& c : cases) {
        text->Specify(c.edit, c.select, c.style);
        Boolean editable, selectable, styleable;
        text->GetSpecification(&editable, &selectable, &styleable);
        EXPECT_EQ(bool(editable), c.editable);
        EXPECT_EQ(bool(selectable), c.selectable);
        EXPECT_EQ(bool(styleable), c.styleable);
        // Only a selectable text has a use for clicks, so the two settings must move together.
        EXPECT_EQ(bool(text->GetWantsClicks()), c.selectable);
    }
}

TEST_F(TextPaneTest, AReadOnlyTextBeepsAtCutAndTypingButCopies)
{
    // Old content on the clipboard shows that the later copy really replaces it.
    PutClipboard("old");
    SetText("read only");
    text->Specify(false, true, false);
    Select(0, 4);
    Command(CAbstractText::cmdCut);
    EXPECT_EQ(toolbox::BeepCount(), beepsBefore + 1);
    EXPECT_EQ(Text(), "read only");
    Type("x");
    Press(kRightArrowKey);
    EXPECT_EQ(Text(), "read only");
    EXPECT_EQ(Selection(), Selected(0, 4)) << "the arrows do not move the selection either";
    Command(CAbstractText::cmdCopy);
    EXPECT_EQ(Clipboard(), "read");
    // Neither the refused edits nor the copy may mark the director as changed.
    EXPECT_FALSE(director->GetChanged());
}

TEST_F(TextPaneTest, ArrowKeysMoveTheCaretAndEndTheTypingRun)
{
    SetText("abc");
    Select(1, 1);
    std::vector<long> broadcasts;
    struct Listener : CCollaborator {
        std::vector<long>* heard;
        void ProviderChanged(CCollaborator*, long reason, void*) override { heard->push_back(reason); }
    } listener;
    // Set before DependUpon, so that no broadcast can arrive while the pointer is still unset. The
    // Select above comes earlier and is not counted.
    listener.heard = &broadcasts;
    listener.DependUpon(text);
    Press(kRightArrowKey);
    EXPECT_EQ(Selection(), Selected(2, 2));
    Press(kLeftArrowKey, 0, 2);
    EXPECT_EQ(Selection(), Selected(0, 0));
    // One broadcast for each key press: one to the right (1 to 2) and two to the left (2 to 0).
    EXPECT_EQ(std::count(broadcasts.begin(), broadcasts.end(), kTextSelectionChanged), 3);
}

TEST_F(TextPaneTest, PostedClicksSelectAndRecordTheMouseUp)
{
    SetText("first words here");
    LongPt start, end;
    // Offset 6 is the start of "words" and 11 the place just after it. The clicks go 2 pixels
    // above the points returned here, to land inside the line of text.
    text->GetCharPoint(6, &start);
    text->GetCharPoint(11, &end);
    toolbox::PostClick(Global(text, start.h, start.v - 2));
    Pump();
    EXPECT_EQ(Selection(), Selected(6, 6));
    EXPECT_EQ(gLastMouseUp.what, mouseUp);
    EXPECT_EQ(gGopher, text);

    // A shift click extends from the caret at 6 instead of setting a new one.
    toolbox::PostClick(Global(text, end.h, end.v - 2), shiftKey);
    Pump();
    EXPECT_EQ(Selection(), Selected(6, 11));

    // Waits out the double click time; otherwise the press that starts the drag could count as the
    // second half of a double click.
    Delay(GetDblTime() + 1, nullptr);
    toolbox::PostDrag({ Global(text, start.h, start.v - 2), Global(text, end.h, end.v - 2) });
    Pump();
    EXPECT_EQ(Selection(), Selected(6, 11));
}

TEST_F(TextPaneTest, DraggingBelowTheFrameScrollsTheTextWhileSelecting)
{
    SetText(Lines(40));
    LongRect frame;
    text->GetFrame(&frame);
    LongPt start;
    text->GetCharPoint(2, &start);
    // Lies 20 pixels below the frame. The drag stays at this point for several steps, giving the
    // text repeated chances to scroll while the button is down.
    Point below = Global(text, start.h, frame.bottom + 20);
    toolbox::PostDrag({ Global(text, start.h, start.v - 2), below, below, below, below });
    Pump();
    LongPt position;
    text->GetPosition(&position);
    EXPECT_GT(position.v, 0);
    auto [selStart, selEnd] = Selection();
    // The anchor has to hold at offset 2 although the text moves under the mouse; only the end
    // follows, past the first five lines (35 characters).
    EXPECT_EQ(selStart, 2);
    EXPECT_GT(selEnd, long(Lines(5).size()));
}

TEST_F(TextPaneTest, AClickInReadOnlyTextWithoutASelectionGivesTheFocusBack)
{
    SetText("look but do not touch");
    text->Specify(false, true, false);
    LongPt point;
    text->GetCharPoint(4, &point);
    toolbox::PostClick(Global(text, point.h, point.v - 2));
    Pump();
    EXPECT_EQ(Selection(), Selected(4, 4));
    // The text was the gopher before the click. With only a caret in a read-only text, the focus
    // goes to the director, which is the text's supervisor.
    EXPECT_EQ(gGopher, director);
}

TEST_F(TextPaneTest, WholeLinesCutTheFrameToFullLines)
{
    struct Case {
        bool editable;
        short height;
        long frameHeight;
    };
    // Lines of 12 pixels; an editable text's interior is inset by 2 on each side.
    const Case cases[] = { { false, 50, 48 }, { false, 5, 12 }, { true, 50, 52 }, { true, 5, 16 } };
    for (const Case& c : cases) {
        auto* pane
            = new CEditText(window, director, 100, c.height, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 0, false, c.editable);
        pane->SetLineHeight(12);
        pane->SetWholeLines(true);
        LongRect frame;
        pane->GetFrame(&frame);
        EXPECT_EQ(frame.bottom - frame.top, c.frameHeight) << c.editable << " " << c.height;
        // Switching whole lines off must bring back the height first asked for, so the pane has to
        // remember it apart from the adjusted frame.
        pane->SetWholeLines(false);
        pane->GetFrame(&frame);
        EXPECT_EQ(frame.bottom - frame.top, c.height);
        delete pane;
    }
}

TEST_F(TextPaneTest, AFinalReturnAddsAnEmptyLineWithHeight)
{
    SetText("one\rtwo\r");
    EXPECT_EQ(text->GetNumLines(), 3);
    // Offset 8 is the end of the text, behind the final return, and belongs to the empty third
    // line; lines count from 0.
    EXPECT_EQ(text->FindLine(8), 2);
    // The range runs far beyond the last line, and only the three existing lines may add to the
    // height.
    EXPECT_EQ(text->GetHeight(0, 32767), 3 * text->Get1Height(1));
    SetText("one\rtwo");
    EXPECT_EQ(text->GetNumLines(), 2);
    EXPECT_EQ(text->FindLine(7), 1);
    // Offset 4 is the "t" that opens the second line, while offset 3 is the return itself, which
    // still belongs to the first.
    EXPECT_EQ(text->FindLine(4), 1);
    EXPECT_EQ(text->FindLine(3), 0);
}

TEST_F(TextPaneTest, BoundsFollowTheText)
{
    SetText(Lines(40));
    LongRect bounds;
    text->GetBounds(&bounds);
    // Forty lines and the empty one after the last return.
    EXPECT_EQ(bounds.bottom, 41 * text->Get1Height(1));
    EXPECT_EQ(bounds.top, 0);
}

TEST_F(TextPaneTest, TheViewScrollsToKeepTheSelectionInSight)
{
    SetText(Lines(40));
    short line = text->Get1Height(1);
    LongRect frame;
    text->GetFrame(&frame);
    long frameHeight = frame.bottom - frame.top;
    LongPt position;

    // Line 30 to the bottom of the frame.
    long offset = long(Lines(30).size());
    Select(offset, offset);
    text->ScrollToSelection();
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 31 * line - frameHeight);
    EXPECT_EQ(position.h, 0);

    // Line 2 to the top.
    offset = long(Lines(2).size());
    Select(offset, offset + 3);
    text->ScrollToSelection();
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 2 * line);

    // Still in sight: no move.
    Select(offset + 6, offset + 6);
    text->ScrollToSelection();
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 2 * line);

    // Typing at the end brings the end into view.
    Select(text->GetLength(), text->GetLength());
    Type("x");
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 41 * line - frameHeight);
}

TEST_F(TextPaneTest, EndScrollsToTheLastPageAndTheLeftEdgeHomeBack)
{
    SetText(Lines(40));
    Press(kEndKey);
    long hExtent, vExtent;
    text->GetExtent(&hExtent, &vExtent);
    short hSpan, vSpan;
    scroll->GetSpans(&hSpan, &vSpan);
    LongPt position;
    text->GetPosition(&position);
    // The last page starts one span before the end of the extent, so the view stops with the
    // text's end at its bottom.
    EXPECT_EQ(position.v, vExtent - vSpan);
    EXPECT_EQ(position.h, 0);
    Press(kHomeKey);
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 0);
}

TEST_F(TextPaneTest, ScrolledTextIsDrawnWhereItsLinesNowAre)
{
    SetText(Lines(40));
    short line = text->Get1Height(1);
    // The vertical part comes first: down ten lines, not across.
    LongPt to = { SInt32(10 * line), 0 };
    text->ScrollTo(&to, true);
    // The caret offset of line 10's start is at the top of the interior.
    LongPt point;
    text->GetCharPoint(long(Lines(10).size()), &point);
    LongRect interior;
    text->GetInterior(&interior);
    EXPECT_GE(point.v, interior.top);
    EXPECT_LT(point.v, interior.top + line);
    // The way back from point to offset has to allow for the same scrolling, or it would name a
    // character ten lines higher.
    EXPECT_EQ(text->GetCharOffset(&point), long(Lines(10).size()));
}

// Opens the inherited fixedLineHeights switch to the test, so that pagination can be run both ways
// on the same pane.
class PrintingText : public CEditText {
public:
    using CEditText::CEditText;
    void UseFixedLineHeights(bool fixed) { fixedLineHeights = fixed; }
};

TEST_F(TextPaneTest, PagesBreakAfterWholeLines)
{
    auto* pane = new PrintingText(window, director, 200, 100, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 0, false, false);
    pane->SetTextPtr(Lines(10).data(), long(Lines(10).size()));
    pane->SetLineHeight(30);
    // The text was set before the line height, so the bounds are brought up to date before
    // anything is paginated.
    pane->AdjustBounds();
    for (bool fixed : { true, false }) {
        pane->UseFixedLineHeights(fixed);
        // A new printer for each pass, so the strips of the first do not mix with those of the
        // second.
        CPrinter printer(nullptr);
        pane->Paginate(&printer, 200, 100);
        std::vector<long> tops;
        short rows, columns;
        printer.GetStripCount(&rows, &columns);
        // Pages are numbered from 1.
        for (short page = 1; page <= rows; ++page) {
            LongRect area;
            printer.GetPageArea(page, &area);
            tops.push_back(area.top);
        }
        ASSERT_GE(tops.size(), 4u) << fixed;
        // A page of 100 holds three lines of 30, so breaks fall every 90 pixels and not every 100.
        // Both ways of measuring lines must agree. The size assertion before this keeps begin() +
        // 4 within the vector.
        EXPECT_EQ(std::vector<long>(tops.begin(), tops.begin() + 4), (std::vector<long> { 0, 90, 180, 270 })) << fixed;
    }
    delete pane;
}

// A text whose selection mixes fonts.
class MixedFontText : public CEditText {
public:
    using CEditText::CEditText;
    // Clearing doFont in the returned mode tells the caller that the font is not the same
    // throughout the selection; size and style are reported as usual.
    void GetTextStyle(short* mode, TextStyle* style) override
    {
        CEditText::GetTextStyle(mode, style);
        *mode &= ~doFont;
    }
};

TEST_F(TextPaneTest, MenusAreEnabledAndMarkedFromTheSelection)
{
    // The bartender turns a command into its menu and item, so the checks do not depend on where
    // an item stands.
    auto enabled = [](long command) {
        short menuID, item;
        MenuHandle menu;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return bool(IsMenuItemEnabled(menu, MenuItemIndex(item)));
    };
    auto marked = [](long command) {
        short menuID, item;
        MenuHandle menu;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        CharParameter mark = 0;
        GetItemMark(menu, item, &mark);
        return mark != 0;
    };
    // Font and size items are named by menu and item number, negated. In menu 10, item 2 gives
    // -(655360 + 2) = -655362.
    const long monaco = -(CAbstractText::kFontMenu * 65536L + 2);
    const long size12 = -(CAbstractText::kSizeMenu * 65536L + 2);
    // Set before the first update, because the last part of the test expects the Monaco mark made
    // there to be gone again.
    for (short menu : { CAbstractText::kFontMenu, CAbstractText::kSizeMenu, CAbstractText::kStyleMenu })
        gBartender->SetUnchecking(menu, true);
    SetText("marked");
    text->SetFontNumber(kFontIDMonaco);
    text->SetFontSize(12);
    text->SetFontStyle(bold);
    // A bare caret with an empty clipboard: there is text to select, but nothing to copy or paste.
    Select(0, 0);
    PutClipboard("");
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(enabled(CAbstractText::cmdSelectAll));
    EXPECT_FALSE(enabled(CAbstractText::cmdCopy));
    EXPECT_FALSE(enabled(CAbstractText::cmdPaste));
    EXPECT_TRUE(marked(monaco));
    EXPECT_TRUE(marked(size12));
    EXPECT_TRUE(marked(CAbstractText::cmdBold));
    EXPECT_FALSE(marked(CAbstractText::cmdPlain));
    EXPECT_TRUE(marked(CAbstractText::cmdFlushDefault));

    PutClipboard("some");
    Select(0, 3);
    gBartender->UpdateAllMenus();
    for (long command :
        { CAbstractText::cmdCut, CAbstractText::cmdCopy, CAbstractText::cmdPaste, CAbstractText::cmdClear })
        EXPECT_TRUE(enabled(command)) << command;

    delete text;
    // The member is pointed at the replacement so that the helpers do not go on using the deleted
    // pane. The new text is also the gopher, which the menu update depends on.
    text = MakeTextOfClass<MixedFontText>();
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(marked(monaco)) << "a mixed selection marks no font";
    // Geneva, the first item, must not be marked in Monaco's place.
    EXPECT_FALSE(marked(-(CAbstractText::kFontMenu * 65536L + 1)));
}

TEST_F(TextPaneTest, TheTextMenusAreEnabledWhileAStyleableTextIsTheGopher)
{
    // Item 0 stands for the menu as a whole.
    auto menuEnabled = [](short menuID) { return bool(IsMenuItemEnabled(GetMenuHandle(menuID), 0)); };
    for (short menu : { CAbstractText::kFontMenu, CAbstractText::kSizeMenu, CAbstractText::kStyleMenu })
        EXPECT_TRUE(menuEnabled(menu)) << menu;
    director->BecomeGopher(true);
    for (short menu : { CAbstractText::kFontMenu, CAbstractText::kSizeMenu, CAbstractText::kStyleMenu })
        EXPECT_FALSE(menuEnabled(menu)) << menu;
    // Losing the focus must also deactivate the TextEdit record, not just disable the menus.
    EXPECT_EQ((**text->GetMacTE()).active, 0);
}

// A text pane's view template: the view, pane and panorama parts (a visible 200 x 100 pane at 0, 0, bounds and
// position 0, scales 1), then the words of the text part.
std::vector<char> TextTemplate(bool wantsClicks, std::initializer_list<short> textWords)
{
    std::vector<short> words { 1, 0, short(wantsClicks), 200, 100, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, 0, clipFRAME,
        0, 0, 100, 200, 1, 1, 0, 0 };
    words.insert(words.end(), textWords);
    std::vector<char> bytes;
    for (short w : words) {
        // Template words are big-endian, whatever the host: 300, or 0x012C, becomes the bytes 0x01
        // and 0x2C.
        bytes.push_back(char(UInt16(w) >> 8));
        bytes.push_back(char(w & 0xFF));
    }
    return bytes;
}

TEST_F(TextPaneTest, TemplatesGiveLineWidthFlagsAndWhatTheTextAllows)
{
    struct Case {
        bool wantsClicks;
        short lineWidth, flags, editable, styleable;
        bool wholeLines, hScroll, canEdit, canStyle;
    };
    // In the flags word 0x0100 goes with whole lines and 0x0200 with horizontal scrolling, so
    // 0x0300 asks for both. The middle case is read-only, yet keeps its styling.
    const Case cases[] = {
        { true, 300, 0x0300, 1, 1, true, true, true, true }, { true, 0, 0x0100, 0, 1, true, false, false, true },
        { false, 50, 0x0200, 1, 1, false, true, false, false }, // not selectable: neither editable nor styleable
    };
    for (const Case& c : cases) {
        auto* pane = new CEditText();
        // The template is a temporary that lives only until this call returns, so the pane must
        // take what it needs during the call.
        pane->IViewTemp(
            window, director, TextTemplate(c.wantsClicks, { c.lineWidth, c.flags, c.editable, c.styleable }).data());
        EXPECT_EQ(pane->GetLineWidth(), c.lineWidth);
        EXPECT_EQ(bool(pane->GetWholeLines()), c.wholeLines);
        Boolean editable, selectable, styleable;
        pane->GetSpecification(&editable, &selectable, &styleable);
        EXPECT_EQ(bool(editable), c.canEdit);
        EXPECT_EQ(bool(selectable), c.wantsClicks);
        EXPECT_EQ(bool(styleable), c.canStyle);
        // The template has no words for alignment or spacing, so these must come out as the
        // defaults.
        EXPECT_EQ(pane->GetAlignCmd(), CAbstractText::cmdFlushDefault);
        EXPECT_EQ(pane->GetSpacingCmd(), CAbstractText::cmdSingleSpace);
        // A pane made from a template has to accept text like one made by the full constructor.
        pane->SetTextPtr("made", 4);
        EXPECT_EQ(BytesOf(pane->GetTextHandle()), "made");
        delete pane;
    }
}

// ---- Streams ----------------------------------------------------------------------------------------------

using quorvex_test::StreamBytes;

template <class T> T* ReadBack(const std::string& bytes, CBureaucrat* supervisor)
{
    Handle h = HandleOf(bytes);
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    // Objects being read take their supervisor from this global, so it is set before GetObject and
    // cleared once reading is done.
    gIOSupervisor = supervisor;
    T* read = nullptr;
    GetObject(*in, read);
    in->DisposeAll();
    // DisposeAll has already disposed of the stream and its handle; release keeps the unique_ptr
    // from deleting it a second time. If reading throws, the unique_ptr still deletes the stream.
    in.release();
    gIOSupervisor = nullptr;
    return read;
}

TEST_F(TextPaneTest, AWindowWithEditTextsStreamsBackIdentically)
{
    // Reading creates objects by the class named in the stream, so both classes have to be linked
    // in.
    _TCLForceReferenceCWindow();
    _TCLForceReferenceCEditText();
    auto* streamed = new CWindow(
        kDocumentWindowClass, Rect { 80, 60, 300, 400 }, reinterpret_cast<ConstStr255Param>("\x06Stream"), nullptr);
    auto* plain = new CEditText(streamed, streamed, 200, 90, 5, 5, sizELASTIC, sizFIXEDTOP, 0, false, true);
    // Longer than 255 characters, so a length kept in a single byte would not survive the round
    // trip.
    std::string long300(300, 'w');
    plain->SetTextPtr(long300.data(), long(long300.size()));
    auto* styled = new CEditText(streamed, streamed, 120, 60, 5, 110, sizFIXEDLEFT, sizFIXEDTOP, 150, true, false);
    std::string lines = "short\rtext\rof\rmany\rlines\r";
    styled->SetTextPtr(lines.data(), long(lines.size()));
    styled->SetFontName(reinterpret_cast<ConstStr255Param>("\x06Monaco"));
    styled->SetFontSize(14);
    styled->SetFontStyle(bold | underline);
    styled->SetTextMode(srcOr);
    styled->SetAlignCmd(CAbstractText::cmdCenter);
    // Scrolled down by 20, so that a position other than 0 goes into the stream too.
    LongPt scrolled = { 20, 0 };
    styled->ScrollTo(&scrolled, false);

    std::string written = StreamBytes(streamed);
    std::unique_ptr<CWindow> read(ReadBack<CWindow>(written, nullptr));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountSubviews(), 2);
    // Subviews count from 1 in the order they were added: the plain text is 1, the styled one 2.
    auto* readStyled = dynamic_cast<CEditText*>(read->GetNthSubview(2));
    ASSERT_NE(readStyled, nullptr);
    EXPECT_EQ(BytesOf(readStyled->GetTextHandle()), lines);
    // The mode goes in as the set of attributes asked for, here all of them.
    short mode = doAll;
    TextStyle style {};
    readStyled->GetTextStyle(&mode, &style);
    EXPECT_EQ(style.tsFont, kFontIDMonaco);
    EXPECT_EQ(style.tsSize, 14);
    EXPECT_EQ(style.tsFace, bold | underline);
    EXPECT_EQ((**readStyled->GetMacTE()).txMode, srcOr);
    EXPECT_EQ(readStyled->GetAlignCmd(), CAbstractText::cmdCenter);
    auto* readPlain = dynamic_cast<CEditText*>(read->GetNthSubview(1));
    ASSERT_NE(readPlain, nullptr);
    EXPECT_EQ(BytesOf(readPlain->GetTextHandle()), long300);
    // Writing the copy again must give the same bytes, which also covers state not checked one by
    // one above, such as the scroll position.
    EXPECT_EQ(StreamBytes(read.get()), written);
    delete streamed;
}

std::string EnvironmentBytes(CTextEnvirons& environment)
{
    std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(nullptr));
    environment.PutTo(*out);
    Handle h = out->GetStreamHandle();
    std::string bytes(*h, size_t(out->Position())); // the handle is the buffer, a block larger than what was written
    // The bytes are copied out first, since this disposes of the handle along with the stream.
    out->DisposeAll();
    out.release();
    return bytes;
}

TEST_F(TextPaneTest, ATextEnvironmentStreamsItsFontByName)
{
    _TCLForceReferenceCTextEnvirons();
    CTextEnvirons environment(true);
    TextInfoRec info = { kFontIDCourier, 10, bold, srcOr };
    environment.SetTextInfo(&info);
    std::string bytes = EnvironmentBytes(environment);

    CTextEnvirons read(false);
    // The new handle passes to the stream and is disposed of with it by DisposeAll.
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(HandleOf(bytes)));
    read.GetFrom(*in);
    in->DisposeAll();
    in.release();
    TextInfoRec readInfo {};
    read.GetTextInfo(&readInfo);
    // Compares the whole record at once: font, size, style and mode.
    EXPECT_EQ(std::memcmp(&readInfo, &info, sizeof info), 0);
    EXPECT_FALSE(read.GetPutBack());
    EXPECT_EQ(EnvironmentBytes(read), bytes);

    // Putting back gives the port its own settings again.
    GrafPtr port = nullptr;
    GetPort(&port);
    // Noted before Restore, which puts the environment's Courier 10 into the port; PutBack is then
    // measured against these values.
    short font = GetPortTextFont(port), size = GetPortTextSize(port);
    environment.Restore();
    EXPECT_EQ(GetPortTextFont(port), kFontIDCourier);
    EXPECT_EQ(GetPortTextSize(port), 10);
    environment.PutBack();
    EXPECT_EQ(GetPortTextFont(port), font);
    EXPECT_EQ(GetPortTextSize(port), size);
}

} // namespace
} // namespace text_pane_test
