// The settings sets pane on a window, driven by posted clicks and keys: choosing a set loads it into its owner,
// New names the set after the rows and stores what the owner fills in, typing renames the set at once, Clear
// deletes it, and Save follows the owner's changes.

#include "controls/CSettingSaverUI.h"

#include "../../app/tests/AppTestResources.h"

#include "controls/CButton.h"
#include "controls/CMyStringListBox.h"
#include "controls/CValidatedText.h"
#include "controls/tests/TableFixture.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/CBartender.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum : OSType { kModule = 'SUIt' };

// Menu bar 1 with a single menu, 3, for the test that creates a CBartender. The number after # is
// the command of the item, and Clear is item 1.
const char* const kMenus = R"(
resource 'MBAR' (1) { 3 };
resource 'MENU' (3) { 3, textMenuProc, allEnabled, enabled, "Edit", { "Clear#21", noIcon, noKey, noMark, plain } };
)";

std::string Text(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The module that owns the pane: it gives its settings when a set is saved and takes a loaded set's.
class SetOwner : public CBureaucrat {
public:
    explicit SetOwner(CBureaucrat* supervisor)
        : CBureaucrat(supervisor)
    {
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        auto data = static_cast<Handle>(info);
        if (reason == CSettingSaverUI::kSetSaving || reason == CSettingSaverUI::kSetLoaded) {
            // Noted before the failure is raised, so that a test can ask afterwards whether the
            // handle was disposed of. The failure leaves at once: nothing is filled in, counted or
            // recorded.
            handed = data;
            if (failing)
                Failure(paramErr, 0);
        }
        if (reason == CSettingSaverUI::kSetSaving) {
            // The pane passes a handle to be filled in place. Resizing may move its block, so the
            // handle is dereferenced again only after that.
            SetHandleSize(data, Size(settings.size()));
            std::memcpy(*data, settings.data(), settings.size());
            ++saves;
        } else if (reason == CSettingSaverUI::kSetLoaded) {
            // The bytes are copied because the handle remains the pane's.
            loaded.emplace_back(*data, size_t(GetHandleSize(data)));
        } else {
            CBureaucrat::ProviderChanged(provider, reason, info);
        }
    }
    std::string settings = "first";
    std::vector<std::string> loaded;
    int saves = 0;
    // Fails to give or take a set, after it was handed the set's handle.
    bool failing = false;
    Handle handed = nullptr;
};

class SettingSaverUITest : public tabletest::TableFixture {
protected:
    static void SetUpTestSuite()
    {
        resources = OpenAppTestResources("setting-saver-ui", FrameworkResourceSource("SettingSaver.r") + kMenus);
    }
    static void TearDownTestSuite() { CloseResFile(resources); }
    void SetUp() override
    {
        // Makes the suite's resource file the current one before the window and the pane are
        // built.
        UseResFile(resources);
        savedSignature = gSignature;
        gSignature = 'KDVA';
        // Preferences are cleared while the test's signature is in force, here and again in
        // TearDown before the saved one is put back. Each test thus starts without any sets.
        ClearPreferences();
        tabletest::TableFixture::SetUp();
        // The window is the owner's supervisor, so the owner can be made only after the base
        // fixture has run, and has to go before it is torn down.
        owner = std::make_unique<SetOwner>(window);
    }
    void TearDown() override
    {
        delete pane; // before its owner, which the window outlives
        owner.reset();
        tabletest::TableFixture::TearDown();
        ClearPreferences();
        gSignature = savedSignature;
    }

    CSettingSaverUI* MakePane()
    {
        // The window encloses the pane and the owner supervises it. That is the owner's only link
        // to the pane; no AddDependent is needed for it to be handed the sets.
        pane = new CSettingSaverUI(window, owner.get(), kModule, 200, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
        Redraw();
        return pane;
    }
    // Middle of a row of the list, in window coordinates.
    Point Row(short row) const
    {
        LongRect cell;
        // A cell is a Point of row and column, in that order. The rectangle comes in the list's
        // frame coordinates and has to be converted before it can be clicked.
        pane->GetList()->GetCellRect(Point { row, 0 }, &cell);
        Rect r;
        pane->GetList()->FrameToWindR(&cell, &r);
        return Point { short((r.top + r.bottom) / 2), short((r.left + r.right) / 2) };
    }
    void ClickRow(short row)
    {
        Point p = Row(row);
        // Click takes h first, the reverse of the order in a Point.
        Click(p.h, p.v);
    }
    void ClickButton(CButton* button) { ClickView(button); }
    using Entries = std::vector<std::pair<std::string, short>>;
    void ClickView(CPane* view)
    {
        LongRect frame;
        view->GetFrame(&frame);
        Rect r;
        view->FrameToWindR(&frame, &r);
        Click(short((r.left + r.right) / 2), short((r.top + r.bottom) / 2));
    }
    void Type(const char* text)
    {
        // Posting only queues the keys; Pump lets the window handle them, so the effect can be
        // checked when Type returns.
        ASSERT_TRUE(toolbox::PostText(text));
        Pump();
    }
    // The directory as written, read by a settings saver of its own: the names and ids.
    static Entries Stored()
    {
        // A fresh saver sees only what has been written. A name that the pane's own saver holds
        // without having committed it does not show up here.
        CSettingSaver saver(kModule);
        Entries entries;
        for (long n = 0; n < saver.CountEntries(); ++n)
            entries.emplace_back(Text(saver[n].name), saver[n].id);
        return entries;
    }
    static std::string StoredSet(short id)
    {
        Handle h = GetPrefResource(kModule, id, kUserPrefLevel);
        // Keeps a missing record apart from one that is stored but empty.
        if (!h)
            return "(none)";
        std::string bytes(*h, size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return bytes;
    }
    std::string Field() const
    {
        Str255 text;
        pane->GetNameField()->GetTextString(text);
        return Text(text);
    }
    void ExpectNothingChosen()
    {
        // The state before any set is chosen, and again after the chosen one is deleted: no row,
        // an empty name that cannot be edited, and nothing to save.
        EXPECT_FALSE(pane->GetList()->HasSelectedCells());
        EXPECT_EQ(Field(), "");
        EXPECT_FALSE(pane->GetNameField()->IsViewEnabled());
        EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());
    }
    // Three sets made with New, holding "one", "two" and "three".
    void MakeThreeSets()
    {
        // New asks the owner for its settings during the click, so they are changed before each
        // one. The sets get the ids 129 to 131 in rows 0 to 2, and the last one stays chosen.
        for (const char* settings : { "one", "two", "three" }) {
            owner->settings = settings;
            ClickButton(pane->GetNewButton());
        }
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    OSType savedSignature = 0;
    std::unique_ptr<SetOwner> owner;
    CSettingSaverUI* pane = nullptr;
};

TEST_F(SettingSaverUITest, NewNamesTheSetAfterTheRowsAndStoresTheOwnersSettings)
{
    MakePane();
    ExpectNothingChosen();
    MakeThreeSets();
    EXPECT_EQ(owner->saves, 3);
    EXPECT_EQ(Stored(), (Entries { { "untitled 1", 129 }, { "untitled 2", 130 }, { "untitled 3", 131 } }));
    EXPECT_EQ(StoredSet(131), "three");
    EXPECT_EQ(Field(), "untitled 3");
    EXPECT_EQ(gGopher, pane->GetNameField()) << "the new set's name is ready to be typed over";
    EXPECT_TRUE(owner->loaded.empty()) << "a new set is not loaded back";
}

TEST_F(SettingSaverUITest, NewIsNumberedAfterTheRowsEvenWhenThatNameExists)
{
    {
        // The block ends before the pane is made, so the destructor has written these names by the
        // time the pane reads the directory.
        CSettingSaver saver(kModule);
        // The first byte of each string is its length in octal: \012 is 10, the length of
        // "untitled 4".
        for (const char* name : { "\012untitled 4", "\005Dense", "\006Sparse" })
            saver.AddNameOfPos(reinterpret_cast<ConstStr255Param>(name));
    }
    MakePane();
    ASSERT_EQ(pane->GetList()->GetArray()->GetNumItems(), 3);
    ClickButton(pane->GetNewButton());
    // Three rows make the new number 4 although the name is taken. Two sets may share a name, as
    // the id tells them apart.
    EXPECT_EQ(
        Stored(), (Entries { { "untitled 4", 129 }, { "Dense", 130 }, { "Sparse", 131 }, { "untitled 4", 132 } }));
    EXPECT_EQ(StoredSet(132), "first");
}

TEST_F(SettingSaverUITest, ChoosingARowLoadsItsSetAndSaveFollowsTheOwnersChanges)
{
    MakePane();
    MakeThreeSets();
    ClickRow(1);
    EXPECT_EQ(owner->loaded, std::vector<std::string> { "two" });
    EXPECT_EQ(Field(), "untitled 2");
    EXPECT_TRUE(pane->GetNameField()->IsViewEnabled());
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled()) << "nothing changed since the set was loaded";

    // Stands for the owner reporting a change; it is this call that enables Save, not the new
    // settings below.
    pane->SavePossibleNotify();
    ASSERT_TRUE(pane->GetSaveButton()->IsViewEnabled());
    owner->settings = "two, changed";
    ClickButton(pane->GetSaveButton());
    EXPECT_EQ(StoredSet(130), "two, changed");
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());

    // With this set, loading a set leaves Save enabled, where the same click on a row disabled it
    // above.
    pane->SetSaveAlwaysPossible(true);
    ClickRow(0);
    EXPECT_EQ(owner->loaded.back(), "one");
    EXPECT_TRUE(pane->GetSaveButton()->IsViewEnabled());
}

// An owner that fails to fill or to apply a set: the failure reaches the caller, the set's handle is disposed of, a
// failed save keeps the stored set and Save enabled, and a failed load leaves Save as any load does.
TEST_F(SettingSaverUITest, AnOwnerThatFailsLeavesNoHandleAndTheControlsInStep)
{
    MakePane();
    MakeThreeSets();
    ClickRow(1);
    pane->SavePossibleNotify();
    owner->failing = true;

    owner->settings = "two, changed";
    // Sent straight to the pane, so that the exception comes out of this very call.
    EXPECT_THROW(pane->DoCommand(CSettingSaverUI::kSaveCommand), CException);
    // Only the value of the handle is looked up here; the memory behind it is not read.
    EXPECT_FALSE(toolbox::IsValidHandle(owner->handed)) << "the handle given to fill";
    EXPECT_EQ(StoredSet(130), "two");
    EXPECT_TRUE(pane->GetSaveButton()->IsViewEnabled()) << "the changes are still unsaved";

    EXPECT_THROW(pane->Load(1), CException);
    EXPECT_FALSE(toolbox::IsValidHandle(owner->handed)) << "the set's record";
    // Save was still enabled after the failed save, so it is the load that turned it off, although
    // the owner never took the set.
    EXPECT_FALSE(pane->GetSaveButton()->IsViewEnabled());
    EXPECT_TRUE(pane->GetNameField()->IsViewEnabled());
}

TEST_F(SettingSaverUITest, ANewSetWhoseSettingsCannotBeStoredLeavesTheSetsAsTheyWere)
{
    MakePane();
    MakeThreeSets();
    // Taken before the failure, to show that neither a name nor an id is left behind in the
    // directory.
    const Entries before = Stored();
    owner->failing = true;
    EXPECT_THROW(pane->DoCommand(CSettingSaverUI::kNewCommand), CException);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(pane->GetSaver()->CountEntries(), 3);
    EXPECT_EQ(pane->GetList()->GetArray()->GetNumItems(), 3);

    owner->failing = false;
    owner->settings = "four";
    ClickButton(pane->GetNewButton());
    // The number is 4 and the id 132, just as if the failed attempt had not happened.
    EXPECT_EQ(Stored().back(), (std::pair<std::string, short> { "untitled 4", 132 }));
    EXPECT_EQ(StoredSet(132), "four");
}

TEST_F(SettingSaverUITest, TypingRenamesTheChosenSetAtOnceAndClearDeletesIt)
{
    MakePane();
    MakeThreeSets();
    ClickRow(1);
    ClickView(pane->GetNameField());
    // With everything selected the typed text replaces "untitled 2" instead of being added to it.
    pane->GetNameField()->SelectAll(true);
    Type("Dense_#2, ok");
    EXPECT_EQ(Stored()[1], (std::pair<std::string, short> { "Dense_#2, ok", 130 })) << "written without OK";

    ClickRow(1);
    // The keys went to the name field, so the list is made the gopher again before it gets the
    // command.
    ASSERT_TRUE(pane->GetList()->BecomeGopher(true));
    pane->GetList()->DoCommand(CSettingSaverUI::kClearCommand);
    EXPECT_EQ(Stored(), (Entries { { "untitled 1", 129 }, { "untitled 3", 131 } }));
    EXPECT_EQ(StoredSet(130), "two") << "the deleted set's record stays";
    ExpectNothingChosen();

    owner->settings = "new";
    ClickButton(pane->GetNewButton());
    // Two rows are left, so the number is 3 and the name repeats that of the last set. The id is
    // the gap at 130, and the new set therefore replaces the record the deleted one left there.
    EXPECT_EQ(Stored().back(), (std::pair<std::string, short> { "untitled 3", 130 })) << "the freed id";
    EXPECT_EQ(StoredSet(130), "new");
}

TEST_F(SettingSaverUITest, TheListEnablesTheEditMenuAndClearOnlyWithARowSelected)
{
    MakePane();
    MakeThreeSets();
    toolbox::ResetMenus();
    gBartender = new CBartender(1);
    // Runs on every way out of the test, a failed ASSERT included, so that TearDown and later
    // tests find no bartender.
    ScopeGuard dropBartender([] {
        delete gBartender;
        gBartender = nullptr;
        toolbox::ResetMenus();
    });
    MenuHandle edit = gBartender->FindMacMenu(3);
    ASSERT_NE(edit, nullptr);
    CMyStringListBox* list = pane->GetList();
    for (bool selected : { true, false }) {
        SCOPED_TRACE(selected);
        if (selected)
            list->SelectCell(Point { 1, 0 }, false, true);
        else
            list->DeselectAll(true);
        ASSERT_TRUE(list->BecomeGopher(true));
        gBartender->UpdateAllMenus();
        // Item 0 stands for the menu as a whole. It is enabled in both passes, and only Clear
        // depends on the selection.
        EXPECT_TRUE(IsMenuItemEnabled(edit, 0));
        EXPECT_EQ(IsMenuItemEnabled(edit, 1), selected) << "Clear";
    }
    ASSERT_TRUE(pane->GetNameField()->BecomeGopher(true));
    // UpdateAllMenus is not called again, so the menu is disabled by the change of gopher itself.
    EXPECT_FALSE(IsMenuItemEnabled(edit, 0)) << "the list let go of the Edit menu";
}

} // namespace
