/*
 * Checks that a CDrawingEnvironment gives back the port and its drawing settings, and that
 * CEnvirons chains are run, refused, copied and streamed as expected. The drawing tests photograph
 * the current port in a DrawingState, spoil everything with ChangeEverything, let the environment
 * restore, and compare a second snapshot with the first. A snapshot reads whichever port is
 * current when it is constructed, so where it is declared matters. The chain tests link members
 * with Append and judge the result by a shared log, by exact dynamic types or by the port's
 * colours.
 */
#include "foundation/CColourEnviron.h"
#include "foundation/CEnvironment.h"
#include "foundation/CEnvirons.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/StreamMakers.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDrawingEnvironment.h"
#include "views/CView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Argument-dependent lookup from gtest's templates does not find an operator in this unnamed
// namespace, so colours are compared with EXPECT_TRUE(a == b) and not EXPECT_EQ.
bool operator==(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// An off-screen colour port, 100 by 80, disposed of with the test.
class World {
public:
    World()
    {
        // A Rect lists top, left, bottom, right, so this is 80 high and 100 wide.
        Rect bounds { 0, 0, 80, 100 };
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    }
    ~World() { DisposeGWorld(world); }
    GWorldPtr world = nullptr;
};

// What a drawing environment restores, read from the current port.
struct DrawingState {
    GrafPtr port;
    short font, size, face, mode;
    PenState pen;
    RGBColor fore, back;
    Rect bounds;
    RgnHandle clip;
    Pattern backPattern;

    DrawingState()
        : clip(NewRgn())
    {
        // The port must be fetched first: the text settings are read through it, while the pen,
        // colours and clip come from calls that work on the current port.
        GetPort(&port);
        font = GetPortTextFont(port);
        size = GetPortTextSize(port);
        face = GetPortTextFace(port);
        mode = GetPortTextMode(port);
        GetPenState(&pen);
        GetForeColor(&fore);
        GetBackColor(&back);
        GetPortBounds(port, &bounds);
        GetClip(clip);
        backPattern = port->bkPat;
    }
    ~DrawingState() { DisposeRgn(clip); }

    // Comparing the port itself catches an environment that restores the settings but leaves the
    // wrong port current. Of the bounds only the top left corner is compared, which is what
    // SetOrigin moves.
    void ExpectSameAs(const DrawingState& other) const
    {
        EXPECT_EQ(port, other.port);
        EXPECT_EQ(font, other.font);
        EXPECT_EQ(size, other.size);
        EXPECT_EQ(face, other.face);
        EXPECT_EQ(mode, other.mode);
        EXPECT_EQ(pen.pnSize.h, other.pen.pnSize.h);
        EXPECT_EQ(pen.pnSize.v, other.pen.pnSize.v);
        EXPECT_EQ(pen.pnMode, other.pen.pnMode);
        EXPECT_EQ(pen.pnLoc.h, other.pen.pnLoc.h);
        EXPECT_EQ(pen.pnLoc.v, other.pen.pnLoc.v);
        EXPECT_TRUE(fore == other.fore);
        EXPECT_TRUE(back == other.back);
        EXPECT_EQ(bounds.left, other.bounds.left);
        EXPECT_EQ(bounds.top, other.bounds.top);
        EXPECT_TRUE(EqualRgn(clip, other.clip));
        EXPECT_EQ(std::memcmp(&backPattern, &other.backPattern, sizeof(Pattern)), 0);
    }
};

// Changes everything a drawing environment covers, ending in another port.
void ChangeEverything(GrafPtr other)
{
    TextFont(4);
    TextSize(24);
    TextFace(bold | italic);
    TextMode(srcXor);
    PenSize(3, 5);
    PenMode(patXor);
    MoveTo(40, 30);
    RGBColor red { 65535, 0, 0 }, blue { 0, 0, 65535 };
    RGBForeColor(&red);
    RGBBackColor(&blue);
    Pattern grey;
    BackPat(GetQDGlobalsGray(&grey));
    Rect small { 5, 5, 20, 20 };
    ClipRect(&small);
    SetOrigin(-10, 20);
    // From here the other port is current, so size 9 lands there while the first port keeps 24. A
    // restore therefore has to switch ports before it can repair the settings.
    SetPort(other);
    TextSize(9);
}

class DrawingEnvironmentTest : public ::testing::Test {
protected:
    // These values differ from those ChangeEverything sets (size 12 against 24, pen at 7,9 against
    // 40,30), so a setting that is not restored shows up in the comparison.
    void SetUp() override
    {
        SetGWorld(first.world, nullptr);
        TextFont(0);
        TextSize(12);
        TextFace(underline);
        TextMode(srcOr);
        MoveTo(7, 9);
    }
    // Runs before the members are destroyed, second before first, so second is not the current
    // port when it is disposed of.
    void TearDown() override { SetGWorld(first.world, nullptr); }

    World first;
    World second;
};

TEST_F(DrawingEnvironmentTest, StateComesBackWhenTheScopeEndsOrThrows)
{
    for (bool throws : { false, true }) {
        SCOPED_TRACE(throws ? "scope left by a failure" : "scope left normally");
        DrawingState before;
        // Serves only as a non-null marker for the nullptr check below; nothing here dereferences
        // it.
        static CView* somePane = reinterpret_cast<CView*>(&before);
        CView::cPreparedView = somePane;
        try {
            // Declared inside the try block, so that in the failing round its destructor runs
            // during unwinding, before the handler and before the second snapshot.
            CDrawingEnvironment environment;
            ChangeEverything(second.world);
            if (throws)
                Failure(-50, 0);
        } catch (const CException& e) {
            EXPECT_EQ(e.error, -50);
        }
        DrawingState after;
        after.ExpectSameAs(before);
        EXPECT_EQ(CView::cPreparedView, nullptr);
    }
}

TEST_F(DrawingEnvironmentTest, RestoreCanRunAnyNumberOfTimesAndSaveRecaptures)
{
    DrawingState before;
    {
        CDrawingEnvironment environment;
        ChangeEverything(second.world);
        environment.Restore();
        DrawingState restored;
        restored.ExpectSameAs(before);

        // A second round of changes shows that the first Restore did not use up the saved state.
        ChangeEverything(second.world);
        environment.Restore();
        TextSize(18);
        // Makes size 18 the new saved state. With the second port made current next, the
        // destructor must switch back to the first port and leave it at 18, not at 12.
        environment.Save();
        SetPort(second.world);
    }
    EXPECT_EQ(GetPortTextSize(first.world), 18);
    TextSize(12);
    DrawingState after;
    after.ExpectSameAs(before);
}

// Records the order in which the chain calls its members.
class Recorder : public CEnvirons {
public:
    Recorder(char aName, std::string& aLog)
        : name(aName)
        , log(aLog)
    {
    }
    // Each call adds an operation letter and the member's name, so "RaRb" is a's Restore followed
    // by b's. The std::string is needed because "R" + name would be pointer arithmetic.
    void Restore() override { log += std::string("R") + name; }
    void PutBack() override { log += std::string("P") + name; }
    void DrawBefore(CPane*, Rect*) override { log += std::string("B") + name; }
    void DrawAfter(CPane*, Rect*) override { log += std::string("A") + name; }

    char name;
    std::string& log;
};

TEST(EnvironsTest, ChainRunsForwardToSetUpAndBackwardToUndo)
{
    std::string log;
    Recorder a('a', log);
    a.Append(new Recorder('b', log));
    a.Append(new Recorder('c', log));
    Rect area {};
    struct Case {
        void (*run)(CEnvirons&, Rect*);
        const char* expected;
    } cases[] = {
        { [](CEnvirons& e, Rect*) { e.Setup(); }, "RaRbRc" },
        { [](CEnvirons& e, Rect*) { e.Teardown(); }, "PcPbPa" },
        { [](CEnvirons& e, Rect* r) { e.Background(nullptr, r); }, "BaBbBc" },
        { [](CEnvirons& e, Rect* r) { e.Foreground(nullptr, r); }, "AcAbAa" },
    };
    // All members write to one log, hence the clearing between cases. The null pane does no harm,
    // since Recorder ignores its arguments.
    for (const Case& c : cases) {
        log.clear();
        c.run(a, &area);
        EXPECT_EQ(log, c.expected);
    }
}

TEST(EnvironsTest, AnEnvironmentCannotJoinAChainTwice)
{
    CEnvirons first;
    auto* second = new CEnvirons;
    first.Append(second);
    for (CEnvirons* again : { static_cast<CEnvirons*>(&first), second }) {
        try {
            first.Append(again);
            ADD_FAILURE() << "no failure";
        } catch (const CException& e) {
            EXPECT_EQ(e.error, -50);
        }
    }
    // The refused calls left second at the end of the chain; linked to itself, it would have made
    // any walk along Next endless.
    EXPECT_EQ(second->Next(), nullptr);
}

TEST(EnvironsTest, CopiesKeepTheChainButNotTheColours)
{
    RGBColor red { 65535, 0, 0 };
    CEnvirons head;
    head.Append(new CColourEnviron(nullptr, &red));
    head.Append(new CEnvironment);

    // The head's copy brings its chain along, but the colour member is copied as a plain
    // CEnvironment without a chain. Three members thus become two: the head and one CEnvironment.
    std::unique_ptr<CEnvirons> copy(head.Copy());
    CEnvirons* second = copy->Next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(typeid(*second), typeid(CEnvironment));
    EXPECT_EQ(second->Next(), nullptr) << "a CEnvironment's copy has no chain";

    CColourEnviron colours(nullptr, &red);
    std::unique_ptr<CEnvirons> plain(colours.Copy());
    EXPECT_EQ(typeid(*plain), typeid(CEnvironment));
}

TEST(EnvironsTest, ColourEnvironAppliesItsColoursAndPutsThePortsBack)
{
    World world;
    SetGWorld(world.world, nullptr);
    RGBColor green { 0, 65535, 0 }, grey { 30000, 30000, 30000 }, red { 65535, 0, 0 };
    RGBForeColor(&green);
    RGBBackColor(&grey);
    PenSize(4, 4);

    CEnvironment pen;
    pen.Append(new CColourEnviron(nullptr, &red));
    pen.Setup();
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // With no foreground given, the result is black and not the port's green; the background is
    // the red that was passed.
    EXPECT_TRUE(fore == (RGBColor { 0, 0, 0 }));
    EXPECT_TRUE(back == red);
    PenState state;
    GetPenState(&state);
    EXPECT_EQ(state.pnSize.h, 1);

    pen.Teardown();
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_TRUE(fore == green);
    EXPECT_TRUE(back == grey);
}

TEST(EnvironsTest, AChainStreamsOutAndBackByClassName)
{
    _TCLForceReferenceCEnvirons();
    _TCLForceReferenceCEnvironment();
    _TCLForceReferenceCColourEnviron();

    CEnvirons head;
    head.Append(new CColourEnviron);
    head.Append(new CEnvironment);
    CHandleStream* out = NewOutputHandleStream(nullptr);
    PutObject(*out, &head);
    // The bytes are copied into a handle of their own before the output stream is disposed of.
    // Both handles are dereferenced only after NewHandle, which may move memory.
    Handle bytes = out->GetStreamHandle();
    Handle copy = NewHandle(GetHandleSize(bytes));
    std::memcpy(*copy, *bytes, size_t(GetHandleSize(bytes)));
    out->DisposeAll();

    CHandleStream* in = NewInputHandleStream(copy);
    CEnvirons* read = nullptr;
    GetObject(*in, read);
    std::unique_ptr<CEnvirons> owner(read);
    in->DisposeAll();

    std::vector<std::string> classes;
    // The type names are compared in chain order, which checks the classes, their sequence and the
    // length of the chain at once.
    for (CEnvirons* e = read; e; e = e->Next())
        classes.push_back(typeid(*e).name());
    EXPECT_EQ(classes,
        (std::vector<std::string> {
            typeid(CEnvirons).name(), typeid(CColourEnviron).name(), typeid(CEnvironment).name() }));
}

} // namespace
