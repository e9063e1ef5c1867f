/*
 * Tests the text engine through its public calls on an offscreen world: layout, styles, alignment,
 * undo, clipboard, streams, read-only state, hit testing and inline input. Each test starts with
 * an empty engine 200 pixels wide and may call Make again for another width. Results are read back
 * through small helpers that stream the text or its styles into a handle, so a failing stream call
 * shows up in many tests at once.
 */
#include "kits/waste/WASTE.h"

#include "support/QuickDrawTestSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;
using qdtest::World;

class Engine : public ::testing::Test {
protected:
    void SetUp() override { Make(200); }
    void TearDown() override { WEDispose(mWE); }

    // Also called by tests in mid-course, hence the disposal of an earlier engine. Tests that
    // derive the width from TextWidth measure in this same Geneva 12, because SetUp has already
    // run Make once when their argument is worked out.
    void Make(SInt32 width)
    {
        if (mWE)
            WEDispose(mWE);
        TextFont(kFontIDGeneva);
        TextSize(12);
        TextFace(normal);
        WELongRect r { 0, 0, 400, width };
        ASSERT_EQ(WENew(&r, &r, 1 << weFUndo, &mWE), noErr);
    }

    // The default range reaches far past any text used here and so replaces all of it; an empty
    // string with that range clears the engine.
    void Put(const std::string& text, SInt32 start = 0, SInt32 end = 0x7FFFFFF)
    {
        ASSERT_EQ(
            WEPut(start, end, text.data(), SInt32(text.size()), kTextEncodingMultiRun, 0, 0, nullptr, nullptr, mWE),
            noErr);
    }

    std::string Text() const
    {
        Handle h = NewHandle(0);
        EXPECT_EQ(WEStreamRange(0, 0x7FFFFFF, 'TEXT', 0, h, mWE), noErr);
        std::string out(*h, size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return out;
    }

    std::vector<SInt32> LineStarts() const
    {
        std::vector<SInt32> starts;
        for (SInt32 i = 0; i < WECountLines(mWE); ++i)
            starts.push_back(WEGetLineStart(i, mWE));
        return starts;
    }

    void Type(const std::string& keys)
    {
        // Through UInt8 first, so that a character above 0x7F doesn't become a negative key.
        for (char c : keys)
            WEKey(SInt16(UInt8(c)), 0, mWE);
    }

    void SetFace(SInt32 start, SInt32 end, WESelector face)
    {
        const Boolean on = true;
        ASSERT_EQ(WESetOneAttribute(start, end, face, &on, 1, mWE), noErr);
    }

    // Gives the whole style of one character; it starts zeroed, so a failed call yields face 0 and
    // size 0.
    TextStyle StyleAt(SInt32 offset)
    {
        TextStyle style {};
        EXPECT_EQ(WEGetOneAttribute(offset, 'styl', &style, sizeof style, mWE), noErr);
        return style;
    }

    // The style runs start at 0, each after the one before and inside the text, and no two neighbours are alike.
    void ExpectWellFormedRuns()
    {
        Handle h = NewHandle(0);
        ASSERT_EQ(WEStreamRange(0, 0x7FFFFFF, 'styl', 0, h, mWE), noErr);
        // The stream is a 16-bit count followed by entries of 20 bytes: run 0 at byte 2, run 1 at
        // byte 22. An entry begins with its 32-bit offset. Values are copied out with memcpy
        // because these places aren't aligned for them.
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*h);
        UInt16 count;
        std::memcpy(&count, bytes, 2);
        const SInt32 length = WEGetTextLength(mWE);
        for (UInt16 n = 0; n < count; ++n) {
            SInt32 offset;
            std::memcpy(&offset, bytes + 2 + 20 * n, 4);
            // The first run is held only to offset 0. The check against the length would fail for
            // an empty text, which still has one run.
            if (n == 0) {
                EXPECT_EQ(offset, 0);
                continue;
            }
            SInt32 previous;
            std::memcpy(&previous, bytes + 2 + 20 * (n - 1), 4);
            EXPECT_GT(offset, previous) << "run " << n;
            EXPECT_LT(offset, length) << "run " << n;
            // Only the 12 bytes from byte 8 of each entry are compared. The offsets before them
            // differ between any two runs and would hide a missed merge.
            EXPECT_NE(std::memcmp(bytes + 2 + 20 * n + 8, bytes + 2 + 20 * (n - 1) + 8, 12), 0) << "run " << n;
        }
        DisposeHandle(h);
    }

    // The world is made before SetUp runs and destroyed after TearDown, so a port exists for the
    // engine's whole life.
    World mWorld { 32, MakeRect(0, 0, 400, 400) };
    WEReference mWE = nullptr;
};

TEST_F(Engine, WrapsAtSpacesBreaksAtReturnsAndHasNoLineAfterAFinalReturn)
{
    // Two pixels more than "one two " needs, too few for "three" as well: the second line starts
    // at 8. The return at 13 ends that line, and "four" starts at 14.
    Make(TextWidth("one two ", 0, 8) + 2);
    Put("one two three\rfour");
    EXPECT_EQ(LineStarts(), (std::vector<SInt32> { 0, 8, 14 }));
    Put("x\r");
    EXPECT_EQ(WECountLines(mWE), 1);
    Put("");
    EXPECT_EQ(WECountLines(mWE), 1) << "an empty text keeps one empty line with a height";
    EXPECT_GT(WEGetHeight(0, 1, mWE), 0);
}

TEST_F(Engine, AWordWiderThanTheLineBreaksInside)
{
    // Exactly three letters fit and there is no space to wrap at, so the seven letters break at 3
    // and 6.
    Make(TextWidth("abc", 0, 3));
    Put("abcdefg");
    EXPECT_EQ(LineStarts(), (std::vector<SInt32> { 0, 3, 6 }));
}

// Edits lay out only the paragraphs they touch: after any series of them the lines are those of a fresh layout.
TEST_F(Engine, EditedLayoutIsTheSameAsAFreshLayout)
{
    Make(90);
    // A fixed seed makes the same edits on each run, so a failing step can be repeated.
    std::mt19937 random(7);
    const std::string pieces[] = { "a", " ", "\r", "word ", "longerword", "\r\r", "x y z " };
    for (int step = 0; step < 400; ++step) {
        const SInt32 length = WEGetTextLength(mWE);
        // The start may be the very end of the text. The end lies up to five characters further,
        // cut to the length, so insertions, deletions and replacements all occur.
        const SInt32 a = SInt32(random() % UInt32(length + 1));
        const SInt32 b = std::min(length, a + SInt32(random() % 6));
        const std::string& piece = pieces[random() % std::size(pieces)];
        Put(random() % 3 == 0 ? std::string() : piece, a, random() % 2 ? a : b);
        // These ranges may run past the end of the text, and the call still has to succeed. Bold
        // splits runs and plain makes neighbours alike again, which exercises both splitting and
        // merging.
        if (step % 5 == 0)
            SetFace(a, b + 3, 'bold');
        if (step % 7 == 0)
            SetFace(b, b + 2, 'plan');
        ExpectWellFormedRuns();
        // Taken before WECalText lays out the whole text again; taken afterwards, the comparison
        // would prove nothing.
        const std::vector<SInt32> edited = LineStarts();
        ASSERT_EQ(WECalText(mWE), noErr);
        ASSERT_EQ(LineStarts(), edited) << "step " << step << " text \"" << Text() << "\"";
    }
}

TEST_F(Engine, StylesFollowTheirCharactersAndTypingTakesTheStyleBefore)
{
    Put("plain bold");
    SetFace(6, 10, 'bold');
    EXPECT_EQ(StyleAt(5).tsFace, normal);
    EXPECT_EQ(StyleAt(6).tsFace, bold);
    // The caret stands after the last bold character, so the "!" lands at 10 and takes bold from
    // offset 9.
    WESetSelection(10, 10, mWE);
    Type("!");
    EXPECT_EQ(StyleAt(10).tsFace, bold);
    WESetSelection(0, 0, mWE);
    // An empty range has no character to change. The style waits at the caret, and the "p" pushed
    // to offset 1 stays plain.
    SetFace(0, 0, 'ital');
    Type("I");
    EXPECT_EQ(StyleAt(0).tsFace, italic) << "a style set at the caret is what the next key takes";
    EXPECT_EQ(StyleAt(1).tsFace, normal);
    // Plain clears the face even when its value is false. Offset 7 is the "b" of "bold", moved up
    // by the typed "I", so it was bold until now.
    const Boolean off = false;
    ASSERT_EQ(WESetOneAttribute(0, 0x7FFFFFF, 'plan', &off, 1, mWE), noErr);
    EXPECT_EQ(StyleAt(7).tsFace, normal);
    // The size is a 16.16 fixed-point number: 24 shifted by 16 is 24.0.
    const Fixed size = 24 << 16;
    ASSERT_EQ(WESetOneAttribute(0, 3, 'ptsz', &size, 4, mWE), noErr);
    EXPECT_EQ(StyleAt(2).tsSize, 24);
    EXPECT_EQ(WESetOneAttribute(0, 3, 'zzzz', &size, 4, mWE), weUndefinedSelectorErr);
}

TEST_F(Engine, AlignmentBelongsToParagraphsAndSplitsWithThem)
{
    Put("one\rtwo\rthree");
    const FourCharCode centre = 'cent';
    // The range is empty, yet the whole paragraph around offset 5 is aligned: "two" runs from 4 to
    // its return at 7.
    ASSERT_EQ(WESetOneAttribute(5, 5, 'pjst', &centre, 4, mWE), noErr);
    auto alignmentAt = [&](SInt32 offset) {
        FourCharCode tag = 0;
        EXPECT_EQ(WEGetOneAttribute(offset, 'pjst', &tag, 4, mWE), noErr);
        return tag;
    };
    EXPECT_EQ(alignmentAt(0), FourCharCode('deft'));
    EXPECT_EQ(alignmentAt(4), FourCharCode('cent'));
    EXPECT_EQ(alignmentAt(9), FourCharCode('deft'));
    // The text becomes "one", "t", "wo", "three", and offset 6 is the "w" that begins the new
    // paragraph.
    Put("\r", 5, 5);
    EXPECT_EQ(alignmentAt(6), FourCharCode('cent')) << "both halves of a split paragraph keep its alignment";
    // Takes out the return after "one", which joins "t" to it.
    Put("", 3, 4);
    EXPECT_EQ(alignmentAt(0), FourCharCode('deft')) << "joined paragraphs take the first one's";
}

TEST_F(Engine, TypingIsOneActionThatUndoesAndRedoes)
{
    Put("start ");
    WESetSelection(6, 6, mWE);
    Type("abc");
    // A backspace belongs to the typing action as well: the text is now "start ab", and one undo
    // takes back all four keys.
    Type("\x08");
    Boolean redo = true;
    EXPECT_EQ(WEGetUndoInfo(&redo, mWE), weAKTyping);
    EXPECT_FALSE(redo);
    EXPECT_TRUE(WEIsTyping(mWE));
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "start ");
    EXPECT_EQ(WEGetUndoInfo(&redo, mWE), weAKTyping);
    EXPECT_TRUE(redo);
    // Undoing an undo redoes it, so the same call brings "ab" back.
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "start ab");
    // Four backspaces turn "start ab" into "star", two of them removing characters that were there
    // before any typing.
    Type("\x08\x08\x08\x08");
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "start ab") << "deleting back past the typed characters joins the same action";
}

TEST_F(Engine, StyleChangeAndPasteUndo)
{
    Put("some text");
    SetFace(0, 4, 'undl');
    EXPECT_EQ(WEGetUndoInfo(nullptr, mWE), weAKSetStyle);
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(StyleAt(1).tsFace, normal);
    WESetSelection(0, 4, mWE);
    ASSERT_EQ(WECopy(mWE), noErr);
    WESetSelection(9, 9, mWE);
    ASSERT_TRUE(WECanPaste(mWE));
    ASSERT_EQ(WEPaste(mWE), noErr);
    EXPECT_EQ(Text(), "some textsome");
    EXPECT_EQ(WEGetUndoInfo(nullptr, mWE), weAKPaste);
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "some text");
    // There is one level of undo: the second call doesn't go back to the style change but restores
    // the paste.
    EXPECT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "some textsome");
}

TEST_F(Engine, CopyAndPasteCarryStyles)
{
    Put("ab");
    SetFace(1, 2, 'bold');
    WESetSelection(0, 2, mWE);
    // The cut empties the text, so the styles checked below can only have come from the clipboard.
    ASSERT_EQ(WECut(mWE), noErr);
    EXPECT_EQ(Text(), "");
    ASSERT_EQ(WEPaste(mWE), noErr);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(StyleAt(0).tsFace, normal);
    EXPECT_EQ(StyleAt(1).tsFace, bold);
}

TEST_F(Engine, APictureAloneOnTheClipboardPastesAsAnObject)
{
    // Without this, text copied by an earlier test could stand beside the picture and be pasted in
    // its place.
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    const char picture[12] = { 0, 12, 0, 0, 0, 0, 0, 20, 0, 30, 0, 0 };
    ASSERT_EQ(PutScrapFlavor(scrap, 'PICT', 0, sizeof picture, picture), noErr);
    ASSERT_TRUE(WECanPaste(mWE));
    ASSERT_EQ(WEPaste(mWE), noErr);
    // An object takes up one character of the text, whatever the size of its picture.
    ASSERT_EQ(WEGetTextLength(mWE), 1);
    EXPECT_EQ(WEGetChar(0, mWE), kObjectMarker);
}

TEST_F(Engine, StyleScrapAndSoupRoundTrip)
{
    Put("a\x01z");
    Handle data = NewHandle(3);
    std::memcpy(*data, "pic", 3);
    // Selects the middle character, which the object then replaces; in the text stream the object
    // again shows as the character 1.
    WESetSelection(1, 2, mWE);
    ASSERT_EQ(WEInsertObject('PICT', data, Point { 10, 20 }, mWE), noErr);
    SetFace(2, 3, 'bold');
    Handle text = NewHandle(0);
    Handle styles = NewHandle(0);
    Handle soup = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, 0x7FFFFFF, 'TEXT', 0, text, mWE), noErr);
    ASSERT_EQ(WEStreamRange(0, 0x7FFFFFF, 'styl', 0, styles, mWE), noErr);
    ASSERT_EQ(WEStreamRange(0, 0x7FFFFFF, 'SOUP', 0, soup, mWE), noErr);
    // A new engine knows nothing of the old styles and objects, so what it shows after the put
    // comes from the streams alone.
    Make(200);
    const FourCharCode types[] = { 'styl', 'SOUP' };
    const Handle handles[] = { styles, soup };
    ASSERT_EQ(WEPut(0, 0, *text, SInt32(GetHandleSize(text)), kTextEncodingMultiRun, 1, 2, types, handles, mWE), noErr);
    EXPECT_EQ(Text(), std::string("a\x01z"));
    EXPECT_EQ(StyleAt(2).tsFace, bold);
    Handle again = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, 0x7FFFFFF, 'SOUP', 0, again, mWE), noErr);
    // The objects are compared by streaming them again: equal bytes mean that nothing was lost or
    // reordered on the way.
    EXPECT_EQ(std::string(*again, size_t(GetHandleSize(again))), std::string(*soup, size_t(GetHandleSize(soup))));
    for (Handle h : { text, styles, soup, again })
        DisposeHandle(h);
}

TEST_F(Engine, DamagedStyleScrapsAreRefusedAndUnknownSoupsLeaveTheirObjectsOut)
{
    Put("keep");
    struct Case {
        const char* name;
        std::vector<UInt8> styl;
    };
    std::vector<UInt8> good(22, 0);
    good[1] = 1; // one entry at offset 0, native order
    std::vector<UInt8> tooMany = good;
    tooMany[1] = 2;
    std::vector<UInt8> pastEnd = good;
    std::memset(pastEnd.data() + 2, 0x7F, 4);
    for (const Case& c : { Case { "count", tooMany }, Case { "offset", pastEnd }, Case { "short", { 1 } } }) {
        Handle styl = NewHandle(Size(c.styl.size()));
        std::memcpy(*styl, c.styl.data(), c.styl.size());
        const FourCharCode type = 'styl';
        // A refused scrap must leave the text as it was, not merely return an error: "new" may not
        // appear even in part.
        EXPECT_EQ(WEPut(0, 0x7FFFFFF, "new", 3, kTextEncodingMultiRun, 1, 1, &type, &styl, mWE), paramErr) << c.name;
        EXPECT_EQ(Text(), "keep") << c.name;
        DisposeHandle(styl);
    }
    Handle soup = NewHandle(8);
    std::memcpy(*soup, "JUNKJUNK", 8);
    const FourCharCode type = 'SOUP';
    // An unknown soup is no error: the put succeeds and the character 1 stays in the text.
    ASSERT_EQ(WEPut(0, 0x7FFFFFF, "n\x01", 2, kTextEncodingMultiRun, 1, 1, &type, &soup, mWE), noErr);
    EXPECT_EQ(Text(), std::string("n\x01"));
    DisposeHandle(soup);
}

TEST_F(Engine, TheStyleFlipperTurnsScrapsBigEndianAndBack)
{
    Put("xy");
    SetFace(1, 2, 'bold');
    Handle styles = NewHandle(0);
    // Two runs, so 2 + 2 * 20 = 42 bytes; the second entry starts at byte 22.
    ASSERT_EQ(WEStreamRange(0, 2, 'styl', 0, styles, mWE), noErr);
    std::string native(*styles, size_t(GetHandleSize(styles)));
    ASSERT_EQ(WEFlipStyleScrap(*styles, ByteCount(GetHandleSize(styles)), true), noErr);
    const UInt8* be = reinterpret_cast<const UInt8*>(*styles);
    EXPECT_EQ(toolbox::LoadBE16(be), 2);
    EXPECT_EQ(toolbox::LoadBE32(be + 22), 1u) << "the second run's offset";
    // The face is a single byte, at byte 10 of its entry, and so reads the same in either byte
    // order.
    EXPECT_EQ(be[22 + 10], bold);
    EXPECT_EQ(toolbox::LoadBE16(be + 2 + 12), 12) << "the size";
    ASSERT_EQ(WEFlipStyleScrap(*styles, ByteCount(GetHandleSize(styles)), false), noErr);
    EXPECT_EQ(std::string(*styles, size_t(GetHandleSize(styles))), native);
    // One byte short of a count and a single entry, so the length alone is reason to refuse.
    EXPECT_EQ(WEFlipStyleScrap(*styles, 21, true), paramErr);
    DisposeHandle(styles);
}

TEST_F(Engine, ReadOnlyRefusesEdits)
{
    Put("fixed");
    WEFeatureFlag(weFReadOnly, weBitSet, mWE);
    WESetSelection(0, 5, mWE);
    EXPECT_EQ(WEDelete(mWE), weReadOnlyErr);
    // WEKey's result isn't looked at here; the unchanged text shows that the key was refused.
    Type("x");
    EXPECT_EQ(Text(), "fixed");
    // As an SInt16 this is -1, which asks for the flag's state; 1 means that it is still set.
    EXPECT_EQ(WEFeatureFlag(weFReadOnly, SInt16(65535), mWE), 1);
}

TEST_F(Engine, PointsAndOffsetsMeet)
{
    Put("ab\rcd");
    SInt16 height = 0;
    WELongPt p {};
    // Offset 3 is the first character after the return, so its point is at the left edge, one line
    // height down.
    WEGetPoint(3, 0, &p, &height, mWE);
    EXPECT_EQ(p.v, WEGetHeight(0, 1, mWE));
    EXPECT_EQ(p.h, 0);
    p.v += 1;
    EXPECT_EQ(WEGetOffset(&p, nullptr, mWE), 3);
    // Far below the last line a point gives the end of the text, even with its horizontal part at
    // the left edge.
    WELongPt below { 1000, 0 };
    EXPECT_EQ(WEGetOffset(&below, nullptr, mWE), 5);
}

// What the input method's updates tell the engine's caller.
struct InputUpdate {
    SInt32 fixLength, areaStart, areaEnd;
};
// Global because the callbacks are plain function pointers: a lambda that captured locals couldn't
// be turned into one.
std::vector<InputUpdate> gUpdates;
int gPreUpdates = 0;

TEST_F(Engine, InlineInputReplacesItsAreaUntilConfirmedAsOneTypingAction)
{
    gUpdates.clear();
    gPreUpdates = 0;
    const WEPreUpdateProcPtr pre = [](WEReference) { ++gPreUpdates; };
    const WEPostUpdateProcPtr post = [](WEReference, SInt32 fix, SInt32 start, SInt32 end, SInt32, SInt32) -> OSErr {
        gUpdates.push_back({ fix, start, end });
        return noErr;
    };
    // WESetInfo is given the address of the variable that holds the procedure pointer, not the
    // pointer itself.
    WESetInfo('pre ', &pre, mWE);
    WESetInfo('post', &post, mWE);
    Put("ab XY");
    WESetSelection(3, 5, mWE);
    ASSERT_EQ(WEUpdateInlineInput("k", 1, 0, mWE), noErr);
    EXPECT_EQ(Text(), "ab k") << "the selection gives way to the composed text";
    ASSERT_EQ(WEUpdateInlineInput("ka", 2, 0, mWE), noErr);
    EXPECT_EQ(Text(), "ab ka");
    EXPECT_TRUE(WEIsInlineInput(mWE));
    // One of three characters is confirmed. "K" at 3 becomes ordinary text, and the area shrinks
    // to "an", from 4 to 6.
    ASSERT_EQ(WEUpdateInlineInput("Kan", 3, 1, mWE), noErr);
    EXPECT_EQ(Text(), "ab Kan") << "the first character is confirmed, the rest still composed";
    // Replaces only the "an" still composed, so the string starts without the "K". With all four
    // characters confirmed the area is empty, at 8.
    ASSERT_EQ(WEUpdateInlineInput("anji", 4, 4, mWE), noErr);
    EXPECT_EQ(Text(), "ab Kanji");
    EXPECT_FALSE(WEIsInlineInput(mWE)) << "all of it confirmed";
    EXPECT_EQ(gPreUpdates, 4);
    // Asserted rather than expected, since the lines below index into the vector.
    ASSERT_EQ(gUpdates.size(), 4u);
    EXPECT_EQ(gUpdates[0].areaStart, 3);
    EXPECT_EQ(gUpdates[0].areaEnd, 4);
    EXPECT_EQ(gUpdates[2].fixLength, 1);
    EXPECT_EQ(gUpdates[2].areaStart, 4);
    EXPECT_EQ(gUpdates[2].areaEnd, 6);
    EXPECT_EQ(gUpdates[3].areaStart, 8);
    EXPECT_EQ(gUpdates[3].areaEnd, 8);
    SInt32 start = -1, end = -1;
    WEGetSelection(&start, &end, mWE);
    EXPECT_EQ(start, 8);
    Boolean redo = true;
    EXPECT_EQ(WEGetUndoInfo(&redo, mWE), weAKTyping);
    ASSERT_EQ(WEUndo(mWE), noErr);
    EXPECT_EQ(Text(), "ab XY") << "the whole session undoes at once";

    // Stopping the session keeps the composed text; a later update starts at the caret.
    WESetSelection(0, 0, mWE);
    ASSERT_EQ(WEUpdateInlineInput("zz", 2, 0, mWE), noErr);
    ASSERT_EQ(WEStopInlineSession(mWE), noErr);
    EXPECT_FALSE(WEIsInlineInput(mWE));
    // Composed text kept by the stop is ordinary text now: "q" goes in after "zz" instead of
    // replacing it.
    ASSERT_EQ(WEUpdateInlineInput("q", 1, 1, mWE), noErr);
    EXPECT_EQ(Text(), "zzqab XY");
    // Two confirmed characters out of a text of one can't be, so the update is refused.
    EXPECT_EQ(WEUpdateInlineInput("q", 1, 2, mWE), paramErr);
    WEFeatureFlag(weFReadOnly, weBitSet, mWE);
    EXPECT_EQ(WEUpdateInlineInput("q", 1, 0, mWE), weReadOnlyErr);
    EXPECT_EQ(Text(), "zzqab XY");
}

} // namespace
