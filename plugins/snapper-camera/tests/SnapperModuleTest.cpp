// The module and the board library glue: grabbers by index, board discovery, status words, regions, the library's
// error lines, and the entries the plug-in opens as the simulated library exports them.

#include "SnapperFixture.h"
#include "SnapperGlue.h"

#include "support/ExternalTools.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using snapper_test::FailureOf;
using snapper_test::SnapperFixture;

class SnapperModuleTest : public SnapperFixture { };

TEST_F(SnapperModuleTest, IndexOneGivesTheDIG16GrabberAndOthersNone)
{
    StartModule();
    for (SInt16 index : { SInt16(0), SInt16(4), SInt16(-1) }) {
        // The pointer starts as a non-null dummy, so finding null afterwards proves that the
        // message cleared it. It is never followed.
        TGetGrabberInfo info = { index, reinterpret_cast<CFrameGrabber*>(1) };
        EXPECT_EQ(module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info), 0) << index;
        EXPECT_EQ(info.grabber, nullptr) << index;
    }
    TGetGrabberInfo info = { 1, nullptr };
    EXPECT_EQ(module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info), 0);
    // This has to stop the test, as the next line follows the pointer.
    ASSERT_NE(dynamic_cast<CSnapperDIG16FrameGrabber*>(info.grabber), nullptr);
    EXPECT_EQ(info.grabber->GetPlugIn(), record.get());
    // The grabber belongs to whoever asked for it, and it is deleted while the module still
    // exists.
    delete info.grabber;
    // Without their boards the analogue boards' indexes fail with 61 and leave nothing behind.
    for (SInt16 index : { SInt16(2), SInt16(3) }) {
        TGetGrabberInfo analogue = { index, nullptr };
        EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(kCaptureMsgGetGrabber, &analogue); }), 61) << index;
        EXPECT_EQ(analogue.grabber, nullptr);
    }
}

TEST_F(SnapperModuleTest, WithoutItsBoardTheDIG16GrabberFailsWith61AndMakesNoObjects)
{
    simcamera::SnapperBoardModel analogue;
    // The only board has another type than the default one, so discovery finds a board, but none
    // that the DIG-16 grabber can use.
    analogue.type = 176;
    StartModule({ analogue });
    TGetGrabberInfo info = { 1, nullptr };
    EXPECT_EQ(FailureOf([&] { module->DispatchPlugMessage(kCaptureMsgGetGrabber, &info); }), 61);
    EXPECT_EQ(info.grabber, nullptr);
    // Both counts are zero: the failure comes before the first image is made, so there is nothing
    // to clean up.
    EXPECT_EQ(simcamera::CallCount("TMG_image_create"), 0);
    EXPECT_EQ(simcamera::CallCount("TMG_image_destroy"), 0);
}

TEST_F(SnapperModuleTest, DiscoveryStopsAtTheTablesEightBoardsAndReleasesThemAll)
{
    // One board more than the table holds: the ninth must not even be created, and the module's
    // end has to release all eight that were.
    StartModule(std::vector<simcamera::SnapperBoardModel>(9));
    EXPECT_EQ(simcamera::CallCount("BASE_create"), 8);
    module.reset();
    EXPECT_EQ(simcamera::CallCount("BASE_destroy"), 8);
}

TEST_F(SnapperModuleTest, OnlyBits16To23OfAStatusWordFail)
{
    StartModule();
    // The error is the third byte from the right: 0x410000 gives 0x41 = 65 and 0x10500000 gives
    // 0x50 = 80. 0xFF00FFFF has every other bit set and still counts as success.
    const std::pair<ASLStatus, long> cases[]
        = { { 0x410000, 65 }, { 0x10500000, 80 }, { 0xFF00FFFF, 0 }, { 0x0000FFFF, 0 }, { 0x01000000, 0 } };
    for (auto [status, error] : cases)
        EXPECT_EQ(FailureOf([&] { FailASLError(status); }), error) << std::hex << status;
}

TEST_F(SnapperModuleTest, RegionsAndRectanglesConvertBothWays)
{
    const ASLROI roi = { 10, 20, 100, 50 };
    Rect rect;
    // A region holds its width and height, a rectangle its far edges: right is 10 + 100 = 110 and
    // bottom 20 + 50 = 70.
    ASLROIToRect(roi, rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 110);
    EXPECT_EQ(rect.bottom, 70);
    ASLROI back;
    RectToASLROI(rect, back);
    EXPECT_EQ(std::vector<int>({ back.x, back.y, back.width, back.height }), std::vector<int>({ 10, 20, 100, 50 }));
}

TEST_F(SnapperModuleTest, ALibraryErrorIsLoggedWithItsNumberAndFunction)
{
    StartModule();
    UseErrorLog();
    // The logged number is taken out of the status word as for failures, so the leading 0x10 is
    // dropped and 80 remains.
    LogASLError("DIG16_set_ROI", 0x10500000, "bad region");
    const auto lines = LogLines(kSnapperErrorLevel);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Snapper board library error 80 in DIG16_set_ROI: bad region");
    DontUseErrorLog();
}

// The dynamic symbols of the simulated library hold every entry the plug-in's stubs open by name.
TEST(SnapperLibraryExports, TheSimulatedLibraryExportsEveryEntryThePlugInOpens)
{
    // The names are read from the plug-in's source text, so an entry added there is checked
    // without a change here.
    std::ifstream stubs(quorvex_test::TestDataPath("../SnapperLibrary.cpp"));
    std::stringstream text;
    text << stubs.rdbuf();
    const std::string source = text.str();
    std::set<std::string> opened;
    // Matches the library constant, a comma, one space and the quoted name, and captures the name.
    // A call laid out differently, such as one broken after the comma, would not be found.
    const std::regex entry(R"(kSnapperLibrary, \"(\w+)\")");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), entry); it != std::sregex_iterator(); ++it)
        opened.insert((*it)[1]);
    // Guards against a source file that was not read or a pattern that no longer fits: with no
    // names found, the first loop below would pass without checking anything.
    ASSERT_GT(opened.size(), 40u);
    std::set<std::string> exported;
    for (const std::string& line : quorvex_test::CommandOutputLines("nm -D --defined-only " SNAPPER_LIBRARY)) {
        std::istringstream words(line);
        std::string address, kind, name;
        // A defined symbol is listed as address, kind and name; lines with fewer than three words
        // are skipped.
        if (words >> address >> kind >> name)
            exported.insert(name);
    }
    for (const std::string& name : opened)
        EXPECT_TRUE(exported.count(name)) << name;
    // Nothing of the simulation's own leaks out.
    for (const std::string& name : exported)
        EXPECT_TRUE(opened.count(name)) << name;
}

} // namespace
