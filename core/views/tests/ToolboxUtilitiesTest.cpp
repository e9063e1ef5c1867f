/*
 * Checks the helpers for Pascal strings, sorting through index callbacks, keyboard state, drawing,
 * views read from resources and window order. Most tests run a table of cases and compare the
 * results with literal values or with what a system call gives. The helpers work on process-wide
 * state such as the event queue, the current port, gDecorator, gIOEnclosure and gTCLViewVersion,
 * so the two fixtures prepare the part they use, and the icon test saves and restores the port.
 * The view resource tests write live objects to a stream, put a header before the bytes and read
 * them back through the open resource file.
 */
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "toolbox/base/LowMem.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Fonts.h"
#include "views/CDecorator.h"
#include "views/CPanorama.h"
#include "views/CScrollPane.h"
#include "views/CView.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include "foundation/tests/ScratchResourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Views as view resources hold them: made by class name, placed in the enclosure being read into.
class StreamedView : public CView {
public:
    // The enclosure comes from the global gIOEnclosure and not from an argument, so that global
    // must be null or point at a live view whenever one of these is constructed, outside a read as
    // well.
    StreamedView()
        : CView(gIOEnclosure, nullptr)
    {
    }
};

class StreamedWindow : public CWindow {
public:
    // Rect takes top, left, bottom, right, so the window is 200 wide and 100 high with its left
    // edge at 100. The placement test relies on that 100. The title is a Pascal string: a length
    // byte of 1, then the letter.
    StreamedWindow()
        : CWindow(
            kDocumentWindowClass, Rect { 100, 100, 200, 300 }, reinterpret_cast<ConstStr255Param>("\x01W"), nullptr)
    {
    }
};

TCL_DEFINE_CLASS_INFO(StreamedView)
TCL_DEFINE_CLASS_INFO(StreamedWindow)

namespace {

// The first byte is the length and the characters follow without a terminator, so the string is
// built from pointer and count. The byte is unsigned, which lets lengths up to 255 come through.
std::string Text(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Holds a Pascal string that can be passed where a StringPtr is wanted, as source or as
// destination. A temporary lives only to the end of the full expression, which is enough for a
// call argument but not for a pointer kept afterwards.
struct PString {
    explicit PString(const std::string& text)
    {
        // A length byte can't say more than 255, so longer text is cut here: 300 characters become
        // 255.
        bytes[0] = UInt8(std::min<size_t>(text.size(), 255));
        // Copies by the length already cut, not by text.size(), so the copy can't run past the 256
        // bytes of the Str255.
        std::memcpy(bytes + 1, text.data(), bytes[0]);
    }
    operator StringPtr() { return bytes; }
    Str255 bytes = {};
};

// ---- Strings ----------------------------------------------------------------------------------------------

TEST(ToolboxStringsTest, LengthPrefixedCopiesAndAppendsAreCut)
{
    // Names the function a row of the table is run through; the switch below maps each value to
    // its call.
    enum Operation { kNCat, kConcat, kNCopy, kCatLong, kCToP, kCToPBounded };
    // The long strings sit just under or over the 255 limit. With a250 there is room for five more
    // characters, with a253 for two, and c300 is too long by 45.
    const std::string a250(250, 'a'), a253(253, 'a'), c255(255, 'c'), c300(300, 'c');
    struct Case {
        const char* name;
        Operation operation;
        std::string dst, src;
        // The meaning depends on the operation: the greatest resulting length for kNCat, kNCopy
        // and kCToPBounded, the number to append for kCatLong, and unused for the other two.
        long n;
        // For kNCat the limit covers the whole result, so "abcd" with a maximum of 3 loses its own
        // last letter. In the "catlong cut" row 253 characters plus "b" make 254, which leaves
        // room for just the first digit of 123.
        std::string expected;
    } cases[] = {
        { "ncat keeps max", kNCat, "abcd", "x", 3, "abc" },
        { "ncat with room", kNCat, "abcd", "xy", 5, "abcdx" },
        { "ncat beyond 255", kNCat, a250, "0123456789", 400, a250 + "01234" },
        { "concat to 255", kConcat, a250, "bbbbbbbbbb", 0, a250 + "bbbbb" },
        { "ncpy shorter", kNCopy, "zz", "hello", 3, "hel" },
        { "ncpy longer max", kNCopy, "zz", "hello", 10, "hello" },
        { "ncpy negative max", kNCopy, "zz", "hello", -1, "" },
        { "catlong", kCatLong, "a", "b", -42, "ab-42" },
        { "catlong cut", kCatLong, a253, "b", 123, a253 + "b1" },
        { "c to p", kCToP, "", c300, 0, c255 },
        { "c to p bounded", kCToPBounded, "", "hello", 3, "hel" },
        { "c to p max 0", kCToPBounded, "old", "hello", 0, "" },
        { "c to p max above 255", kCToPBounded, "", c300, 1000, c255 },
    };
    for (const Case& c : cases) {
        // Both strings are built anew for each row, as the calls write into dst.
        PString dst(c.dst), src(c.src);
        switch (c.operation) {
        case kNCat:
            TCLpstrncat(dst, src, short(c.n));
            break;
        case kConcat:
            ConcatPStrings(dst, src);
            break;
        case kNCopy:
            TCLpstrncpy(dst, src, short(c.n));
            break;
        case kCatLong:
            TCLpstrcatlong(dst, src, c.n);
            break;
        case kCToP:
            // The C string forms read c.src itself. Going through src would hide the cut they are
            // tested for, since PString has already shortened c300 to 255.
            TCLctopstrcpy(dst, c.src.c_str());
            break;
        case kCToPBounded:
            TCLctopstrncpy(dst, c.src.c_str(), short(c.n));
            break;
        }
        EXPECT_EQ(Text(dst), c.expected) << c.name;
    }
}

TEST(ToolboxStringsTest, CopiesBetweenForms)
{
    PString hello("hello");
    char c[8];
    // Filling the buffer with 'x' makes a write past the expected end visible: "he" and its
    // terminator take bytes 0 to 2, so byte 3 must still be 'x'.
    std::memset(c, 'x', sizeof c);
    TCLptocstrncpy(c, hello, 2);
    EXPECT_STREQ(c, "he");
    EXPECT_EQ(c[3], 'x'); // max + 1 bytes only
    TCLptocstrcpy(c, hello);
    EXPECT_STREQ(c, "hello");
    EXPECT_EQ(cstrlen(c), 5);

    // Overlapping areas, either way round.
    Str255 buffer = { 3, 'a', 'b', 'c', 0 };
    // CopyPString takes the source first, unlike TCLpstrcpy below. Source and destination overlap
    // by all but one byte, so a plain copy from the front would overwrite characters before
    // reading them. The second call moves the string down again, the opposite overlap.
    CopyPString(buffer, buffer + 1);
    EXPECT_EQ(Text(buffer + 1), "abc");
    CopyPString(buffer + 1, buffer);
    EXPECT_EQ(Text(buffer), "abc");
    // The old text is longer than the new one, so the length byte has to shrink from 6 to 5 or a
    // leftover 'z' would show.
    PString dst("zzzzzz");
    TCLpstrcpy(dst, hello);
    EXPECT_EQ(Text(dst), "hello");

    // The count decides: two bytes are equal, the third differs, and a count of 0 compares nothing
    // and is true.
    EXPECT_TRUE(EqualMem("abcd", "abXd", 2));
    EXPECT_FALSE(EqualMem("abcd", "abXd", 3));
    EXPECT_TRUE(EqualMem("a", "b", 0));
}

TEST(ToolboxStringsTest, FourCharacterCodes)
{
    // Short text is padded with spaces on the right, leading spaces are kept and text past four
    // characters is ignored. Blank or empty text gives 0 and not a code of four spaces.
    struct Case {
        std::string text;
        OSType code;
    } toCode[] = {
        { "ab", FOUR_CHAR_CODE("ab  ") },
        { "   ", 0 },
        { "", 0 },
        { " abc", FOUR_CHAR_CODE(" abc") },
        { "TEXTmore", FOUR_CHAR_CODE("TEXT") },
    };
    for (const Case& c : toCode) {
        // Starts at 1 so that an expected 0 proves the call wrote its result.
        OSType code = 1;
        StringToOSType(PString(c.text), &code);
        EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    }
    // In the other direction a zero byte becomes a space, so 0x61626300 reads "abc " and 0 reads
    // as four spaces, which the function above turns into 0 again.
    struct Back {
        OSType code;
        std::string text;
    } toText[] = {
        { FOUR_CHAR_CODE("TEXT"), "TEXT" },
        { 0x61626300, "abc " },
        { 0, "    " },
    };
    for (const Back& c : toText) {
        Str255 text;
        OSTypeToString(c.code, text);
        EXPECT_EQ(Text(text), c.text);
    }
}

// ---- Sorting ----------------------------------------------------------------------------------------------

std::vector<int> gItems;
// Counts comparisons and swaps together, so that a test can show neither was called. The callbacks
// are given nothing but indexes, which is why the items and this count are globals.
int gCallbacks = 0;

// Indexes count from 0. Returns -1, 0 or 1; the last two come from the second comparison's bool.
// The range check reports an index outside gItems.
short CompareItems(long a, long b)
{
    ++gCallbacks;
    EXPECT_TRUE(a >= 0 && b >= 0 && a < long(gItems.size()) && b < long(gItems.size()));
    return short(gItems[size_t(a)] < gItems[size_t(b)] ? -1 : gItems[size_t(a)] > gItems[size_t(b)]);
}

void SwapItems(long a, long b)
{
    ++gCallbacks;
    std::swap(gItems[size_t(a)], gItems[size_t(b)]);
}

TEST(ToolboxSortTest, SortsThroughIndexCallbacks)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Besides a pair in the wrong order, these hold lists of equal items, where no comparison ever
    // tells two items apart.
    std::vector<std::vector<int>> inputs = { { 5, 3 }, std::vector<int>(11, 4), std::vector<int>(40, 9) };
    for (size_t size : { 10, 11, 12, 13, 100, 1000 }) {
        std::vector<int> values(size);
        // Values lie between 0 and 49, so the lists of 100 and 1000 are bound to hold duplicates.
        for (int& v : values)
            v = int(random() % 50);
        inputs.push_back(values);
        // Runs from size down to 1, the exact reverse of the sorted order.
        std::vector<int> descending(size);
        for (size_t i = 0; i < size; ++i)
            descending[i] = int(size - i);
        inputs.push_back(descending);
    }
    for (const auto& input : inputs) {
        gItems = input;
        qsortplusplus(long(gItems.size()), CompareItems, SwapItems);
        // The input is still unsorted here, because the sort worked on the copy in gItems.
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(gItems, expected) << "size " << input.size();
    }

    // With fewer than two items there is nothing to order, and neither callback may be called.
    for (long count : { 0, 1 }) {
        gItems = { 1 };
        gCallbacks = 0;
        qsortplusplus(count, CompareItems, SwapItems);
        EXPECT_EQ(gCallbacks, 0) << count;
    }
}

// ---- Keyboard and events ----------------------------------------------------------------------------------

class ToolboxKeyboardTest : public testing::Test {
protected:
    // The queue belongs to the whole process, so events left by an earlier test would be returned
    // first. A stop mask of 0 makes the flush take out events of every kind.
    void SetUp() override { FlushEvents(everyEvent, 0); }
    void TearDown() override { FlushEvents(everyEvent, 0); }

    // Builds an event by hand, without the queue, so that IsCancelEvent can be asked about
    // combinations no key press would give.
    static EventRecord Key(EventKind what, UInt8 keyCode, char character, UInt16 modifiers)
    {
        EventRecord event = {};
        event.what = what;
        // The character goes in the low byte and the key code in the next one: key 43 with ','
        // gives 0x2B2C. The cast to UInt8 keeps a character above 127 from spreading its sign into
        // the key code.
        event.message = (UInt32(keyCode) << 8) | UInt8(character);
        event.modifiers = modifiers;
        return event;
    }
};

TEST_F(ToolboxKeyboardTest, KeysAreDownWhileTheirPressIsHandled)
{
    toolbox::PostKey(kVKPeriod, cmdKey);
    EventRecord event;
    // The key state follows the events as they are taken from the queue. After this call the
    // period is down, and after the second GetNextEvent, which takes the release, it is up.
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    ASSERT_EQ(event.what, keyDown);
    EXPECT_TRUE(KeyIsDown(kVKPeriod));
    // Key code 55 lies at 6 * 8 + 7, hence the byte and the bit.
    EXPECT_TRUE(KeyIsDown(kVKCommand)); // bit 7 of byte 6
    EXPECT_FALSE(KeyIsDown(kVKEscape));
    // Codes outside 0 to 127 have no place in the key map and count as not down.
    EXPECT_FALSE(KeyIsDown(-1));
    EXPECT_FALSE(KeyIsDown(128));
    EXPECT_TRUE(IsCancelEvent(&event));
    ASSERT_TRUE(GetNextEvent(everyEvent, &event));
    EXPECT_FALSE(KeyIsDown(kVKPeriod));
}

TEST_F(ToolboxKeyboardTest, CommandPeriodIsACancel)
{
    struct Case {
        const char* name;
        // Most rows change one thing about a command-period press: the modifier, the kind of event
        // or the key. The mouse click carries the same message and modifiers, so the kind has to
        // be checked as well.
        EventRecord event;
        bool cancel;
    } cases[] = {
        { "command-period", Key(keyDown, kVKPeriod, '.', cmdKey), true },
        { "repeated", Key(autoKey, kVKPeriod, '.', cmdKey), true },
        { "period alone", Key(keyDown, kVKPeriod, '.', 0), false },
        { "released", Key(keyUp, kVKPeriod, '.', cmdKey), false },
        { "command-shift-period", Key(keyDown, kVKPeriod, '>', cmdKey | shiftKey), false },
        { "command-comma", Key(keyDown, 43, ',', cmdKey), false },
        { "a click", Key(mouseDown, kVKPeriod, '.', cmdKey), false },
    };
    for (Case& c : cases)
        EXPECT_EQ(bool(IsCancelEvent(&c.event)), c.cancel) << c.name;
}

TEST_F(ToolboxKeyboardTest, AbortInQueueTakesTheCancelOnly)
{
    toolbox::PostKey(0x00); // 'a'
    EXPECT_FALSE(AbortInQueue());
    toolbox::PostKey(kVKEscape);
    // The Escape is found although 'a' is queued before it. The next call is false because this
    // one removed it.
    EXPECT_TRUE(AbortInQueue());
    EXPECT_FALSE(AbortInQueue());
    EventRecord event;
    // The mask skips key releases, so the first event returned is the press of 'a' that
    // AbortInQueue left in place.
    ASSERT_TRUE(GetNextEvent(keyDownMask, &event));
    EXPECT_EQ(event.message & charCodeMask, UInt32('a'));
}

// ---- Ports, devices, patterns, fonts -----------------------------------------------------------------------

TEST(ToolboxDrawingTest, PortDepthsAndPatterns)
{
    // Without a port the depth is taken as 1.
    EXPECT_EQ(TCLGetPortDepth(nullptr), 1);
    const Rect bounds = { 0, 0, 4, 4 };
    for (short depth : { 1, 8, 32 }) {
        GWorldPtr world = nullptr;
        ASSERT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), noErr);
        EXPECT_EQ(TCLGetPortDepth(world), depth);
        DisposeGWorld(world);
    }
    EXPECT_GT(TCLGetCurrentDeviceDepth(), 0);

    // Pairs each function under test with the system call that fills in the same pattern.
    struct Case {
        Pattern* (*ours)();
        Pattern* (*system)(Pattern*);
    } patterns[]
        = { { QDGetGray, GetQDGlobalsGray }, { QDGetBlack, GetQDGlobalsBlack }, { QDGetWhite, GetQDGlobalsWhite },
              { QDGetLightGray, GetQDGlobalsLightGray }, { QDGetDarkGray, GetQDGlobalsDarkGray } };
    std::vector<Pattern*> addresses;
    for (const Case& c : patterns) {
        Pattern expected;
        c.system(&expected);
        Pattern* ours = c.ours();
        EXPECT_EQ(std::memcmp(ours, &expected, sizeof expected), 0);
        // A second call returns the same address, so callers can hold on to the pointer.
        EXPECT_EQ(c.ours(), ours);
        addresses.push_back(ours);
    }
    // Sorting brings equal addresses together, and std::unique then finds none: the five patterns
    // don't share one buffer that a later call would overwrite.
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(std::unique(addresses.begin(), addresses.end()), addresses.end());

    // Starting with all bits set shows that just the top bit is cleared: 0xFF becomes 0x7F.
    LMSetHiliteMode(0xFF);
    TCLSetHiliteMode();
    EXPECT_EQ(LMGetHiliteMode(), 0x7F);
}

TEST(ToolboxDrawingTest, PinInRectIncludesTheFarEdges)
{
    // Top 10, left 20, bottom 50, right 100, and points are given as v, h. So { 30, 500 } is
    // pulled back to h 100 and { 70, 40 } to v 50, while the corner { 50, 100 } stays, unlike in
    // QuickDraw rectangles, whose right and bottom edges lie outside.
    const LongRect r = { 10, 20, 50, 100 };
    struct Case {
        LongPt in, out;
    } cases[] = {
        { { 30, 500 }, { 30, 100 } },
        { { 30, -5 }, { 30, 20 } },
        { { 70, 40 }, { 50, 40 } },
        { { -70, 40 }, { 10, 40 } },
        { { 50, 100 }, { 50, 100 } },
        { { 11, 21 }, { 11, 21 } },
    };
    for (const Case& c : cases) {
        // PinInRect changes the point in place, so it works on a copy and the case stays usable in
        // the failure text.
        LongPt pt = c.in;
        PinInRect(&r, &pt);
        EXPECT_EQ(pt.h, c.out.h) << c.in.h << "," << c.in.v;
        EXPECT_EQ(pt.v, c.out.v) << c.in.h << "," << c.in.v;
    }
}

TEST(ToolboxDrawingTest, FontNumbers)
{
    Str255 name;
    // A start value of 99 shows that the 0 expected for the system font was written by the call.
    short number = 99;
    GetFontName(GetSysFont(), name);
    GetFontNumber(name, &number);
    EXPECT_EQ(number, 0);
    GetFontName(GetAppFont(), name);
    GetFontNumber(name, &number);
    EXPECT_EQ(number, GetAppFont());
    // An unknown name gives -1, which can't be confused with font 0.
    GetFontNumber(PString("No Such Font"), &number);
    EXPECT_EQ(number, -1);

    short family = -1, size = -1;
    TCLGetSystemFont(&family, &size);
    EXPECT_EQ(family, GetSysFont());
    EXPECT_GT(size, 0);
}

// An icon list: icon 1 has only its top-left pixel set, icon 2 its left half.
std::string SmallIconList()
{
    // An icon is 16 rows of 2 bytes, 32 bytes in all, so 64 bytes hold two icons and a request for
    // a third finds none.
    std::string bytes(64, '\0');
    bytes[0] = char(0x80);
    // The second icon starts at byte 32. Setting the first byte of each row, at 32, 34 and so on
    // to 62, blackens its left 8 columns.
    for (int row = 0; row < 16; ++row)
        bytes[size_t(32 + row * 2)] = char(0xFF);
    return bytes;
}

TEST(ToolboxDrawingTest, SmallIconsDrawInOrMode)
{
    ScratchResourceFile file("sicn", { { FOUR_CHAR_CODE("SICN"), 300, SmallIconList() } });
    const Rect bounds = { 0, 0, 20, 40 };
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // The current port and device are global. They are put back before the world is disposed of,
    // or later drawing would go to a port that no longer exists.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    const RGBColor red = { 0xFFFF, 0, 0 }, black = { 0, 0, 0 };
    const Rect redArea = { 0, 20, 20, 40 };
    RGBForeColor(&red);
    PaintRect(&redArea);
    RGBForeColor(&black);

    DrawSICN(300, 1, Point { 2, 2 });
    // Points are v, h, so the icon covers columns 20 to 35 on the red area. Columns 20 to 27 turn
    // black, and column 30 lies in its empty half and stays red.
    DrawSICN(300, 2, Point { 2, 20 });
    DrawSICN(300, 3, Point { 2, 2 }); // no such icon: nothing drawn
    // Colour components have 16 bits; the shift brings them to 0 to 255.
    auto pixel = [](short h, short v) {
        RGBColor color;
        GetCPixel(h, v, &color);
        return std::vector<int> { color.red >> 8, color.green >> 8, color.blue >> 8 };
    };
    EXPECT_EQ(pixel(2, 2), (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ(pixel(3, 2), (std::vector<int> { 255, 255, 255 }));
    EXPECT_EQ(pixel(20, 5), (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ(pixel(30, 5), (std::vector<int> { 255, 0, 0 })); // white icon pixels leave the background
    // A missing list is a failure with resNotFound, whereas a missing icon in an existing list was
    // passed over above.
    SInt32 error = 0;
    try {
        DrawSICN(301, 1, Point { 0, 0 });
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, resNotFound);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

// ---- View resources -------------------------------------------------------------------------------------

SInt32 FailureOf(const std::function<void()>& action, SInt32* message = nullptr)
{
    // Returns the error of a CException, or 0 if the action ends normally. The message is written
    // only on failure, so the caller has to preset it.
    try {
        action();
    } catch (const CException& failure) {
        if (message)
            *message = failure.message;
        return failure.error;
    }
    return 0;
}

// A 'CVue' resource: version, kind, location and the view object written as a stream.
std::string ViewResource(UInt8 version, UInt8 kind, short v, short h, CBureaucrat* object)
{
    CHandleStream* stream = NewOutputHandleStream(nullptr);
    PutObject(*stream, object);
    Handle written = stream->GetStreamHandle();
    // Six header bytes, with the coordinates high byte first and v before h: 60 becomes 0x00 0x3C
    // and -32768 becomes 0x80 0x00. The object's bytes are appended before the stream that owns
    // the handle is disposed of.
    std::string bytes = { char(version), char(kind), char(v >> 8), char(v), char(h >> 8), char(h) };
    bytes.append(*written, size_t(GetHandleSize(written)));
    stream->DisposeAll();
    return bytes;
}

class ViewResourceTest : public testing::Test {
protected:
    enum { kPlaced = 128, kCentred, kStaggered, kSubview, kOldVersion, kTruncated };

    void SetUp() override
    {
        _TCLForceReferenceStreamedView();
        _TCLForceReferenceStreamedWindow();
        ReferenceStdClasses();
        gIOEnclosure = nullptr; // a reader before may have left its enclosure there
        // These two are only written out. They end with SetUp, while the resources keep their
        // bytes. The view's constructor reads gIOEnclosure, so the global is cleared first.
        StreamedWindow window;
        StreamedView view;
        const ResType type = FOUR_CHAR_CODE("CVue");
        // Kind 0 is a window and 1 a subview. A location of -32768 in both coordinates asks for
        // centring, in h alone for staggering. The truncated resource stops at 5 bytes, inside the
        // six-byte header.
        file = std::make_unique<ScratchResourceFile>("views",
            std::vector<ScratchResource> { { type, kPlaced, ViewResource(4, 0, 60, 30, &window) },
                { type, kCentred, ViewResource(4, 0, -32768, -32768, &window) },
                { type, kStaggered, ViewResource(4, 0, 60, -32768, &window) },
                { type, kSubview, ViewResource(4, 1, 0, 0, &view) },
                { type, kOldVersion, ViewResource(3, 0, 60, 30, &window) },
                { type, kTruncated, ViewResource(4, 0, 60, 30, &window).substr(0, 5) } });
        gDecorator = &decorator;
        // An arbitrary marker: a read must leave the version as it found it, whether it succeeds
        // or fails, and TearDown checks for the same 9.
        gTCLViewVersion = 9;
    }
    void TearDown() override
    {
        EXPECT_EQ(gTCLViewVersion, 9);
        gDecorator = nullptr;
    }

    static Point Location(CWindow* window)
    {
        Point where;
        CDecorator::GetWindowGlobalLocation(window, &where.h, &where.v);
        return where;
    }

    std::unique_ptr<ScratchResourceFile> file;
    CDecorator decorator;
    CBureaucrat supervisor;
};

TEST_F(ViewResourceTest, WindowsAreReadAndPlaced)
{
    std::unique_ptr<CWindow> placed(TCLGetWindow(kPlaced, &supervisor));
    ASSERT_NE(dynamic_cast<StreamedWindow*>(placed.get()), nullptr);
    EXPECT_EQ(placed->GetSupervisor(), &supervisor);
    EXPECT_EQ(Location(placed.get()).h, 30);
    EXPECT_EQ(Location(placed.get()).v, 60);

    std::unique_ptr<CWindow> centred(TCLGetWindow(kCentred, &supervisor));
    Point where = Location(centred.get());
    // Centring the window once more must not move it, which shows it was centred already. The
    // check against 100 rules out that it merely stayed at its original left edge.
    decorator.CenterWindow(centred.get());
    EXPECT_EQ(Location(centred.get()).h, where.h);
    EXPECT_EQ(Location(centred.get()).v, where.v);
    EXPECT_NE(where.h, 100);

    // The decorator's count changes when it staggers a window, so a different value afterwards
    // shows that the location was chosen that way.
    short staggered = decorator.GetWCount();
    std::unique_ptr<CWindow> next(TCLGetWindow(kStaggered, &supervisor));
    EXPECT_NE(decorator.GetWCount(), staggered);
}

TEST_F(ViewResourceTest, SubviewsGoIntoTheirEnclosure)
{
    CView enclosure;
    // The test doesn't delete the view, because the enclosure does so when it goes out of scope.
    CView* view = TCLGetSubview(kSubview, &enclosure, &supervisor);
    ASSERT_NE(dynamic_cast<StreamedView*>(view), nullptr);
    EXPECT_EQ(view->GetEnclosure(), &enclosure);
    EXPECT_EQ(enclosure.GetNthSubview(1), view);
    EXPECT_EQ(view->GetSupervisor(), &supervisor);
}

TEST_F(ViewResourceTest, ResourcesOfTheWrongVersionOrKindFail)
{
    CView enclosure;
    // The message number tells the stream failures apart: 7 for the version, 8 and 9 for the wrong
    // kind, 2 for data that ends too soon.
    struct Case {
        const char* name;
        std::function<void()> read;
        SInt32 error;
        SInt32 message;
    } cases[] = {
        { "version 3", [&] { TCLGetWindow(kOldVersion, &supervisor); }, kObjectStreamFailure,
            SpecifyMsg(kObjectStreamFailure, 7) },
        { "a subview as a window", [&] { TCLGetWindow(kSubview, &supervisor); }, kObjectStreamFailure,
            SpecifyMsg(kObjectStreamFailure, 8) },
        { "a window as a subview", [&] { TCLGetSubview(kPlaced, &enclosure, &supervisor); }, kObjectStreamFailure,
            SpecifyMsg(kObjectStreamFailure, 9) },
        { "cut short", [&] { TCLGetWindow(kTruncated, &supervisor); }, kObjectStreamFailure,
            SpecifyMsg(kObjectStreamFailure, 2) },
        { "no such resource", [&] { TCLGetWindow(999, &supervisor); }, resNotFound, 0 },
        { "no such name", [&] { TCLGetNamedSubview(PString("none"), &enclosure, &supervisor); }, resNotFound, 0 },
    };
    for (const Case& c : cases) {
        SInt32 message = 0;
        EXPECT_EQ(FailureOf(c.read, &message), c.error) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(gTCLViewVersion, 9) << c.name;
    }
    // Reads that failed have left no half-made view behind in the enclosure.
    EXPECT_EQ(enclosure.CountSubviews(), 0);
}

TEST(ToolboxViewsTest, ThePanoramaIsFoundDownOnlyChildren)
{
    CView window;
    auto* scrollPane = new CScrollPane(&window, nullptr, 100, 100, 0, 0);
    auto* panorama = new CPanorama(scrollPane, nullptr, 300, 300, 0, 0);
    scrollPane->InstallPanorama(panorama);
    auto* first = new CView(panorama, nullptr);
    panorama->AddSubview(first);
    auto* second = new CView(panorama, nullptr);
    panorama->AddSubview(second);
    // Item 0 is the panorama itself, and item n its nth subview. The search goes down through the
    // scroll pane, or starts at the panorama if given that.
    EXPECT_EQ(TCLGetItemPointer(&window, 0), panorama);
    EXPECT_EQ(TCLGetItemPointer(&window, 2), second);
    EXPECT_EQ(TCLGetItemPointer(panorama, 1), first);
    EXPECT_EQ(TCLGetItemPointer(&window, 3), nullptr);
    EXPECT_EQ(TCLGetItemPointer(nullptr, 0), nullptr);
    window.AddSubview(new CView(&window, nullptr)); // two children: no single way down
    EXPECT_EQ(TCLGetItemPointer(&window, 0), nullptr);
}

TEST(ToolboxWindowsTest, BringBehindReordersAndForgetsThePreparedView)
{
    const Rect frontBounds = { 50, 50, 150, 200 }, backBounds = { 80, 80, 180, 230 };
    WindowRef back = NewCWindow(nullptr, &backBounds, PString("back"), true, documentProc, nullptr, false, 0);
    // WindowRef(-1) puts the new window in front, while the null used for the other puts it at the
    // back.
    WindowRef front = NewCWindow(nullptr, &frontBounds, PString("front"), true, documentProc, WindowRef(-1), false, 0);
    ASSERT_EQ(FrontWindow(), front);
    CView view;
    view.Prepare(true);
    ASSERT_EQ(CView::cPreparedView, &view);
    GrafPtr before;
    GetPort(&before);

    // Besides changing the order, the call must clear cPreparedView and leave the current port as
    // it was.
    BringBehind(front, back);
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_EQ(GetNextWindowOfClass(back, kAllWindowClasses, false), front);
    EXPECT_EQ(CView::cPreparedView, nullptr);
    GrafPtr after;
    GetPort(&after);
    EXPECT_EQ(after, before);
    DisposeWindow(front);
    DisposeWindow(back);
}

} // namespace
