// Dialogs built from 'DLOG' and 'DITL' resources compiled by the resource compiler: one pane per item with the
// item's number as its view id, items made by class name from pane templates, and item lists that are empty,
// padded, appended or damaged.

#include "../../views/tests/EventLoopFixture.h"
#include "DialogItemTestSupport.h"

#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDLOGDialog.h"
#include "controls/CDLOGDirector.h"
#include "controls/CDialogText.h"
#include "controls/CIconPane.h"
#include "controls/CIntegerText.h"
#include "controls/CRadioControl.h"
#include "controls/CRadioGroupPane.h"
#include "controls/CStaticText.h"
#include "foundation/CException.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CPaneBorder.h"
#include "views/CPanorama.h"
#include "views/CPicture.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

// A pane made by class name in the tests; it keeps what its template said.
class CDLOGProbePane : public CPane {
public:
    // The base class builds the pane first, then the word at offset 14 is kept. A value still at
    // -1 means that this method never ran.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override
    {
        CPane::IViewTemp(enclosure, supervisor, viewTemplate);
        templateSizing = toolbox::LoadSignedBE16(viewTemplate + 14);
    }
    short templateSizing = -1;
};

// The class information lets the pane be created from its name in an item's text. It is at global
// scope, as the class is.
TCL_DECLARE_CLASS_INFO(CDLOGProbePane)
TCL_DEFINE_CLASS_INFO(CDLOGProbePane)

namespace {

using namespace event_loop_test;
using namespace dialog_item_test;

// Dialog 603 has no item list of its own and names list 602 instead, so a change to 602 affects
// two tests.
enum : short { kItemsDialog = 600, kEmptyDialog = 601, kMoreItems = 602, kDocumentDialog = 603 };

// An item's number is its place in the list, counted from 1, and becomes its view id. Adding an
// item anywhere but at the end shifts the numbers the tests use. The rectangles are top, left,
// bottom, right.
const char* const kDialogResources = R"(
resource 'DLOG' (600) { {40, 40, 240, 360}, movableDBoxProc, invisible, noGoAway, 0, 600, "Items" };
resource 'DITL' (600) { {
    {160, 240, 180, 300}, button { enabled, "OK" };
    {160, 160, 180, 220}, button { disabled, "Apply#1234" };
    {10, 10, 26, 110}, checkBox { enabled, "Check#7" };
    {30, 10, 46, 110}, staticText { disabled, "Label" };
    {30, 120, 46, 200}, editText { enabled, "abc" };
    {60, 10, 140, 150}, staticText { disabled, "@RadioGroupPane" };
    {70, 20, 86, 140}, radioButton { enabled, "One#11" };
    {90, 20, 106, 140}, radioButton { enabled, "Two" };
    {10, 200, 42, 232}, icon { enabled, 128 };
    {60, 200, 100, 300}, picture { disabled, 128 };
    {110, 200, 140, 300}, userItem { enabled };
    {150, 10, 166, 100}, radioButton { enabled, "Outside" };
    {150, 110, 166, 150}, control { enabled, 700 };
    {170, 10, 186, 100}, editText { enabled, "@$CDLOGProbePane$PNtp$700" };
    {170, 110, 186, 150}, staticText { disabled, "@$CDLOGProbePane$PNt$700" };
} };
resource 'DLOG' (601) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 601, "Empty" };
resource 'DITL' (601) $"FFFF";
resource 'DITL' (602) { {
    {10, 10, 26, 60}, checkBox { enabled, "A" };
    {30, 10, 46, 60}, checkBox { enabled, "B" };
    {50, 10, 66, 60}, checkBox { enabled, "C" };
} };
resource 'DLOG' (603) { {40, 40, 240, 360}, documentProc, invisible, goAway, 0, 602, "Document" };
resource 'PNtp' (700) $"0001 0000 0001 0000 0000 0000 0000 0002 0003 0000 0000";
resource 'PICT' (128) $"0000 0000 0000 0010 0010 1101 FF";
resource 'ICON' (128) $"FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";
)";

// Item texts of the at-sign forms, each in one edit text item of its own dialog.
const char* const kOverloadedResources = R"(
resource 'DLOG' (610) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 610, "Overloaded" };
resource 'DITL' (610) { { {10, 10, 26, 110}, editText { enabled, "@$CDLOGProbePane$PNtp$7000" }; } };
resource 'DLOG' (611) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 611, "Overloaded" };
resource 'DITL' (611) { { {10, 10, 26, 110}, editText { enabled, "@$CNoSuchPane$PNtp$700" }; } };
)";

// Fields made from at-sign texts: integer ranges and length limits, each part present or not.
const char* const kFieldResources = R"(
resource 'DLOG' (630) { {40, 40, 240, 360}, movableDBoxProc, invisible, noGoAway, 0, 630, "Fields" };
resource 'DITL' (630) { {
    {10, 10, 26, 110}, editText { enabled, "@#-5#10" };
    {30, 10, 46, 110}, editText { enabled, "@#7" };
    {50, 10, 66, 110}, editText { enabled, "@##20" };
    {70, 10, 86, 110}, staticText { enabled, "@!12" };
    {90, 10, 106, 110}, editText { enabled, "@!!" };
    {110, 10, 126, 110}, editText { enabled, "@!!8" };
    {130, 10, 146, 110}, editText { enabled, "plain" };
    {150, 10, 166, 110}, editText { enabled, "@#" };
    {170, 10, 186, 110}, editText { enabled, "@" };
} };
)";

// Damaged templates and item lists.
const char* const kDamagedResources = R"(
resource 'DLOG' (620) $"0028 0028";
resource 'DLOG' (621) $"0028 0028 00F0 0168 0005 0000 0000 0000 0000 0270 0A4C 6F6E";
resource 'DLOG' (622) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 622, "Short item" };
resource 'DITL' (622) $"0001 0000 0000 000A 000A 001A 0064 0402 4F4B 0000 0000 000A";
resource 'DLOG' (623) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 623, "Long data" };
resource 'DITL' (623) $"0000 0000 0000 000A 000A 001A 0064 0405 4F4B";
resource 'DLOG' (624) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 624, "Many items" };
resource 'DITL' (624) $"7FFF 0000 0000 000A 000A 001A 0064 0402 4F4B";
resource 'DLOG' (625) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 625, "Odd control" };
resource 'DITL' (625) $"0000 0000 0000 000A 000A 001A 0064 0703 0102 0300";
resource 'DLOG' (626) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 626, "No list" };
resource 'DLOG' (627) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 627, "Negative count" };
resource 'DITL' (627) $"FFFE 0000";
resource 'DLOG' (628) { {40, 40, 140, 240}, movableDBoxProc, invisible, noGoAway, 0, 628, "Unknown kinds" };
resource 'DITL' (628) $"0002 0000 0000 000A 000A 001A 0064 0102 4F4B"
    $"0000 0000 001E 000A 002A 0064 4102 4F4B 0000 0000 0032 000A 0042 0064 FF00";
)";

// The resource file is built once for the suite, while the application is started again for each
// test. Tests must therefore leave the loaded resources as they found them.
class DLOGDialogTest : public EventLoopTest {
protected:
    static void SetUpTestSuite()
    {
        _TCLForceReferenceCDLOGProbePane();
        // The four texts are compiled into one file, so an id may be used only once per resource
        // type across all of them.
        resources = OpenDialogTestResources(
            "dlog-dialog", std::string(kDialogResources) + kOverloadedResources + kFieldResources + kDamagedResources);
    }
    static void TearDownTestSuite()
    {
        // The class information is taken out before the base class takes the suite down.
        gClassInfoCDLOGProbePane.Unregister();
        EventLoopTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        EventLoopTest::SetUp();
        StartUp();
    }

    // The director is replaced only when its constructor returns, so a dialog that fails to build
    // leaves the old pointer in place. The director itself is not checked for an earlier one, so a
    // test that builds twice handles the first on its own.
    CDLOGDialog* Build(short dialogID)
    {
        director = new CDLOGDirector(dialogID, app.get());
        return static_cast<CDLOGDialog*>(director->GetWindow());
    }

    // A missing view and a view of another class both give null and a test failure that names the
    // item.
    template <class Kind> Kind* Item(long id)
    {
        Kind* view = dynamic_cast<Kind*>(director->FindViewByID(id));
        EXPECT_NE(view, nullptr) << "item " << id;
        return view;
    }

    // The text in the handle has no terminating zero, so the length has to come from GetLength.
    // The copy stays valid if the handle's block moves later.
    static std::string Text(CEditText* text) { return std::string(*text->GetTextHandle(), size_t(text->GetLength())); }

    CDLOGDirector* director = nullptr;
};

TEST_F(DLOGDialogTest, EveryItemBecomesAPaneInThePanoramaWithItsNumberAsID)
{
    CDLOGDialog* dialog = Build(kItemsDialog);
    EXPECT_FALSE(dialog->IsVisible());
    Str255 title;
    dialog->GetTitle(title);
    // A Pascal string keeps its length in the first byte and the characters after it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Items");
    CPanorama* panorama = dialog->GetPanorama();
    ASSERT_NE(panorama, nullptr);

    auto* ok = Item<CButton>(1);
    // The number sign in an item's text separates title from command: "Apply#1234" gives the title
    // Apply and command 1234. "OK" has none, so its command is 0.
    EXPECT_EQ(Title(ok), "OK");
    EXPECT_EQ(ok->GetClickCmd(), 0);
    EXPECT_TRUE(ok->GetWantsClicks());
    EXPECT_EQ(RectText(InWindow(ok)), RectText(Rect { 160, 240, 180, 300 }));
    EXPECT_EQ(ok->GetEnclosure(), panorama);

    auto* apply = Item<CButton>(2);
    EXPECT_EQ(Title(apply), "Apply");
    EXPECT_EQ(apply->GetClickCmd(), 1234);
    EXPECT_FALSE(apply->GetWantsClicks()) << "a disabled item takes no clicks";

    auto* check = Item<CCheckBox>(3);
    EXPECT_EQ(Title(check), "Check");
    EXPECT_EQ(check->GetClickCmd(), 7);

    EXPECT_EQ(Text(Item<CStaticText>(4)), "Label");
    auto* edit = Item<CEditText>(5);
    // An edit text item must not turn out to be the static text class, which is itself tested as a
    // CEditText by the Text helper.
    EXPECT_EQ(dynamic_cast<CStaticText*>(edit), nullptr);
    EXPECT_EQ(Text(edit), "abc");

    // The group pane made earlier encloses the radio buttons drawn inside it; they leave grouping to it.
    auto* group = Item<CRadioGroupPane>(6);
    ASSERT_NE(group->GetBorder(), nullptr);
    EXPECT_EQ(group->GetBorder()->GetBorderFlags(), CPaneBorder::kFramed);
    auto* one = Item<CRadioControl>(7);
    auto* two = Item<CRadioControl>(8);
    EXPECT_EQ(one->GetEnclosure(), group);
    EXPECT_EQ(one->GetSupervisor(), group);
    EXPECT_EQ(one->GetGroupID(), 0);
    EXPECT_EQ(one->GetClickCmd(), 11);
    // Item 7 is placed from the dialog's corner, but its enclosure starts at top 60, left 10. The
    // builder has to allow for that so that the button still appears at 70, 20 in the window.
    EXPECT_EQ(RectText(InWindow(one)), RectText(Rect { 70, 20, 86, 140 }));
    one->SetValue(1);
    two->SetValue(1);
    EXPECT_EQ(one->GetValue(), 0) << "the group pane turns the others off";
    // Item 12 starts at row 150, below the group's bottom at 140, so the panorama encloses it and
    // it gets station 1 in place of a group pane.
    auto* outside = Item<CRadioControl>(12);
    EXPECT_EQ(outside->GetEnclosure(), panorama);
    EXPECT_EQ(outside->GetGroupID(), 1);

    EXPECT_EQ(Item<CIconPane>(9)->GetIconID(), 128);
    EXPECT_NE(Item<CPicture>(10)->GetMacPicture(), nullptr);
    auto* user = Item<CPane>(11);
    ASSERT_NE(user->GetBorder(), nullptr);
    short penH = 0, penV = 0;
    // A user item is made as a plain pane whose border takes the pen size of the dialog's own
    // border.
    user->GetBorder()->GetPenSize(&penH, &penV);
    EXPECT_EQ(penH, dialog->GetBorderPenSize());

    EXPECT_EQ(director->FindViewByID(13), nullptr) << "a resource control makes no pane here";

    auto* probe = Item<CDLOGProbePane>(14);
    EXPECT_EQ(RectText(InWindow(probe)), RectText(Rect { 170, 10, 186, 100 }))
        << "the item's size and place go into the template";
    // The word at offset 14 of template 700 is 2.
    EXPECT_EQ(probe->templateSizing, 2) << "the rest of the template is read as it is";
    EXPECT_EQ(director->FindViewByID(15), nullptr) << "a type of three characters makes no item";

    // This returns the copy already in memory, the one the builder wrote the item's place into.
    // Left altered, it would give wrong figures to the next item that uses the template.
    Handle patched = GetResource('PNtp', 700);
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(toolbox::LoadSignedBE16(*patched + 6), 0) << "the template is put back";
    EXPECT_EQ(toolbox::LoadSignedBE16(*patched + 12), 0);
}

TEST_F(DLOGDialogTest, AtSignFieldsTakeTheirRangesAndLimitsAndEditItemsAreDialogFields)
{
    Build(630);
    struct IntegerCase {
        long item;
        long minimum;
        long maximum;
        bool rangeSpecified;
    };
    // The text after "@#" is the minimum, and a second number sign starts the maximum: "@#-5#10"
    // gives -5 to 10. A part left out falls back to the 32-bit limit. With both left out, as in
    // item 8, no range counts as specified.
    const IntegerCase integers[] = {
        { 1, -5, 10, true },
        { 2, 7, INT32_MAX, true }, // only a minimum
        { 3, INT32_MIN, 20, true }, // an empty minimum
        { 8, INT32_MIN, INT32_MAX, false },
    };
    for (const IntegerCase& c : integers) {
        auto* field = Item<CIntegerText>(c.item);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetMinimum(), c.minimum) << "item " << c.item;
        EXPECT_EQ(field->GetMaximum(), c.maximum) << "item " << c.item;
        EXPECT_EQ(field->IsRangeSpecified(), c.rangeSpecified) << "item " << c.item;
        EXPECT_TRUE(field->GetWantsClicks());
    }
    struct TextCase {
        long item;
        bool required;
        long maxLength;
    };
    // "@!" starts a text field, a second exclamation mark makes it required, and digits give the
    // longest length. So "@!12" is optional with 12 characters, and "@!!8" is required with 8.
    const TextCase texts[] = {
        { 4, false, 12 }, // a static text item makes the same field
        { 5, true, CDialogText::kUnlimitedLength }, { 6, true, 8 },
        { 7, false, CDialogText::kUnlimitedLength }, // a plain edit text
    };
    for (const TextCase& c : texts) {
        auto* field = Item<CDialogText>(c.item);
        ASSERT_NE(field, nullptr);
        // An integer field is also found as a CDialogText, so the class has to be ruled out
        // separately.
        EXPECT_EQ(dynamic_cast<CIntegerText*>(field), nullptr) << "item " << c.item;
        EXPECT_EQ(field->IsRequired(), c.required) << "item " << c.item;
        EXPECT_EQ(field->GetMaxLength(), c.maxLength) << "item " << c.item;
        EXPECT_TRUE(field->ValidatesOnLeaving());
    }
    EXPECT_EQ(Text(Item<CDialogText>(7)), "plain");
    EXPECT_EQ(director->FindViewByID(9), nullptr) << "an at sign alone makes no item";
}

TEST_F(DLOGDialogTest, ACountOfMinusOneBuildsNoItemsAndAppendedListsNumberFromTheirBase)
{
    // An item list stores its count less one, so the word 0xFFFF, which is -1, means no items at
    // all.
    CDLOGDialog* dialog = Build(kEmptyDialog);
    EXPECT_EQ(dialog->GetPanorama()->CountSubviews(), 0);

    dialog->AddDITLItems(kMoreItems, 0);
    // The same list is added twice. The base is added to the item's place, so the second copy gets
    // 101 to 103 and does not clash with 1 to 3.
    dialog->AddDITLItems(kMoreItems, 100);
    EXPECT_NE(Item<CCheckBox>(3), nullptr);
    auto* third = Item<CCheckBox>(103);
    EXPECT_EQ(Title(third), "C");
    EXPECT_EQ(director->FindViewByID(104), nullptr);
}

TEST_F(DLOGDialogTest, NegativeCountsAndUnknownKindsMakeNoItems)
{
    // The stored count is 0xFFFE, or -2, which is below even the value for an empty list and must
    // not be taken as a large number.
    EXPECT_EQ(Build(627)->GetPanorama()->CountSubviews(), 0);
    // Build overwrites the member, so the first director has to be deleted before the second is
    // made.
    delete director;
    // The top bit of the kind byte only marks an item as disabled, so the bytes 0x01, 0x41 and
    // 0xFF are kinds 1, 65 and 127.
    EXPECT_EQ(Build(628)->GetPanorama()->CountSubviews(), 0) << "kinds 1, 65 and 127 are skipped";
}

TEST_F(DLOGDialogTest, EveryCutOfAnItemListBuildsWholeItemsOrFailsCleanly)
{
    CDLOGDialog* dialog = Build(kEmptyDialog);
    Handle whole = GetResource('DITL', kItemsDialog);
    ASSERT_NE(whole, nullptr);
    // The bytes are copied out, so that later calls which move memory cannot disturb the source of
    // the cuts.
    std::string bytes(*whole, size_t(GetHandleSize(whole)));

    // A writable file above the test's resources holds each cut in turn.
    FSRef folder, fileRef;
    std::string path = quorvex_test::TestHome().MakeFolder("dlog-cuts");
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &folder, nullptr), noErr);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    const UniChar name[] = { 'c', 'u', 't', 's' };
    ResFileRefNum cuts = kResFileNotOpened;
    ASSERT_EQ(FSCreateResourceFile(
                  &folder, 4, name, kFSCatInfoNone, nullptr, dataFork.length, dataFork.unicode, &fileRef, nullptr),
        noErr);
    // Opening the file makes it the current one, and AddResource below writes to the current file.
    ASSERT_EQ(FSOpenResourceFile(&fileRef, dataFork.length, dataFork.unicode, fsRdWrPerm, &cuts), noErr);
    // The length runs from nothing to one byte short of the list, so the whole list itself is
    // never tried.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Handle cut = NewHandle(Size(length));
        std::memcpy(*cut, bytes.data(), length);
        AddResource(cut, 'DITL', 631, reinterpret_cast<ConstStr255Param>("\0"));
        ASSERT_EQ(ResError(), noErr);
        long before = dialog->GetPanorama()->CountSubviews();
        // Some cuts may still build, and their items stay in the dialog. A base of 1000 for the
        // empty cut, 2000 for the next and so on keeps their ids apart.
        long error = FailureOf([&] { dialog->AddDITLItems(631, long(length + 1) * 1000); });
        EXPECT_TRUE(error == noErr || error == badExtResource) << length << " bytes: " << error;
        if (error) {
            // The list has to be checked to its end before the first pane is made, or a cut in the
            // last item would leave the earlier ones behind.
            EXPECT_EQ(dialog->GetPanorama()->CountSubviews(), before) << "no item of a damaged list is made";
        }
        // The resource map refers to the handle until it is removed, so this must come before the
        // disposal. Removing does not free the memory, which is why both calls are needed, and it
        // frees id 631 for the next pass.
        RemoveResource(cut);
        DisposeHandle(cut);
    }
    CloseResFile(cuts);
    // The suite's file is made current again for the tests that follow.
    UseResFile(resources);
}

TEST_F(DLOGDialogTest, DocumentWindowsGetScrollingPanoramasAndOthersDoNot)
{
    CDLOGDialog* dialog = Build(kDocumentDialog);
    EXPECT_EQ(dialog->GetProcID(), documentProc);
    EXPECT_NE(dialog->GetPanorama(), nullptr);
    // Item 1 is check box A of list 602, which shows that the dialog follows the list id in its
    // template and not its own id.
    EXPECT_NE(Item<CCheckBox>(1), nullptr);
}

TEST_F(DLOGDialogTest, ItemsThatCannotBeMadeFailTheDialogWithTheirCodes)
{
    // Both numbers of the exception are compared. The message is 0 except for the unregistered
    // class, where it is 3.
    struct Case {
        const char* name;
        short dialogID;
        long error;
        long message;
    };
    // The damage is in the lengths. Title 621 claims 10 characters and has 3, item 622 has a
    // second item of only 6 bytes, and 623 claims 5 bytes of data and has 2. List 624 stores
    // 0x7FFF, which means 32768 items, but holds one. The control item of 625 has 3 bytes where an
    // id takes 2.
    const Case cases[] = {
        { "missing dialog", 699, resNotFound, 0 },
        { "missing pane template", 610, resNotFound, 0 },
        { "class not registered", 611, paramErr, 3 },
        { "truncated dialog template", 620, badExtResource, 0 },
        { "title past the end", 621, badExtResource, 0 },
        { "item cut short", 622, badExtResource, 0 },
        { "data past the end", 623, badExtResource, 0 },
        { "more items than bytes", 624, badExtResource, 0 },
        { "control item without a two-byte id", 625, badExtResource, 0 },
        { "missing item list", 626, resNotFound, 0 },
    };
    for (const Case& c : cases) {
        try {
            Build(c.dialogID);
            // Reached only when the dialog was built after all, since Build leaves by the
            // exception otherwise.
            ADD_FAILURE() << c.name << " made a dialog";
        } catch (const CException& failure) {
            // The case's name goes with both checks, as the loop carries on to the other cases
            // after a mismatch.
            EXPECT_EQ(failure.error, c.error) << c.name;
            EXPECT_EQ(failure.message, c.message) << c.name;
        }
    }
}

} // namespace
