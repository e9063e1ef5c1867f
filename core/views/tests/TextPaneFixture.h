/*
 * Builds a small running application for each test and takes it down afterwards. The menu and
 * resource source is compiled once for the suite; SetUp then resets the toolbox, starts the
 * application, and adds the director, its window, the scroll pane and the text, in that order
 * because each needs the one before. Tests post input and let Pump drain the queue, or call the
 * gopher directly, then read the results back as strings and offset pairs. Clipboard, gopher,
 * clock and event queue are global state, so setup and teardown both put them in a known
 * condition.
 */
#pragma once

// What the text pane tests share: a started application with an Edit, Font, Size and Style menu, a clipboard, and
// a document window whose scroll pane holds an edit text that is the gopher. Keys and clicks are posted to the
// event queue and run through the application's own event handling.

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CEditText.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace text_pane_test {

// US layout virtual key codes.
enum : UInt16 {
    kDeleteKey = 0x33,
    kForwardDeleteKey = 0x75,
    kHomeKey = 0x73,
    kEndKey = 0x77,
    kLeftArrowKey = 0x7B,
    kRightArrowKey = 0x7C,
    kZKey = 6
};

// The number after # is the item's command. Item order matters for Font and Size: the menu test
// builds their commands from menu and item number, so Monaco has to stay item 2 of its menu and
// "12" item 2 of Size.
inline const char* const kMenus = R"(
resource 'MBAR' (1) { 1, 3, 10, 11, 12 };
resource 'MENU' (1) { 1, textMenuProc, allEnabled, enabled, "Quorvex", { "About", noIcon, noKey, noMark, plain } };
resource 'MENU' (3) { 3, textMenuProc, allEnabled, enabled, "Edit", {
    "Undo#16", noIcon, "Z", noMark, plain;
    "Cut#18", noIcon, "X", noMark, plain;
    "Copy#19", noIcon, "C", noMark, plain;
    "Paste#20", noIcon, "V", noMark, plain;
    "Clear#21", noIcon, noKey, noMark, plain;
    "Select All#23", noIcon, "A", noMark, plain } };
// Font and size items send the item itself (a negative command).
resource 'MENU' (10) { 10, textMenuProc, allEnabled, enabled, "Font", {
    "Geneva#-1", noIcon, noKey, noMark, plain;
    "Monaco#-1", noIcon, noKey, noMark, plain } };
resource 'MENU' (11) { 11, textMenuProc, allEnabled, enabled, "Size", {
    "9#-1", noIcon, noKey, noMark, plain;
    "12#-1", noIcon, noKey, noMark, plain;
    "18#-1", noIcon, noKey, noMark, plain } };
resource 'MENU' (12) { 12, textMenuProc, allEnabled, enabled, "Style", {
    "Plain#30", noIcon, noKey, noMark, plain;
    "Bold#31", noIcon, noKey, noMark, plain;
    "Italic#32", noIcon, noKey, noMark, plain;
    "Left#40", noIcon, noKey, noMark, plain;
    "Default#41", noIcon, noKey, noMark, plain;
    "Centre#42", noIcon, noKey, noMark, plain } };
)";

// The name is taken relative to the resources folder. A file that cannot be opened gives an empty
// string here, not an error.
inline std::string ReadResourceSource(const std::string& name)
{
    std::ifstream in(quorvex_test::TestDataPath("../../resources/" + name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the whole block by its size, so zero bytes survive. A null handle gives an empty string,
// and the handle stays with the caller.
inline std::string BytesOf(Handle h)
{
    return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string();
}

// The caller owns the new handle. Empty input gives a handle of size 0 and skips the copy.
inline Handle HandleOf(const std::string& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

class TextDirector : public CDirector {
public:
    explicit TextDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
        // The rectangle runs top, left, bottom, right, so the content is 400 wide and 300 high.
        // The title is a Pascal string whose first byte, 4, is its length.
        itsWindow = new CWindow(
            kDocumentWindowClass, Rect { 60, 40, 360, 440 }, reinterpret_cast<ConstStr255Param>("\x04Text"), this);
        itsWindow->Select();
    }
};

class TextPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string source = kMenus + ReadResourceSource("Alerts.r") + ReadResourceSource("Application.r")
            + ReadResourceSource("Clipboard.r");
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("text-pane"), "text", source);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs
        // and has to cope with a null app.
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        toolbox::ResetMenus();
        toolbox::ResetAppleEventManager();
        toolbox::ConnectAppleEvents();
        app = std::make_unique<CApplication>(0, 20'000, 8'000, 4'000);
        app->MakeHelpers();
        director = new TextDirector(app.get());
        window = director->GetWindow();
        // Whatever starting up has queued is handled before the panes exist, so that tests meet
        // only their own events.
        Pump();
        scroll = new CScrollPane(window, window, 300, 200, 10, 10, sizELASTIC, sizELASTIC, false, true, false);
        text = MakeTextOfClass();
        // The beep count runs on from test to test, so tests compare against this starting value.
        beepsBefore = toolbox::BeepCount();
        PutClipboard("");
    }
    void TearDown() override
    {
        // Cleared first so that the global does not carry a pane of this test beyond the
        // application's end.
        gGopher = nullptr;
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // An edit text filling the scroll pane's interior, installed and made the gopher.
    template <class Text = CEditText> Text* MakeTextOfClass(Boolean editable = true)
    {
        LongRect interior;
        scroll->GetInterior(&interior);
        auto* pane = new Text(scroll, director, short(interior.right - interior.left),
            short(interior.bottom - interior.top), 0, 0, sizELASTIC, sizELASTIC, 0, false, editable);
        scroll->InstallPanorama(pane);
        pane->BecomeGopher(true);
        return pane;
    }

    // Runs the queued events through the application, as its event loop does; a failure is kept, as the loop
    // would report it.
    void Pump()
    {
        // EventAvail only looks at the queue; Process1Event takes the event out. The limit of 1000
        // passes ends the loop even if handling events keeps producing new ones.
        EventRecord event;
        for (int pass = 0; pass < 1000 && EventAvail(everyEvent, &event); ++pass) {
            try {
                app->Process1Event();
            } catch (const CException& failure) {
                failures.push_back(failure);
            }
        }
    }
    void Type(const std::string& typed)
    {
        // A failed assertion returns from Type only, not from the calling test.
        ASSERT_TRUE(toolbox::PostText(typed));
        Pump();
    }
    void Press(UInt16 keyCode, UInt16 modifiers = 0, int times = 1)
    {
        // All presses are queued before the first is handled, so a repeated key runs through a
        // single Pump.
        for (int i = 0; i < times; ++i)
            toolbox::PostKey(keyCode, modifiers);
        Pump();
    }
    // Goes straight to the gopher without menu or queue, so there must be a gopher.
    void Command(long command) { gGopher->DoCommand(command); }
    void Undo() { Command(CApplication::kUndoCommand); }

    void SetText(const std::string& bytes) { text->SetTextPtr(bytes.data(), long(bytes.size())); }
    std::string Text() const { return BytesOf(text->GetTextHandle()); }
    std::pair<long, long> Selection() const
    {
        long start, end;
        text->GetSelection(&start, &end);
        return { start, end };
    }
    // As a user's selection: the typing run ends.
    void Select(long start, long end)
    {
        text->SetSelection(start, end, true);
        text->SelectionChanged();
    }

    static void PutClipboard(const std::string& bytes)
    {
        // Emptying comes first, so an empty string leaves no TEXT on the clipboard at all rather
        // than TEXT of length 0.
        gClipboard->EmptyScrap();
        if (bytes.empty())
            return;
        Handle h = HandleOf(bytes);
        gClipboard->PutData(FOUR_CHAR_CODE("TEXT"), h);
        DisposeHandle(h);
    }
    static std::string Clipboard()
    {
        // Starts as null so that a clipboard without TEXT reads as an empty string.
        Handle h = nullptr;
        gClipboard->GetData(FOUR_CHAR_CODE("TEXT"), &h);
        std::string bytes = BytesOf(h);
        if (h)
            DisposeHandle(h);
        return bytes;
    }

    // A global point at (h, v) of the pane's frame.
    Point Global(CPane* pane, long h, long v) const
    {
        // LongPt holds v before h, the reverse of the parameters.
        LongPt framePoint = { SInt32(v), SInt32(h) };
        Point inWindow;
        pane->FrameToWind(&framePoint, &inWindow);
        Rect content;
        window->GetBounds(&content);
        // Window coordinates count from the content's top left corner. With that corner at top 60,
        // left 40, a window point of v 12, h 15 becomes v 72, h 55.
        return Point { short(content.top + inWindow.v), short(content.left + inWindow.h) };
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> app;
    TextDirector* director = nullptr;
    CWindow* window = nullptr;
    CScrollPane* scroll = nullptr;
    CEditText* text = nullptr;
    UInt32 beepsBefore = 0;
    std::vector<CException> failures;
};

} // namespace text_pane_test
