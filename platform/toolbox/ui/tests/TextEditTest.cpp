/*
 * Tests text-editing records by setting text, sending keys, clicks and scrap operations, then
 * comparing the text, line starts, selection and pixels that result. The fixture owns an offscreen
 * world, a narrow view and one record; its small helpers turn record fields and pixels into values
 * that are easy to compare. Line breaks depend on font widths, so the view is sized from measured
 * text instead of fixed numbers. Mouse tests first post events to the shared queue and then let
 * ClickTracked take them out. StyledLineBreak is tested at the end without the fixture, as it
 * needs only a port and a font.
 */
#include "toolbox/ui/TextEdit.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;
using qdtest::World;

constexpr UInt32 kWhite = 0x00FFFFFF;

// Gives a test a 200 by 200 world and a Geneva 9 record. The event queue and the clock outlive a
// test, so both ends of the fixture flush events and TearDown switches the virtual clock off, even
// for tests that never switched it on.
class TextEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        FlushEvents(everyEvent, 0);
        TextFont(kFontIDGeneva);
        TextSize(9);
        TextFace(normal);
        // The width holds "one two " with 2 pixels to spare, so "one two three" has to wrap before
        // "three". The font must be set before this, since Width measures with the port's current
        // settings and TENew takes them over.
        mView = MakeRect(10, 10, 10 + Width("one two ") + 2, 190);
        mTE = TENew(&mView, &mView);
        ASSERT_NE(mTE, nullptr);
    }
    void TearDown() override
    {
        TEDispose(mTE);
        FlushEvents(everyEvent, 0);
        toolbox::UseVirtualClock(false);
    }

    static short Width(const std::string& text) { return TextWidth(text.data(), 0, short(text.size())); }

    void Set(const std::string& text) { TESetText(text.data(), long(text.size()), mTE); }

    std::string Text() const
    {
        Handle h = TEGetText(mTE);
        return std::string(*h, size_t((**mTE).teLength));
    }

    // Copies nLines + 1 entries, because the array ends with the text length after the last line's
    // start: "one two" is one line and gives { 0, 7 }.
    std::vector<short> LineStarts() const
    {
        const TERec& te = **mTE;
        return std::vector<short>(te.lineStarts, te.lineStarts + te.nLines + 1);
    }

    std::pair<short, short> Selection() const { return { (**mTE).selStart, (**mTE).selEnd }; }

    // A point in the left half of the character at offset (its first column, above the baseline), in the
    // port's (global = local) coordinates.
    Point LeftHalf(short offset) const
    {
        Point pt = TEGetPoint(offset, mTE);
        pt.v = short(pt.v - 2);
        return pt;
    }

    int InkIn(const Rect& r) const
    {
        int ink = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                ink += (mWorld.Pixel(h, v) & 0xFFFFFF) != kWhite;
        return ink;
    }

    // The pixels darker than mid-grey in r: inverting r turns every other pixel into one.
    int DarkIn(const Rect& r) const
    {
        int dark = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                dark += ((mWorld.Pixel(h, v) >> 16) & 0xFF) < 128;
        return dark;
    }

    // Takes a mouse-down from the queue, so the caller has to post the click or drag first. Shift
    // reaches TEClick as an argument, so the caller passes the same modifiers here that it posted.
    void ClickTracked(UInt16 modifiers = 0)
    {
        EventRecord event;
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        TEClick(event.where, (modifiers & shiftKey) != 0, mTE);
    }

    World mWorld { 32, MakeRect(0, 0, 200, 200) };
    Rect mView {};
    TEHandle mTE = nullptr;
};

TEST_F(TextEdit, NewRecordTakesThePortsTextSettings)
{
    const TERec& te = **mTE;
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_EQ(te.txFont, kFontIDGeneva);
    EXPECT_EQ(te.txSize, 9);
    EXPECT_EQ(te.fontAscent, info.ascent);
    EXPECT_EQ(te.lineHeight, info.ascent + info.descent + info.leading);
    EXPECT_EQ(te.teLength, 0);
    EXPECT_EQ(te.nLines, 0);
    EXPECT_EQ(te.inPort, reinterpret_cast<GrafPtr>(mWorld.Get()));
    EXPECT_EQ(TENew(nullptr, &mView), nullptr);
}

TEST_F(TextEdit, LinesBreakAfterReturnsAndAtWordsThatLeaveTheWidth)
{
    struct Case {
        const char* text;
        // Empty when the breaks depend on letter widths; the loop then measures lines instead of
        // comparing offsets. In "one two three" the space at 7 stays on the first line, so the
        // second starts at 8, and 13 is the length.
        std::vector<short> starts;
    } cases[] = {
        { "one two", { 0, 7 } }, { "one two three", { 0, 8, 13 } },
        { "one   two", { 0, 6, 9 } }, // the spaces hang at the end of the first line
        { "a\rb\r", { 0, 2, 4 } }, { "\r\r", { 0, 1, 2 } },
        { "abcdefghijklmnopqrstuvwxyz", {} }, // a word too wide is broken inside
    };
    for (const Case& c : cases) {
        Set(c.text);
        if (c.starts.empty()) {
            EXPECT_GT((**mTE).nLines, 1) << c.text;
            for (int i = 1; i < (**mTE).nLines; ++i) {
                short start = (**mTE).lineStarts[i - 1];
                short end = (**mTE).lineStarts[i];
                EXPECT_LE(Width(std::string(c.text).substr(size_t(start), size_t(end - start))), Width("one two ") + 2);
            }
            continue;
        }
        EXPECT_EQ(LineStarts(), c.starts) << c.text;
    }

    // Lines break only at returns when crOnly is negative; a wider rectangle takes more.
    (**mTE).crOnly = -1;
    Set("one two three four\rfive");
    EXPECT_EQ(LineStarts(), (std::vector<short> { 0, 19, 23 }));
    (**mTE).crOnly = 0;
    (**mTE).destRect.right = 190;
    // The two fields are changed directly in the record, so the lines must be worked out again by
    // an explicit call. At this width the first 18 characters fit, which gives the same starts
    // with word wrap back on.
    TECalText(mTE);
    EXPECT_EQ(LineStarts(), (std::vector<short> { 0, 19, 23 }));
}

TEST_F(TextEdit, TypingBackspaceAndArrows)
{
    TEActivate(mTE);
    for (char c : std::string("one twx"))
        TEKey(c, mTE);
    TEKey(8, mTE);
    TEKey('o', mTE);
    EXPECT_EQ(Text(), "one two");
    EXPECT_EQ(Selection(), std::make_pair(short(7), short(7)));

    TEKey(0x1C, mTE); // left
    TEKey(0x1C, mTE);
    // Two steps left from 7 put the caret at 5, between 't' and 'w', so the 'X' lands there and
    // leaves the caret at 6.
    TEKey('X', mTE);
    EXPECT_EQ(Text(), "one tXwo");
    TEKey(0x1D, mTE); // right
    EXPECT_EQ(Selection(), std::make_pair(short(7), short(7)));

    TESetSelect(0, 3, mTE);
    TEKey(0x1D, mTE); // right collapses a range to its end
    EXPECT_EQ(Selection(), std::make_pair(short(3), short(3)));
    TESetSelect(0, 3, mTE);
    TEKey(8, mTE); // backspace deletes the range
    EXPECT_EQ(Text(), " tXwo");
    TESetSelect(0, 0, mTE);
    TEKey(8, mTE);
    TEKey(0x1C, mTE);
    EXPECT_EQ(Text(), " tXwo");
    EXPECT_EQ(Selection(), std::make_pair(short(0), short(0)));

    Set("one two three");
    // Offset 9 is one character into "three", which starts at 8; one character into the first line
    // is offset 1.
    TESetSelect(9, 9, mTE);
    TEKey(0x1E, mTE); // up: the same place on the line above
    EXPECT_EQ((**mTE).selStart, 1);
    TEKey(0x1F, mTE); // down
    EXPECT_EQ((**mTE).selStart, 9);
    TEKey(0x1F, mTE); // below the last line: the end
    EXPECT_EQ((**mTE).selStart, 13);
}

// Home and End take the caret to the ends of its paragraph, across the lines it wraps onto, and type nothing.
TEST_F(TextEdit, HomeAndEndMoveTheCaretToTheEndsOfItsParagraph)
{
    TEActivate(mTE);
    Set("one two\rthree four five");
    ASSERT_GT((**mTE).nLines, 2) << "the second paragraph wraps";
    struct Case {
        short from;
        UInt8 key;
        short to;
    } const cases[] = {
        { 2, 0x01, 0 },
        { 2, 0x04, 7 },
        { 10, 0x01, 8 },
        { 10, 0x04, 23 },
        { 20, 0x01, 8 },
        { 23, 0x04, 23 },
    };
    for (const Case& c : cases) {
        // Starts from a one-character range where there is one, so the key also has to collapse
        // it. From 23, the end of the text, the range is clamped to a caret. From 20, in "five",
        // Home goes to 8, past the start of its own wrapped line.
        TESetSelect(c.from, c.from + 1, mTE);
        TEKey(c.key, mTE);
        EXPECT_EQ(Selection(), std::make_pair(c.to, c.to)) << c.from << " key " << int(c.key);
    }
    EXPECT_EQ(Text(), "one two\rthree four five");
}

TEST_F(TextEdit, PostedKeysTypeAndWrap)
{
    TEActivate(mTE);
    ASSERT_TRUE(toolbox::PostText("Hello there world\rbye"));
    EventRecord event;
    while (GetNextEvent(keyDownMask, &event))
        TEKey(CharParameter(event.message & charCodeMask), mTE);
    EXPECT_EQ(Text(), "Hello there world\rbye");
    EXPECT_EQ(LineStarts(), (std::vector<short> { 0, 6, 12, 18, 21 }));
    EXPECT_EQ(Selection(), std::make_pair(short(21), short(21)));
    EXPECT_EQ(TEGetPoint(21, mTE).v, mView.top + 3 * (**mTE).lineHeight + (**mTE).fontAscent);
}

TEST_F(TextEdit, SelectionAndInsertionClampOffsets)
{
    Set("hello");
    struct Case {
        long start, end;
        short wantStart, wantEnd;
    } cases[] = { { 1, 3, 1, 3 }, { 3, 1, 1, 3 }, { -5, 2, 0, 2 }, { 2, 99999, 2, 5 }, { 32767, 32767, 5, 5 } };
    for (const Case& c : cases) {
        TESetSelect(c.start, c.end, mTE);
        EXPECT_EQ(Selection(), std::make_pair(c.wantStart, c.wantEnd)) << c.start << ".." << c.end;
    }

    // TEInsert puts text in front of the selection and doesn't replace it: "el" moves from 1..3 to
    // 3..5, and TEDelete then removes it to leave "hXYlo".
    TESetSelect(1, 3, mTE);
    TEInsert("XY", 2, mTE);
    EXPECT_EQ(Text(), "hXYello");
    EXPECT_EQ(Selection(), std::make_pair(short(3), short(5))) << "the selection moves with its characters";
    TEDelete(mTE);
    EXPECT_EQ(Text(), "hXYlo");
    TEInsert(nullptr, 4, mTE);
    EXPECT_EQ(Text(), "hXYlo");
}

TEST_F(TextEdit, TheLengthLimitRefusesWholeInsertions)
{
    std::string full(teMaxLength, 'a');
    full[100] = '\r';
    Set(full + "bbb");
    EXPECT_EQ((**mTE).teLength, teMaxLength) << "set text is cut to the limit";
    TESetSelect(0, 0, mTE);
    TEKey('z', mTE);
    TEInsert("zz", 2, mTE);
    EXPECT_EQ((**mTE).teLength, teMaxLength);
    EXPECT_EQ(Text()[0], 'a');
    TESetSelect(0, 2, mTE);
    TEKey('z', mTE); // replacing two by one fits
    EXPECT_EQ((**mTE).teLength, teMaxLength - 1);
    EXPECT_EQ((**mTE).lineStarts[(**mTE).nLines], teMaxLength - 1);
}

TEST_F(TextEdit, OffsetsAndPointsRoundTrip)
{
    Set("one two three\rfour");
    const TERec& te = **mTE;
    for (short offset = 0; offset < te.teLength; ++offset) {
        // The return is left out of the round trip; the point far right of its line, checked
        // below, gives 13, the offset in front of it.
        if (Text()[size_t(offset)] == '\r')
            continue;
        EXPECT_EQ(TEGetOffset(LeftHalf(offset), mTE), offset) << offset;
    }
    Point start = TEGetPoint(0, mTE);
    EXPECT_EQ(start.h, mView.left);
    EXPECT_EQ(start.v, mView.top + te.fontAscent);
    Point third = TEGetPoint(8, mTE);
    EXPECT_EQ(third.h, mView.left);
    EXPECT_EQ(third.v, mView.top + te.lineHeight + te.fontAscent);

    EXPECT_EQ(TEGetOffset({ -100, -100 }, mTE), 0);
    EXPECT_EQ(TEGetOffset({ 1000, 1000 }, mTE), te.teLength);
    EXPECT_EQ(TEGetOffset({ short(mView.top + 2), 1000 }, mTE), 8) << "the end of a wrapped line";
    EXPECT_EQ(TEGetOffset({ short(mView.top + te.lineHeight + 2), 1000 }, mTE), 13) << "before the return";

    // Lines count from 1 here and both ends are included, so 3 to 1 and 1 to 3 both cover three
    // lines; a last line beyond the text is cut back to nLines.
    EXPECT_EQ(TEGetHeight(3, 1, mTE), 3 * te.lineHeight);
    EXPECT_EQ(TEGetHeight(1, 3, mTE), 3 * te.lineHeight);
    EXPECT_EQ(TEGetHeight(0, 32767, mTE), te.nLines * te.lineHeight);
}

TEST_F(TextEdit, CutCopyAndPasteThroughTheScrap)
{
    Set("one two");
    TESetSelect(4, 7, mTE);
    TECopy(mTE);
    EXPECT_EQ(TEGetScrapLength(), 3);
    EXPECT_EQ(std::string(*TEScrapHandle(), 3), "two");
    ASSERT_EQ(TEToScrap(), noErr);
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    char text[8] = {};
    Size size = sizeof text;
    ASSERT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, text), noErr);
    EXPECT_EQ(std::string(text, size_t(size)), "two");

    TESetSelect(0, 4, mTE);
    TECut(mTE);
    EXPECT_EQ(Text(), "two");
    EXPECT_EQ(std::string(*TEScrapHandle(), size_t(TEGetScrapLength())), "one ");

    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, 0, 5, "three");
    ASSERT_EQ(TEFromScrap(), noErr);
    TESetSelect(0, 3, mTE);
    TEPaste(mTE);
    EXPECT_EQ(Text(), "three");
    EXPECT_EQ(Selection(), std::make_pair(short(5), short(5)));

    ClearCurrentScrap();
    EXPECT_EQ(TEFromScrap(), scrapFlavorNotFoundErr);
    EXPECT_EQ(TEGetScrapLength(), 5) << "a failed read keeps the private scrap";
}

TEST_F(TextEdit, ClicksDragsShiftAndDoubleClicksSelect)
{
    Set("one two three");
    struct Case {
        const char* name;
        std::vector<Point> path;
        UInt16 modifiers;
        bool twice;
        std::pair<short, short> selection;
    } cases[] = {
        { "click", { LeftHalf(2) }, 0, false, { 2, 2 } },
        { "drag", { LeftHalf(1), LeftHalf(3), LeftHalf(9) }, 0, false, { 1, 9 } },
        { "drag backwards", { LeftHalf(9), LeftHalf(5) }, 0, false, { 5, 9 } },
        { "shift extends", { LeftHalf(11) }, shiftKey, false, { 5, 11 } },
        { "double click", { LeftHalf(5) }, 0, true, { 4, 7 } },
    };
    // The cases share one record and run in order: "shift extends" starts from the 5..9 left by
    // the backward drag, keeps 5 as its fixed end and moves the other to 11.
    for (const Case& c : cases) {
        if (c.twice) {
            toolbox::PostClick(c.path.front());
            ClickTracked();
        }
        if (c.path.size() == 1)
            toolbox::PostClick(c.path.front(), c.modifiers);
        else
            toolbox::PostDrag(c.path, c.modifiers);
        ClickTracked(c.modifiers);
        EXPECT_EQ(Selection(), c.selection) << c.name;
        EXPECT_FALSE(Button()) << c.name;
    }

    // A double click selects a whole number, its sign and decimal point with it, and nothing beyond it.
    struct Number {
        const char* text;
        short at;
        std::pair<short, short> word;
    } const numbers[] = {
        { "0.0", 2, { 0, 3 } },
        { "-12.75 um", 4, { 0, 6 } },
        { "x 1,500.", 4, { 2, 7 } },
        { "a-b", 2, { 2, 3 } },
    };
    // The text is set before LeftHalf is asked for a point, as the point depends on it. In "x
    // 1,500." the comma belongs to the number but the final full stop doesn't, giving 2..7; in
    // "a-b" the dash follows a letter and isn't a sign.
    for (const Number& n : numbers) {
        Set(n.text);
        toolbox::PostClick(LeftHalf(n.at));
        ClickTracked();
        toolbox::PostClick(LeftHalf(n.at));
        ClickTracked();
        EXPECT_EQ(Selection(), n.word) << n.text;
    }
    Set("one two three");

    // The click loop runs while the mouse is down; answering false ends the tracking.
    static int calls;
    calls = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; that is why the
    // counter is static. The second call answers false, which stops the drag to offset 4 with the
    // selection at 0..1.
    TESetClickLoop(NewTEClickLoopUPP([](TEPtr) -> Boolean { return ++calls < 2; }), mTE);
    toolbox::PostDrag({ LeftHalf(0), LeftHalf(1), LeftHalf(2), LeftHalf(3), LeftHalf(4) });
    ClickTracked();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Selection(), std::make_pair(short(0), short(1)));
}

TEST_F(TextEdit, DrawingCaretBlinkAndHighlight)
{
    // With the virtual clock the caret's blink depends on the Delay calls below, not on how fast
    // the test runs.
    toolbox::UseVirtualClock(true);
    Set("one two three");
    EraseRect(&mView);
    TEUpdate(&mView, mTE);
    const TERec& te = **mTE;
    Rect firstLine = MakeRect(mView.left, mView.top, mView.right, mView.top + te.lineHeight);
    int ink = InkIn(firstLine);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(InkIn(MakeRect(0, 0, 200, mView.top)), 0) << "nothing outside the view";

    TESetSelect(0, 0, mTE);
    Point caret = TEGetPoint(0, mTE);
    Rect caretColumn = MakeRect(caret.h, mView.top, caret.h + 1, mView.top + te.lineHeight);
    // Measured before activation: the column is one pixel wide, so after inversion exactly
    // lineHeight minus this many pixels are dark.
    int column = DarkIn(caretColumn);
    TEActivate(mTE);
    EXPECT_EQ(DarkIn(caretColumn), te.lineHeight - column) << "the caret is inverted";
    TEIdle(mTE);
    EXPECT_EQ(te.caretState, 0xFF) << "no blink before the caret time";
    Delay(GetCaretTime(), nullptr);
    TEIdle(mTE);
    EXPECT_EQ(te.caretState, 0);
    EXPECT_EQ(DarkIn(caretColumn), column);
    Delay(GetCaretTime(), nullptr);
    TEIdle(mTE);
    EXPECT_EQ(te.caretState, 0xFF);

    TESetSelect(0, 3, mTE);
    EXPECT_GT(InkIn(firstLine), ink) << "the selected word is highlighted";
    TEDeactivate(mTE);
    EXPECT_EQ(InkIn(firstLine), ink) << "and put back on deactivation";
    EXPECT_EQ(DarkIn(caretColumn), column);
}

namespace erase_hook {
// The drawing procedures are plain functions with no context argument, so what they see goes into
// these globals, which the test clears before use.
std::vector<Rect> erased;
int texts = 0;
// Records an erase without passing it on, so the pixels stay as they were; other verbs go to the
// standard procedure.
void Rect_(GrafVerb verb, const Rect* r)
{
    if (verb == kQDGrafVerbErase)
        erased.push_back(*r);
    else
        StdRect(verb, r);
}
void Text_(short count, const void* text, Point numer, Point denom)
{
    ++texts;
    StdText(count, text, numer, denom);
}
} // namespace erase_hook

TEST_F(TextEdit, ThePortsOwnProceduresEraseAndDrawTheText)
{
    CQDProcs procs;
    // Fills in the standard procedures first, so that only the two replaced below differ. procs is
    // a local, so the port must be detached from it before the test ends.
    SetStdCProcs(&procs);
    procs.rectProc = erase_hook::Rect_;
    procs.textProc = erase_hook::Text_;
    GrafPtr port;
    GetPort(&port);
    SetPortGrafProcs(port, &procs);
    erase_hook::erased.clear();
    erase_hook::texts = 0;
    // Fills the world with a colour that neither black text nor a white erase would leave, so a
    // pixel still holding it near the view's bottom right corner shows that the erase went through
    // the hook alone.
    for (int v = 0; v < 200; ++v)
        for (int h = 0; h < 200; ++h)
            mWorld.SetPixel(h, v, 0x00112233);
    TEKey('a', mTE);
    SetPortGrafProcs(port, nullptr);
    ASSERT_FALSE(erase_hook::erased.empty());
    EXPECT_TRUE(EqualRect(&erase_hook::erased.front(), &mView));
    EXPECT_GT(erase_hook::texts, 0);
    EXPECT_EQ(mWorld.Pixel(mView.right - 2, mView.bottom - 2) & 0xFFFFFF, 0x112233u) << "nothing erased by itself";
}

TEST_F(TextEdit, AlignmentMovesTheLines)
{
    Set("one");
    TESetAlignment(teFlushRight, mTE);
    EXPECT_EQ(TEGetPoint(0, mTE).h, mView.right - Width("one"));
    TESetAlignment(teCenter, mTE);
    EXPECT_EQ(TEGetPoint(0, mTE).h, mView.left + (mView.right - mView.left - Width("one")) / 2);
}

TEST_F(TextEdit, StyledRecordsTakeOneStyleForAllTheirText)
{
    TEHandle styled = TEStyleNew(&mView, &mView);
    ASSERT_NE(styled, nullptr);
    TESetText("one two", 7, styled);
    TextStyle style = { kFontIDMonaco, bold, 12, { 0xFFFF, 0, 0 } };
    // The mask leaves out doFace, so the bold in style is ignored and tsFace stays normal.
    TESetStyle(doFont | doSize | doColor, &style, false, styled);
    TextStyle got {};
    short lineHeight = 0, ascent = 0;
    TEGetStyle(3, &got, &lineHeight, &ascent, styled);
    EXPECT_EQ(got.tsFont, kFontIDMonaco);
    EXPECT_EQ(got.tsSize, 12);
    EXPECT_EQ(got.tsFace, normal);
    EXPECT_EQ(got.tsColor.red, 0xFFFF);
    EXPECT_EQ(lineHeight, (**styled).lineHeight);
    EXPECT_GT(lineHeight, (**mTE).lineHeight);

    // Toggling bold twice switches it on and off again, so the face ends as normal.
    TESetStyle(doFace | doToggle, &style, false, styled);
    TESetStyle(doFace | doToggle, &style, false, styled);
    short mode = doFace | doSize;
    TextStyle continuous {};
    EXPECT_TRUE(TEContinuousStyle(&mode, &continuous, styled));
    EXPECT_EQ(continuous.tsFace, normal);
    EXPECT_EQ(continuous.tsSize, 12);
    EXPECT_EQ(continuous.tsFont, 0) << "not asked for";
    TEDispose(styled);
}

TEST(StyledLineBreak, BreaksRunsAtWordsAndCharacters)
{
    World world(32, MakeRect(0, 0, 10, 10));
    TextFont(kFontIDGeneva);
    TextSize(9);
    char text[] = "one two three";
    auto width = [](const char* s) { return Fixed(TextWidth(s, 0, short(strlen(s))) << 16); };
    struct Case {
        long start;
        Fixed width;
        // Goes in as a flag and comes back as the break offset. Non-zero lets a word be cut, so
        // "on" breaks at 2; with zero the call answers 0, so the word isn't split.
        long first;
        StyledLineBreakCode code;
        long offset;
    } cases[] = {
        { 0, width("one two thr"), 1, smBreakWord, 8 },
        { 0, width("on"), 1, smBreakChar, 2 },
        { 0, width("on"), 0, smBreakWord, 0 },
        { 8, width("three") + 1, 1, smBreakOverflow, 13 },
    };
    for (const Case& c : cases) {
        Fixed w = c.width;
        long offset = c.first;
        EXPECT_EQ(StyledLineBreak(text, 13, c.start, 13, 0, &w, &offset), c.code) << c.start << " " << c.first;
        EXPECT_EQ(offset, c.offset);
    }
    // The width goes in 5 pixels wider than "three" and comes back as what is left over.
    Fixed w = width("three") + (5 << 16);
    long offset = 1;
    StyledLineBreak(text, 13, 8, 13, 0, &w, &offset);
    EXPECT_EQ(w, 5 << 16) << "an overflowing run takes its width";
    offset = 1;
    EXPECT_EQ(StyledLineBreak(text, 13, 20, 99, 0, &w, &offset), smBreakOverflow) << "offsets clamped";
    EXPECT_EQ(offset, 13);
}

} // namespace
