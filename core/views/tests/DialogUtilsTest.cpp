// The Dialog Manager utilities on dialogs made from test resources: typed fields, radio groups declared in the
// button titles, number fields, item values and texts, 'VSIZ' tables, group frames clipped around other items,
// colour-table swatches, the clipboard picture's size and dialog positions kept by the window saver.

#include "views/DialogUtils.h"

#include "MemoryWindowSaver.h"
#include "foundation/CBetterString.h"
#include "support/CompiledResources.h"
#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/PortClosing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// These numbers are the positions of the items in the 'DITL' below, counting from one, so an item
// inserted there must be inserted here at the same place.
enum : short {
    kOK = 1,
    kField = 2,
    kAlone = 3,
    kFirstOfThree = 4,
    kSecondOfThree = 5,
    kOtherAlone = 6,
    kCheck = 7,
    kLabel = 8,
    kGroup = 9,
    kOverGroup = 10
};

// Rectangles are written top, left, bottom, right. A radio title carries its group number after
// the two slashes, and a star turns the button on at the start. The last text item, rows 160 to
// 180 and columns 40 to 70, lies across the top side of the user item at row 170, and the group
// frame test relies on that.
const char* const kResources = R"(
resource 'DLOG' (500) { {100, 100, 300, 400}, dBoxProc, invisible, noGoAway, 0, 500, "" };
resource 'DITL' (500) { {
    {170, 220, 190, 290}, button { enabled, "OK" };
    {10, 10, 26, 190}, editText { enabled, "" };
    {40, 10, 56, 190}, radioButton { enabled, "Alone" };
    {60, 10, 76, 190}, radioButton { enabled, "Red//3" };
    {80, 10, 96, 190}, radioButton { enabled, "Green//3*" };
    {100, 10, 116, 190}, radioButton { enabled, "Also alone//" };
    {120, 10, 136, 190}, checkBox { enabled, "Keep" };
    {140, 10, 156, 190}, staticText { disabled, "42" };
    {170, 10, 200, 150}, userItem { disabled };
    {160, 40, 180, 70}, staticText { disabled, "" };
} };
resource 'VSIZ' (500) $"0002 0280 01E0 0400 0300";
)";

class DialogUtilsTest : public ::testing::Test {
protected:
    // The resource file is compiled and opened once for the whole suite, while SetUp makes a fresh
    // dialog from it for each test.
    static void SetUpTestSuite()
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("dialog-utils");
        resources = OpenCompiledResources(folder, "utils", kResources);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        // Resource searches begin at the current file, so the dialog, its items and the 'VSIZ'
        // table are found here first.
        UseResFile(resources);
        // A window reference of -1 puts the new dialog in front of the other windows.
        dialog = GetNewDialog(500, nullptr, WindowRef(-1));
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // DisposeFunkyDialog still needs the dialog, so it has to come before DisposeDialog.
        DisposeFunkyDialog(dialog);
        DisposeFieldInfo();
        DisposeDialog(dialog);
    }

    // GetControlTitle gives a Pascal string: the first byte is the length and the characters start
    // at the second.
    std::string Title(short item)
    {
        ControlRef control = nullptr;
        GetDialogItemAsControl(dialog, item, &control);
        Str255 title;
        GetControlTitle(control, title);
        return std::string(reinterpret_cast<char*>(title + 1), title[0]);
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    DialogRef dialog = nullptr;
};

TEST_F(DialogUtilsTest, TypedFieldsTakeTheirCharactersAndEveryControlCharacter)
{
    struct Case {
        short fieldType;
        const char* accepted;
        const char* refused;
    };
    // The byte \xC3 lies outside ASCII: it passes in a field that takes anything and is refused by
    // the letters type. Type 6 has no constant here and is expected to let its characters through.
    const Case cases[] = {
        { kFieldAny, "a1.-\xC3", "" },
        { kFieldDigits, "0189", ".-a" },
        { kFieldDecimal, "09.-", "ae+" },
        { kFieldLetters, "azAZ", "09.\xC3" },
        { kFieldInteger, "09-", ".a" },
        { kFieldUnsignedDecimal, "09.", "-a" },
        { 6, "a.-", "" },
    };
    // PassCharToField is given no item number, so the field has to be the one being edited before
    // characters are tried.
    SelectDialogItemText(dialog, kField, 0, 0);
    for (const Case& c : cases) {
        NewFieldInfo();
        SetEditFieldType(dialog, kField, kFieldLetters);
        SetEditFieldType(dialog, kField, c.fieldType); // the last one counts
        for (const char* ch = c.accepted; *ch; ++ch)
            EXPECT_TRUE(PassCharToField(dialog, UInt8(*ch))) << c.fieldType << " " << *ch;
        UInt32 beeps = toolbox::BeepCount();
        for (const char* ch = c.refused; *ch; ++ch)
            EXPECT_FALSE(PassCharToField(dialog, UInt8(*ch))) << c.fieldType << " " << *ch;
        // One beep is due for each refused character, so ".-a" must give three.
        EXPECT_EQ(toolbox::BeepCount() - beeps, std::strlen(c.refused));
        // Backspace, tab, return, the arrow keys at the ends of 28 to 31 and delete must pass
        // whatever the type, or a digits field could not be edited or left from the keyboard.
        for (UInt8 control : { 8, 9, 13, 28, 31, 127 })
            EXPECT_TRUE(PassCharToField(dialog, control)) << c.fieldType << " " << int(control);
    }
    // Only edit text items take a type.
    NewFieldInfo();
    SetEditFieldType(dialog, kLabel, kFieldDigits);
    SelectDialogItemText(dialog, kField, 0, 0);
    EXPECT_TRUE(PassCharToField(dialog, 'a'));
}

TEST_F(DialogUtilsTest, RadioGroupsComeFromTheTitlesAndUnregisteredButtonsAreAGroupOfTheirOwn)
{
    // Initialising cuts the group marks off the titles it understands: "Green//3*" becomes
    // "Green", joins group 3 and is turned on. "Also alone//" has no number after the slashes, so
    // it keeps its whole title and joins no group.
    InitFunkyDialog(dialog);
    EXPECT_EQ(Title(kFirstOfThree), "Red");
    EXPECT_EQ(Title(kSecondOfThree), "Green");
    EXPECT_EQ(Title(kOtherAlone), "Also alone//");
    EXPECT_EQ(GetItemValue(dialog, kSecondOfThree), 1);
    EXPECT_EQ(GetSelectedButtonInGroup(dialog, 3), kSecondOfThree);

    // The click is given the item alone; the group comes from what InitFunkyDialog registered, and
    // the button that was on there goes off.
    ProcessRadioButtonGroupClick(dialog, kFirstOfThree);
    EXPECT_EQ(GetItemValue(dialog, kFirstOfThree), 1);
    EXPECT_EQ(GetItemValue(dialog, kSecondOfThree), 0);
    EXPECT_EQ(GetSelectedButtonInGroup(dialog, 3), kFirstOfThree);

    // An unregistered button leaves group 3 alone, and turns the other unregistered one off.
    ProcessRadioButtonGroupClick(dialog, kAlone);
    ProcessRadioButtonGroupClick(dialog, kOtherAlone);
    EXPECT_EQ(GetItemValue(dialog, kAlone), 0);
    EXPECT_EQ(GetItemValue(dialog, kOtherAlone), 1);
    EXPECT_EQ(GetItemValue(dialog, kFirstOfThree), 1);

    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the escape. The length byte is 10: four letters, two slashes, two digits, the star and the
    // x.
    unsigned char title[] = "\x0A"
                            "Blue//12*x";
    short group = 0;
    unsigned char on = false;
    // The title is cut in place by lowering its length byte from 10 to 4, leaving "Blue". Both
    // digits count towards the group, and the x after the star does no harm.
    EXPECT_TRUE(ParseRadioButtonTitle(title, &group, &on));
    EXPECT_EQ(group, 12);
    EXPECT_TRUE(on);
    EXPECT_EQ(title[0], 4);
}

TEST_F(DialogUtilsTest, NumberFieldsReadTheirLeadingNumberAndShowInfinityForNoValue)
{
    struct Case {
        const char* text;
        float value;
    };
    // Reading stops at the first character that cannot belong to the number: "-3e2x" gives -3
    // times 100, or -300. Text with no number at its start, such as "x1", counts as 0, like an
    // empty field.
    const Case cases[]
        = { { "", 0.0f }, { "2.5 mm", 2.5f }, { "-3e2x", -300.0f }, { ".5", 0.5f }, { "x1", 0.0f }, { "7.", 7.0f } };
    for (const Case& c : cases) {
        BetterSetIText(dialog, kField, CBetterString(c.text));
        EXPECT_FLOAT_EQ(GetFPItem(dialog, kField), c.value) << c.text;
    }
    SetFPItem(dialog, kField, 3.14159f, 2);
    // The field holds text rounded to two decimals, so what comes back is 3.14 and not the 3.14159
    // that was set.
    EXPECT_FLOAT_EQ(GetFPItem(dialog, kField), 3.14f);
    UInt32 beeps = toolbox::BeepCount();
    SetFPItem(dialog, kField, INFINITY, 2);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    // A field showing infinity reads back as not-a-number, which keeps it apart from an empty
    // field, whose value is 0. An equality test would not do, since NaN is unequal even to itself.
    EXPECT_TRUE(std::isnan(GetFPItem(dialog, kField)));
}

TEST_F(DialogUtilsTest, ItemValuesOfControlsTextsAndOtherItems)
{
    // The value of a text item is the number in its text, and that of a control is the control's
    // own value, so one call serves both.
    EXPECT_EQ(GetItemValue(dialog, kLabel), 42);
    SetItemValue(dialog, kField, -17);
    EXPECT_EQ(GetItemValue(dialog, kField), -17);
    HandleCheckBoxes(dialog, kCheck);
    EXPECT_EQ(GetItemValue(dialog, kCheck), 1);
    HandleCheckBoxes(dialog, kCheck);
    EXPECT_EQ(GetItemValue(dialog, kCheck), 0);
    EXPECT_EQ(DisableDialogControl(dialog, kCheck), noErr);
    EXPECT_NE(DisableDialogControl(dialog, kField), noErr);
}

// The application, which keeps the port the event loop's yield interrupted, hears of a dialog's port going.
TEST_F(DialogUtilsTest, DisposingADialogTellsThePortWatcherOfItsPort)
{
    // The lambda below captures nothing, and can reach this vector because it is static. Being
    // static it would also keep entries from an earlier run, hence the clear.
    static std::vector<GrafPtr> told;
    told.clear();
    // Installing a watcher returns the previous one, which is put back before the expectations
    // that could end the test.
    PortClosingWatcher application = InstallPortClosingWatcher([](GrafPtr port) { told.push_back(port); });
    EXPECT_NE(application, nullptr);
    DisposeFunkyDialog(dialog);
    InstallPortClosingWatcher(application);
    // DisposeFunkyDialog leaves the dialog itself standing, so its port can still be asked for
    // here; DisposeDialog follows in TearDown.
    EXPECT_EQ(told, std::vector<GrafPtr> { reinterpret_cast<GrafPtr>(GetDialogPort(dialog)) });
}

TEST_F(DialogUtilsTest, VSizeEntriesCountFromOne)
{
    short h = -1, v = -1;
    // The second entry is 0400 by 0300 in hexadecimal, which is 1024 by 768.
    GetIndVSize(500, 2, &h, &v);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(v, 768);
    // The table holds two entries; a number past the end gives zeros, whereas a missing table, as
    // with 501 below, leaves the variables as they were.
    GetIndVSize(500, 3, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    h = v = 5;
    GetIndVSize(501, 1, &h, &v);
    EXPECT_EQ(h, 5);
}

TEST_F(DialogUtilsTest, TheGroupFrameLeavesOutTheItemsOverlappingIt)
{
    // The world starts at 0, 0, so the item rectangles of the dialog can be used as pixel
    // positions without any offset.
    qdtest::World world(32, qdtest::MakeRect(0, 0, 200, 220));
    Rect everything = world.Bounds();
    EraseRect(&everything);
    // The top byte of a 32-bit pixel is not part of the colour, so it is masked off before
    // comparing with white.
    auto ink = [&](int h, int v) { return (world.Pixel(h, v) & 0x00FFFFFF) != 0x00FFFFFF; };
    FrameGreyRectWithClip(dialog, kGroup);
    EXPECT_TRUE(ink(20, 170)) << "the top side";
    EXPECT_TRUE(ink(10, 185)) << "the left side";
    EXPECT_TRUE(ink(100, 199)) << "the bottom side";
    // Column 50 lies within the text item's 40 to 70, so the top side is missing here, while
    // column 20 above is clear of the item and shows it.
    EXPECT_FALSE(ink(50, 170)) << "under the text item above it";
    EXPECT_FALSE(ink(50, 185)) << "nothing inside";

    toolbox::OwnedRegion clip;
    GetClip(clip.get());
    Rect clipBox;
    GetRegionBounds(clip.get(), &clipBox);
    // An unrestricted clip region reaches far into negative coordinates; one still cut to the
    // group would start near row 170.
    EXPECT_LT(clipBox.top, -1000) << "the clip is put back";
}

TEST_F(DialogUtilsTest, AColourTableIsDrawnAsSwatchesScaledIntoTheRectangle)
{
    qdtest::World world(32, qdtest::MakeRect(0, 0, 60, 20));
    Rect everything = world.Bounds();
    EraseRect(&everything);
    // A ColorTable already has room for one ColorSpec, so two more make three. The ctSize set
    // below is the last index, 2, and not the count.
    Handle table = NewHandleClear(sizeof(ColorTable) + 2 * sizeof(ColorSpec));
    CTabHandle colours = reinterpret_cast<CTabHandle>(table);
    (**colours).ctSize = 2;
    (**colours).ctTable[0].rgb = RGBColor { 0xFFFF, 0, 0 };
    (**colours).ctTable[1].rgb = RGBColor { 0, 0xFFFF, 0 };
    (**colours).ctTable[2].rgb = RGBColor { 0, 0, 0xFFFF };
    // Three colours across 48 pixels give swatches 16 wide, and the pixels at 8, 24 and 40 are
    // their middles.
    Rect r = qdtest::MakeRect(0, 0, 48, 16);
    DrawCTabInRect(&r, colours);
    EXPECT_EQ(world.Pixel(8, 8) & 0x00FFFFFF, 0x00FF0000u);
    EXPECT_EQ(world.Pixel(24, 8) & 0x00FFFFFF, 0x0000FF00u);
    EXPECT_EQ(world.Pixel(40, 8) & 0x00FFFFFF, 0x000000FFu);
    EXPECT_EQ(world.Pixel(52, 8) & 0x00FFFFFF, 0x00FFFFFFu) << "only the rectangle";
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0) << "the colours are put back";
    EXPECT_EQ(fore.green, 0);
    DisposeHandle(table);

    // A null table has to be tolerated; the test passes by coming back from the call.
    DrawCTabInRect(&r, nullptr);
}

TEST_F(DialogUtilsTest, TheScrapDimensionsAreThoseOfTheClipboardsPicture)
{
    short width = -1, height = -1;
    GetScrapDimensions(&width, &height);
    EXPECT_EQ(width, 0) << "no clipboard";
    EXPECT_EQ(height, 0);

    CApplication application(0, 1000, 500, 200);
    CClipboard clipboard(false);
    gClipboard = &clipboard;
    Rect frame = qdtest::MakeRect(5, 10, 37, 30);
    // The picture is closed with nothing drawn in it, since its frame alone gives the size: 37
    // less 5 is 32 wide, and 30 less 10 is 20 high.
    PicHandle picture = OpenPicture(&frame);
    ClosePicture();
    clipboard.EmptyScrap();
    GetScrapDimensions(&width, &height);
    EXPECT_EQ(width, 0) << "no picture";
    clipboard.PutData('PICT', reinterpret_cast<Handle>(picture));
    GetScrapDimensions(&width, &height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 20);
    KillPicture(picture);
    clipboard.EmptyScrap();
    // The clipboard is a local object, so the global must not go on pointing at it after the test.
    gClipboard = nullptr;
}

TEST_F(DialogUtilsTest, DialogPositionsGoThroughTheWindowSaverUnderTheirIdPlus7000)
{
    WindowRef window = GetDialogWindow(dialog);
    SaveDialogLocation(dialog, 12);
    RestoreDialogLocation(dialog, 12); // nothing without a saver

    MemoryWindowSaver saver;
    gWindowSaver = &saver;
    MoveWindow(window, 140, 120, false);
    SaveDialogLocation(dialog, 12);
    // The record's key is the dialog's number plus 7000, so 12 is kept under 7012, apart from
    // windows saved under small numbers.
    EXPECT_EQ(saver.records.count(7012), 1u);
    // The window is moved away first, so that finding it at 140, 120 again can be the work of the
    // restore alone.
    MoveWindow(window, 30, 60, false);
    RestoreDialogLocation(dialog, 12);
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 140);
    EXPECT_EQ(content.top, 120);
    EXPECT_FALSE(IsWindowVisible(window)) << "it was hidden when saved";
    gWindowSaver = nullptr;

    // The structure rectangle of the hidden window holds its content and frame.
    Rect structure;
    GetWStructRect(window, &structure);
    EXPECT_LE(structure.top, content.top);
    EXPECT_LE(structure.left, content.left);
    EXPECT_GE(structure.bottom, content.bottom);
    EXPECT_GE(structure.right, content.right);
    EXPECT_FALSE(EmptyRect(&structure));
}

} // namespace
