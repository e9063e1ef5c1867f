// The application's preference panels as far as they stand apart from the dialog: the default records they
// make, the depth pop-up's mapping, the time option applied from its record, and the colour and palette
// records as the rest of the system reads them.

#include "app/PreferencePanels.h"
#include "controls/PaletteBackground.h"

#include "AppTestResources.h"

#include "documents/CCalibrationOverlay.h"
#include "foundation/CTimeStamp.h"
#include "foundation/ColourPreference.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/PatternMenus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The handle is disposed once its bytes are copied, so a caller passes one it owns and does not
// touch it again; a null handle would be dereferenced.
std::vector<UInt8> BytesOf(Handle h)
{
    auto start = reinterpret_cast<const UInt8*>(*h);
    std::vector<UInt8> bytes(start, start + GetHandleSize(h));
    DisposeHandle(h);
    return bytes;
}

Handle HandleOf(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// 16-bit words in the processor's order, as the flippers hand the panels' records over, then zero bytes up to
// size.
std::vector<UInt8> Words(std::initializer_list<UInt16> words, size_t size)
{
    std::vector<UInt8> bytes(size, 0);
    size_t at = 0;
    // Nothing checks the room: size must be at least twice the number of words. Nine words in 26
    // bytes fill bytes 0 to 17 and leave the last eight zero.
    for (UInt16 w : words) {
        toolbox::StoreHost16(&bytes[at], w);
        at += 2;
    }
    return bytes;
}

// The time record, which has no flipper: its big-endian option, then zero bytes.
std::vector<UInt8> TimeRecord(UInt32 option)
{
    std::vector<UInt8> bytes(36, 0);
    toolbox::StoreBE32(bytes.data(), option);
    return bytes;
}

// The colours of the pixels of area, row by row, after filling it in a world of that depth with the pattern, or
// painting it in the colour without one.
std::vector<RGBColor> FilledColours(short depth, PixPatHandle pattern, const Rect& area, const RGBColor& paint = {})
{
    std::vector<RGBColor> colours;
    GWorldPtr world = nullptr;
    // Without a world the vector comes back empty, so callers check its size before they index it.
    if (NewGWorld(&world, depth, &area, nullptr, nullptr, 0) != noErr) {
        ADD_FAILURE() << "no world of depth " << depth;
        return colours;
    }
    // The current port and device are kept and set again before the world is disposed, so that
    // later drawing does not go to a world that is gone.
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    LockPixels(GetGWorldPixMap(world));
    if (pattern) {
        FillCRect(&area, pattern);
    } else {
        RGBForeColor(&paint);
        PaintRect(&area);
    }
    // Right and bottom edges are exclusive: a 12 by 12 area from the origin gives 144 colours, and
    // pixel (h, v) lies at v * 12 + h.
    for (short v = area.top; v < area.bottom; ++v) {
        for (short h = area.left; h < area.right; ++h) {
            RGBColor colour;
            GetCPixel(h, v, &colour);
            colours.push_back(colour);
        }
    }
    SetGWorld(port, device);
    DisposeGWorld(world);
    return colours;
}

// What painting the colour gives in a world of that depth.
RGBColor PaintedColour(short depth, const RGBColor& colour)
{
    // If the world could not be made, at(0) throws instead of reading from an empty vector.
    return FilledColours(depth, nullptr, Rect { 0, 0, 1, 1 }, colour).at(0);
}

bool operator==(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Preference state also lives in memory, where it would outlast a test: the colour record, the
// palettes' background and the two time formats. The first two are forgotten before and after each
// test, and the formats are put back as they were found.
class PreferencePanelsTest : public CleanPrefsTest {
protected:
    static void SetUpTestSuite()
    {
        OpenResources("pref-panels",
            FrameworkResourceSource("PreferencePanels.r") + FrameworkResourceSource("Preferences.r"));
    }
    void SetUp() override
    {
        CleanPrefsTest::SetUp();
        ForgetColourPref();
        ForgetPaletteBackPatID();
        savedAbsolute = CTimeStamp::standardAbsFormat;
        savedRelative = CTimeStamp::standardRelFormat;
    }
    void TearDown() override
    {
        ForgetColourPref();
        ForgetPaletteBackPatID();
        CTimeStamp::standardAbsFormat = savedAbsolute;
        CTimeStamp::standardRelFormat = savedRelative;
        CleanPrefsTest::TearDown();
    }
    // A handler gives its default record through its last argument. If it gives none, the result
    // is an empty vector, so the comparison in the test fails without a null handle being read.
    static std::vector<UInt8> DefaultOf(PrefHandlerProc handler)
    {
        Handle made = nullptr;
        EXPECT_EQ(handler(nullptr, 0, kPrefActionInit, nullptr, &made), 0);
        return made ? BytesOf(made) : std::vector<UInt8> {};
    }

    UInt32 savedAbsolute = 0;
    UInt32 savedRelative = 0;
};

TEST_F(PreferencePanelsTest, EachPanelMakesItsDefaultRecordAndDescribesItself)
{
    // The leading 0x0101 is two one-byte fields, both 1, and so reads the same in either byte
    // order.
    EXPECT_EQ(DefaultOf(WindowPrefsHandler), Words({ 0x0101, 512, 384, 0, 0, 0, 1, 0, 4 }, 26));
    // Eighteen words fill the 36 bytes exactly. Words 6 to 8, all zero, are the measuring colour
    // at byte 12; the 1 is at byte 26 and the 128 at byte 34.
    EXPECT_EQ(DefaultOf(ColourPrefsHandler),
        Words({ 0xBBBB, 0xBBBB, 0xBBBB, 0x6666, 0xFFFF, 0xCCCC, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 1, 0, 0, 0, 128 },
            36));
    EXPECT_EQ(DefaultOf(PalettePrefsHandler), Words({ 2, 32, 129, 2 }, 16));
    EXPECT_EQ(DefaultOf(TimePrefsHandler), TimeRecord(2));

    const struct {
        PrefHandlerProc handler;
        ResType type;
    } panels[] = { { WindowPrefsHandler, 'nWin' }, { ColourPrefsHandler, 'KVPP' }, { PalettePrefsHandler, 'PAL*' },
        { TimePrefsHandler, 0 } };
    for (const auto& panel : panels) {
        prefInfo info {};
        EXPECT_EQ(panel.handler(nullptr, 0, kPrefActionDescribe, nullptr, &info), 0);
        EXPECT_GT(info.name[0], 0);
        // A type of 0 in the table means that the panel's resource type is not compared.
        if (panel.type) {
            EXPECT_EQ(info.prefType, panel.type);
        }
        // With nowhere to put the new handle, the init action has to answer paramErr.
        EXPECT_EQ(panel.handler(nullptr, 0, kPrefActionInit, nullptr, nullptr), paramErr);
    }
}

TEST_F(PreferencePanelsTest, DepthItemsMapToDepthAndCodeAndStoredCodesBack)
{
    // Depth alone does not tell the items apart: items 3 and 4 both give 4, and items 5 and 6 both
    // give 8. The code does, being the depth plus 32 for items 2, 3 and 5 (4 + 32 = 36) and the
    // plain depth for the others.
    const struct {
        short item;
        SInt16 depth, code;
    } items[] = { { 1, 1, 1 }, { 2, 2, 34 }, { 3, 4, 36 }, { 4, 4, 4 }, { 5, 8, 40 }, { 6, 8, 8 }, { 7, 16, 16 },
        { 8, 32, 32 } };
    for (const auto& c : items) {
        SCOPED_TRACE(c.item);
        NewImageDepth depth = DepthOfItem(c.item);
        EXPECT_EQ(depth.depth, c.depth);
        EXPECT_EQ(depth.code, c.code);
        EXPECT_EQ(ItemOfDepthCode(c.code), c.item);
    }
    // Items on either side of 1 to 8 give zeros.
    EXPECT_EQ(DepthOfItem(9).depth, 0);
    EXPECT_EQ(DepthOfItem(0).code, 0);
    // These are codes that no item produces but a record may hold. 0 falls to item 8, 33 is taken
    // as 1 and plain 2 as 34; the rest match no item and give 0.
    const struct {
        SInt16 code;
        short item;
    } codes[] = { { 0, 8 }, { 33, 1 }, { 2, 2 }, { 3, 0 }, { 64, 0 }, { -1, 0 } };
    for (const auto& c : codes)
        EXPECT_EQ(ItemOfDepthCode(c.code), c.item) << c.code;
}

TEST_F(PreferencePanelsTest, TheTimeOptionComesFromItsRecordOrIsTwo)
{
    // Both formats start at zero, so the value found next can only come from ReadTimePrefs.
    CTimeStamp::standardAbsFormat = CTimeStamp::standardRelFormat = 0;
    ReadTimePrefs();
    EXPECT_EQ(CTimeStamp::standardAbsFormat, 0x2E0u) << "no record: option 2";
    ASSERT_EQ(UpdateOrAddPrefResource('TIMp', 128, HandleOf(TimeRecord(4)), kUserPrefLevel), 0);
    ReadTimePrefs();
    EXPECT_EQ(CTimeStamp::standardAbsFormat, 0x06Cu);
    EXPECT_EQ(CTimeStamp::standardRelFormat, 0x0F0u);
    // Leaving the panel applies the record's option at once, whatever the dialog's end.
    Handle record = HandleOf(TimeRecord(3));
    // Option 3 differs from the stored option 4, so the format shows that the handler used the
    // record passed to it and not the stored one. The record stays the test's own and is disposed
    // below.
    EXPECT_EQ(TimePrefsHandler(nullptr, 0, kPrefActionExit, record, nullptr), 0);
    EXPECT_EQ(CTimeStamp::standardAbsFormat, 0x0E0u);
    DisposeHandle(record);
}

TEST_F(PreferencePanelsTest, TheColourRecordIsCachedAndMadeWhenMissing)
{
    std::vector<UInt8> defaults = DefaultOf(ColourPrefsHandler);
    // No record is stored yet, so this first read makes the default and leaves it in the cache.
    EXPECT_EQ(BytesOf(GetColourPref(kColourPrefDescriptor)), defaults);
    std::vector<UInt8> stored = defaults;
    // One changed byte, 0xBB to 0x12, is enough to tell the stored record from the cached default
    // in the reads that follow.
    stored[0] = 0x12;
    ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, HandleOf(stored), kUserPrefLevel), 0);
    EXPECT_EQ(BytesOf(GetColourPref(kColourPrefDescriptor)), defaults) << "cached";
    // The cache is emptied even though the call, given no record, answers paramErr.
    EXPECT_EQ(ColourPrefsHandler(nullptr, 0, kPrefActionExit, nullptr, nullptr), paramErr);
    EXPECT_EQ(BytesOf(GetColourPref(kColourPrefDescriptor)), stored) << "leaving the panel empties the cache";
    Handle copy = GetColourPref(kColourPrefDescriptor);
    (*copy)[0] = 0;
    DisposeHandle(copy);
    EXPECT_EQ(BytesOf(GetColourPref(kColourPrefDescriptor)), stored) << "callers get copies";
    EXPECT_EQ(GetColourPref(kPalettePrefDescriptor), nullptr);
}

// The calibration overlay measures in the colour at byte 12 of the colour record.
TEST_F(PreferencePanelsTest, TheMeasuringColourComesFromTheColourRecord)
{
    RGBColor colour = CCalibrationOverlay::GetMeasuringColour();
    EXPECT_EQ(std::vector<UInt16>({ colour.red, colour.green, colour.blue }), std::vector<UInt16>({ 0, 0, 0 }));
    std::vector<UInt8> stored = DefaultOf(ColourPrefsHandler);
    // Three different channel values would show up swapped channels as well as a wrong offset.
    const RGBColor orange { 0xFFFF, 0x8000, 0x0001 };
    std::memcpy(stored.data() + 12, &orange, sizeof orange);
    ASSERT_EQ(UpdateOrAddPrefResource('KVPP', 128, HandleOf(stored), kUserPrefLevel), 0);
    // The first measurement may have left the default record in the cache, which would hide the
    // one just stored.
    ForgetColourPref();
    colour = CCalibrationOverlay::GetMeasuringColour();
    EXPECT_EQ(std::vector<UInt16>({ colour.red, colour.green, colour.blue }),
        std::vector<UInt16>({ 0xFFFF, 0x8000, 0x0001 }));
}

TEST_F(PreferencePanelsTest, ThePaletteBackgroundIsTheListEntryOfTheStoredIndex)
{
    EXPECT_EQ(GetPaletteBackPatID(), 0) << "no record";
    // The index counts from 1 in a list of six patterns, so 2 gives 1292 and 6 gives 1296; 0 and 7
    // fall outside it and give 0, as a missing record does.
    const struct {
        UInt16 index;
        SInt16 pattern;
    } cases[] = { { 2, 1292 }, { 6, 1296 }, { 0, 0 }, { 7, 0 } };
    for (const auto& c : cases) {
        ASSERT_EQ(
            UpdateOrAddPrefResource('PAL*', 128, HandleOf(Words({ 2, 32, 129, c.index }, 16)), kUserPrefLevel), 0);
        // The panel hears of each stored record before the pattern is asked for; otherwise the
        // answer of the case before could still stand.
        EXPECT_EQ(PalettePrefsHandler(nullptr, 0, kPrefActionUpdated, nullptr, nullptr), 0);
        EXPECT_EQ(GetPaletteBackPatID(), c.pattern) << c.index;
    }
}

TEST_F(PreferencePanelsTest, ASavedNewWindowRecordBecomesTheLayersDefault)
{
    // With the global set to null, a handle found there after the update must be the handler's.
    // The earlier one is put back at the end.
    Handle saved = gNewWinPrefsH;
    gNewWinPrefsH = nullptr;
    ASSERT_EQ(
        UpdateOrAddPrefResource('nWin', 128, HandleOf(Words({ 0x0101, 640, 480, 8, 40 }, 26)), kUserPrefLevel), 0);
    EXPECT_EQ(WindowPrefsHandler(nullptr, 0, kPrefActionUpdated, nullptr, nullptr), 0);
    ASSERT_NE(gNewWinPrefsH, nullptr);
    // BytesOf disposes the handle the global still points to, so the saved value has to go back
    // before anything else uses it.
    EXPECT_EQ(BytesOf(gNewWinPrefsH), Words({ 0x0101, 640, 480, 8, 40 }, 26));
    gNewWinPrefsH = saved;
    SInt16 width = 1, height = 1;
    EXPECT_FALSE(GetCurrentVideoDimensions(&width, &height)) << "no acquisition manager";
    EXPECT_EQ(width, 0);
}

// Every background of the image windows' and the palettes' lists loads and tiles at every depth a port may have:
// each pixel is what painting the pattern's own colour there gives.
TEST_F(PreferencePanelsTest, EveryBackgroundPatternDrawsAtEveryDepth)
{
    // Twelve pixels are one 8-pixel tile and the first four of the next, which leaves four rows
    // and columns to compare with their repeats.
    const Rect area { 0, 0, 12, 12 };
    for (short list : { 128, 129 }) {
        short count = 0;
        // The index counts from 1, and a null pattern past the last entry ends the loop.
        while (PixPatHandle pattern = GetIndCPattern(list, short(count + 1))) {
            ++count;
            std::vector<RGBColor> own = FilledColours(32, pattern, area);
            ASSERT_EQ(own.size(), 144u);
            for (size_t v = 0; v < 4; ++v) {
                for (size_t h = 0; h < 4; ++h) {
                    // For v = 1 and h = 2, pixel 14 must equal pixel 22, eight to the right, and
                    // pixel 110, eight rows down.
                    const RGBColor& c = own[v * 12 + h];
                    EXPECT_TRUE(c == own[v * 12 + h + 8] && c == own[(v + 8) * 12 + h])
                        << list << "/" << count << ": tiles every 8 pixels";
                }
            }
            for (short depth : { 1, 2, 4, 8, 16 }) {
                std::vector<RGBColor> filled = FilledColours(depth, pattern, area);
                ASSERT_EQ(filled.size(), own.size());
                for (size_t i = 0; i < own.size(); ++i) {
                    // A shallow world cannot hold most of the 32-bit colours, so the expected
                    // value is the colour painted in a world of the same depth, not the colour
                    // itself.
                    ASSERT_TRUE(filled[i] == PaintedColour(depth, own[i]))
                        << list << "/" << count << " at depth " << depth << ", pixel " << i;
                }
            }
            DisposePixPat(pattern);
        }
        // The count also shows that the loop ran: a list that failed to load would give 0.
        EXPECT_EQ(count, 6) << list;
    }
    // The image windows' default background is a pattern, not a plain colour.
    PixPatHandle first = GetIndCPattern(128, 1);
    ASSERT_NE(first, nullptr);
    std::vector<RGBColor> colours = FilledColours(32, first, area);
    DisposePixPat(first);
    EXPECT_FALSE(std::all_of(colours.begin(), colours.end(), [&](const RGBColor& c) { return c == colours[0]; }));
}

} // namespace
