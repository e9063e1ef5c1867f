/*
 * Drives a pop-up edit field through a whole edit: it is placed, given its starting text and made
 * the gopher, then ended by a key or by a click elsewhere. Keys go through the fixture's ordinary
 * pump, while the click test uses a pump that first shows each event to the application's
 * switchboard hooks. A dependent of the field notes the text sent as an edit ends and can refuse
 * the end once. The last test turns to the plain edit text and its stream.
 */
#include "TableFixture.h"
#include "app/CDoranthSwitchboard.h"
#include "controls/CBetterEditText.h"
#include "controls/CPopupEditText.h"

#include <gtest/gtest.h>

namespace {

constexpr long kEditEnded = 'PETc';
constexpr UInt16 kReturnKey = 0x24;
constexpr UInt16 kEnterKey = 0x4C;
constexpr UInt16 kEscapeKey = 0x35;

// The application whose switchboard shows events to the event hooks.
class HookedApplication : public CApplication {
public:
    HookedApplication()
        : CApplication(0, 1000, 500, 200)
    {
    }
    CSwitchboard* GetSwitchboard() const override { return &switchboard; }
    mutable CDoranthSwitchboard switchboard;
};

// Notes the texts of ended edits; can keep the field editing once.
class EditWatcher : public CCollaborator {
public:
    // The reason is tested first because info is read as a C string only for kEditEnded. The
    // provider is cast without a check, so this watcher may depend on CPopupEditText objects only.
    // Clearing keepEditing before DontResign makes the refusal good for a single end.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason != kEditEnded)
            return;
        texts.emplace_back(static_cast<const char*>(info));
        if (keepEditing) {
            keepEditing = false;
            static_cast<CPopupEditText*>(provider)->DontResign();
        }
    }
    std::vector<std::string> texts;
    bool keepEditing = false;
};

// Notes the clicks it gets.
class ClickPane : public CPane {
public:
    using CPane::CPane;
    void DoClick(Point, short, long) override { ++clicks; }
    int clicks = 0;
};

class EditFieldTest : public tabletest::TableFixture {
protected:
    std::unique_ptr<CApplication> MakeApplication() override { return std::make_unique<HookedApplication>(); }

    void SetUp() override
    {
        TableFixture::SetUp();
        field = new CPopupEditText(window, window, 100, 16, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, 100, false);
        // The watcher is a fixture member, so it is still alive when TearDown runs with the field
        // attached to it.
        field->AddDependent(&watcher);
    }
    void TearDown() override
    {
        // The gopher is a global and can still be this test's field or window, so it is dropped
        // before the base fixture is taken down.
        gGopher = nullptr;
        TableFixture::TearDown();
    }

    void StartEditing(const char* text)
    {
        LongRect place { 30, 20, 46, 140 };
        field->Position(&place, false);
        field->SetInitString(CBetterString(text));
        ASSERT_TRUE(field->BecomeGopher(true));
    }
    // Runs the queued events as the application does: the hooks see each one before it is dispatched.
    void PumpThroughHooks()
    {
        // The cast holds because MakeApplication supplies a HookedApplication, whose switchboard
        // is a CDoranthSwitchboard.
        auto* hooked = static_cast<CDoranthSwitchboard*>(application->GetSwitchboard());
        EventRecord event;
        while (GetNextEvent(everyEvent, &event)) {
            // A false result from the hooks swallows the event. The hooks belong to the
            // application's switchboard, but the dispatch goes through the fixture's own.
            if (hooked->ExecuteEventHooks(&event))
                switchboard.DispatchEvent(&event);
        }
    }
    std::string FieldText()
    {
        // A Pascal string: byte 0 holds the length and the characters start at byte 1.
        Str255 text;
        field->GetTextString(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    CPopupEditText* field = nullptr;
    EditWatcher watcher;
};

TEST_F(EditFieldTest, FieldWaitsHiddenAndShowsWhileEditing)
{
    EXPECT_FALSE(field->IsVisible());
    StartEditing("abc");
    EXPECT_TRUE(field->IsVisible());
    EXPECT_NE(field->GetBorder(), nullptr);
    short w, h;
    field->GetLengths(&w, &h);
    // The size comes from the rectangle given to Position, 140 - 20 by 46 - 30, and replaces the
    // width of 100 set at construction.
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 16);
    // All of the starting text is selected: typing replaces it.
    toolbox::PostText("xy");
    Pump();
    EXPECT_EQ(FieldText(), "xy");
}

TEST_F(EditFieldTest, ReturnAndEnterCommitTheEditedText)
{
    for (UInt16 key : { kReturnKey, kEnterKey }) {
        // Both passes use the same field, so the second also shows that an ended edit can be
        // started again. Without the clear it would find two texts.
        watcher.texts.clear();
        StartEditing("abc");
        toolbox::PostText("abd");
        Pump();
        Key(key);
        EXPECT_EQ(watcher.texts, std::vector<std::string> { "abd" }) << key;
        EXPECT_EQ(gGopher, window);
        EXPECT_FALSE(field->IsVisible());
        EXPECT_EQ(field->GetBorder(), nullptr);
    }
}

TEST_F(EditFieldTest, EscapeRevertsToTheStartingText)
{
    StartEditing("abc");
    toolbox::PostText("abd");
    Pump();
    Key(kEscapeKey);
    // Escape broadcasts the same reason as a commit, with the starting text as its data.
    EXPECT_EQ(watcher.texts, std::vector<std::string> { "abc" });
    EXPECT_EQ(FieldText(), "abc");
    EXPECT_EQ(gGopher, window);
}

TEST_F(EditFieldTest, DependantCanKeepTheFieldEditing)
{
    StartEditing("abc");
    watcher.keepEditing = true;
    Key(kReturnKey);
    EXPECT_EQ(watcher.texts, std::vector<std::string> { "abc" });
    EXPECT_EQ(gGopher, field) << "the edit goes on";
    Key(kReturnKey);
    EXPECT_EQ(gGopher, window);
    EXPECT_EQ(watcher.texts.size(), 2u);
}

TEST_F(EditFieldTest, ClickOutsideEndsTheEditAndStillReachesItsView)
{
    auto* other = new ClickPane(window, window, 50, 50, 200, 100);
    other->SetWantsClicks(true);
    StartEditing("abc");
    toolbox::PostClick(Global(60, 38));
    PumpThroughHooks();
    EXPECT_EQ(gGopher, field) << "a click inside goes on editing";
    EXPECT_TRUE(watcher.texts.empty());

    // This point lies in the other pane, which spans 200-250 across and 100-150 down. The hook
    // ends the edit but lets the event through, so one click gives both a noted text and a counted
    // click.
    toolbox::PostClick(Global(220, 120));
    PumpThroughHooks();
    EXPECT_EQ(watcher.texts, std::vector<std::string> { "abc" });
    EXPECT_NE(gGopher, field);
    EXPECT_EQ(other->clicks, 1);

    // Not editing, the field leaves clicks alone.
    toolbox::PostClick(Global(220, 120));
    PumpThroughHooks();
    EXPECT_EQ(watcher.texts.size(), 1u);
    EXPECT_EQ(other->clicks, 2);
}

TEST_F(EditFieldTest, PlainEditTextIsEditableAndStreamsBack)
{
    _TCLForceReferenceCBetterEditText();
    auto* text = new CBetterEditText(window, window, 120, 40, 10, 100, sizFIXEDSTICKY, sizFIXEDSTICKY, 120, false);
    Boolean editable = false, selectable = false, styleable = false;
    text->GetSpecification(&editable, &selectable, &styleable);
    EXPECT_TRUE(editable);
    text->SetTextPtr("hello", 5);
    std::string bytes = tabletest::StreamBytes(text);
    auto* read = tabletest::ReadBack<CBetterEditText>(bytes, window, window);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLength(), 5);
    // Comparing the bytes of a second writing also covers streamed state that no getter here
    // checks.
    EXPECT_EQ(tabletest::StreamBytes(read), bytes);
}

} // namespace
