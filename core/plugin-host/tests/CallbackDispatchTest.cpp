/*
 * Calls the plug-in callbacks by selector number, as a plug-in would, and checks the error codes,
 * results and side effects. Each test gets a fresh menu bar and an empty table of registered
 * menus, while the menu resources are opened once for the suite. The tests reach the dispatcher
 * through Call, which packs the parameters into an array of longs, and then look at the globals it
 * changed: the menus, the table entries and the file type list.
 */
#include "plugin-host/CallbackDispatch.h"
#include "../../app/tests/AppTestResources.h"
#include "app/CDoranthApp.h"
#include "app/CQuorvexBartender.h"
#include "foundation/CBureaucrat.h"
#include "plugin-host/HierMenuTable.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The numbers match the 'MENU' resources that MenuSource writes.
enum : short { kParentMenu = 2, kNewParent = 130, kNewSubmenu = 134, kFirstPlugInMenu = 300 };

// A menu bar with File (2), the plug-ins' menu 130 and the New submenu 134 in the resources, and 66 plug-in menus.
std::string MenuSource()
{
    std::string source = R"(
resource 'MBAR' (1) { 2 };
resource 'MENU' (2) { 2, textMenuProc, allEnabled, enabled, "File", {
    "Open#3", noIcon, noKey, noMark, plain; "Close#4", noIcon, noKey, noMark, plain; } };
resource 'MENU' (130) { 130, textMenuProc, allEnabled, enabled, "Acquire", { "Snap#10", noIcon, noKey, noMark, plain; } };
resource 'MENU' (134) { 134, textMenuProc, allEnabled, enabled, "New", {
    "Image#20", noIcon, noKey, noMark, plain; "Movie#21", noIcon, noKey, noMark, plain; } };
)";
    // One test asks for menus 300 to 364. The 65th must exist as a resource, or its refusal would
    // be the -192 of a missing menu and not the -108 of a full table.
    for (int id = kFirstPlugInMenu; id < kFirstPlugInMenu + 66; ++id) {
        source += "resource 'MENU' (" + std::to_string(id) + ") { " + std::to_string(id)
            + ", textMenuProc, allEnabled, enabled, \"Sub\", { \"Item#0\", noIcon, noKey, noMark, plain; } };\n";
    }
    return source;
}

// The text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
std::string ItemText(short menuID, short item)
{
    Str255 text = { 0 };
    GetMenuItemText(gBartender->FindMacMenu(menuID), item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class CallbackDispatchTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("callbacks", MenuSource()); }

    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::ResetMenus();
        bartender = std::make_unique<CQuorvexBartender>(1);
        gBartender = bartender.get();
        // 256 zeroed bytes are 64 entries of 4 bytes, which sets the limit that the hierarchical
        // menu test runs into. A zero entry is a free slot.
        gHierMenuPIInsertTable = NewPtrClear(256);
    }
    void TearDown() override
    {
        // The global is cleared before its object goes, so that nothing reached from the
        // destructor finds a half-destroyed bartender through it.
        gBartender = nullptr;
        bartender.reset();
        DisposePtr(gHierMenuPIInsertTable);
        gHierMenuPIInsertTable = nullptr;
        // The list of file types is global too; without the reset, types from one test would count
        // against the 32 of the next.
        gNumFileTypes = 0;
    }

    static short Call(short selector, std::vector<long> params, long* result = nullptr)
    {
        return CallbackDispatch(selector, short(params.size()), params.data(), result);
    }

    // The default item of -1 appends to the parent menu.
    static short RegisterHierMenu(short menuID, short parentID = kParentMenu, short item = -1, long command = 0)
    {
        return Call(21, { menuID, parentID, item, command });
    }

    // An entry holds the host ID in its upper 16 bits and the plug-in's own menu ID in the lower
    // 16.
    static UInt32 Entry(int index) { return reinterpret_cast<UInt32*>(gHierMenuPIInsertTable)[index]; }

    std::unique_ptr<CQuorvexBartender> bartender;
};

TEST_F(CallbackDispatchTest, SelectorsWithoutTheirObjectsAnswerTheirErrorsAndTouchNothing)
{
    const struct {
        short selector;
        std::vector<long> params;
        short answer;
        long result;
    } cases[] = {
        { -1, {}, -50, 7 }, { 30, {}, -50, 7 }, { 0, {}, 0, 7 }, { 12, {}, -108, 0 }, // no palette dock to give
        { 14, { 2, -1 }, -50, 7 }, // fewer slots than the service reads
        { 14, { 2, -1, 0, 0 }, -50, 7 }, // no text
        { 18, {}, -50, 7 }, // no image document in front
        { 19, { 0, 0, 0, 0, 0 }, -50, 7 }, // no bureaucrat
        { 22, { 'none', 128 }, -192, 0 }, // no such preference
        { 24, { 'Nope', 3, 0 }, -50, 0 }, // no plug-in manager, no plug-in
        { 27, { 412 }, 0, 412 }, // a menu without a host ID keeps its own
    };
    for (const auto& test : cases) {
        // Starts at 7 to tell a result left alone, still 7, from one that was set to 0.
        long result = 7;
        std::vector<long> params = test.params;
        EXPECT_EQ(CallbackDispatch(test.selector, short(params.size()), params.data(), &result), test.answer)
            << "selector " << test.selector;
        EXPECT_EQ(result, test.result) << "selector " << test.selector;
    }
}

TEST_F(CallbackDispatchTest, FileTypesAreListedOnceAndAtMost32)
{
    EXPECT_EQ(Call(11, { 'TIFF' }), 0);
    EXPECT_EQ(Call(11, { 'TIFF' }), -50);
    // Types 1 to 31 join 'TIFF' to make 32, and the next new one is refused. The repeated 'TIFF'
    // above took no place.
    for (long type = 1; type < 32; ++type)
        ASSERT_EQ(Call(11, { type }), 0) << type;
    EXPECT_EQ(Call(11, { 'JPEG' }), -108);
    EXPECT_EQ(gNumFileTypes, 32);
    EXPECT_EQ(gExtendedFileTypeList[0], OSType('TIFF'));
}

TEST_F(CallbackDispatchTest, HierarchicalMenusGetHostIDsFromTheSharedTable)
{
    ASSERT_EQ(RegisterHierMenu(kFirstPlugInMenu), 0);
    // Host IDs count up from 150 with the slots: slot 0 pairs 150 with menu 300, and slot 63 pairs
    // 213 with menu 363.
    EXPECT_EQ(Entry(0), (150u << 16) + kFirstPlugInMenu);
    EXPECT_NE(gBartender->FindMacMenu(150), nullptr);
    EXPECT_EQ(CountMenuItems(gBartender->FindMacMenu(kParentMenu)), 3) << "appended under File";
    long hostID = 0;
    EXPECT_EQ(Call(27, { kFirstPlugInMenu }, &hostID), 0);
    EXPECT_EQ(hostID, 150);
    EXPECT_EQ(HierMenuTable::PlugInMenuID(150), kFirstPlugInMenu);
    EXPECT_EQ(RegisterHierMenu(kFirstPlugInMenu), -50) << "already registered";
    EXPECT_EQ(RegisterHierMenu(999), -192) << "no such menu";
    EXPECT_EQ(RegisterHierMenu(kFirstPlugInMenu + 1, 77), -50) << "parent not in the bar";
    EXPECT_EQ(Entry(1), 0u) << "a failed registration leaves its slot free";
    // 63 more menus after the first fill all 64 slots.
    for (short id = kFirstPlugInMenu + 1; id < kFirstPlugInMenu + 64; ++id)
        ASSERT_EQ(RegisterHierMenu(id, kParentMenu, 1, 0), 0) << id;
    EXPECT_EQ(Entry(63), (213u << 16) + kFirstPlugInMenu + 63);
    EXPECT_EQ(RegisterHierMenu(kFirstPlugInMenu + 64), -108) << "the 65th";
}

TEST_F(CallbackDispatchTest, ItemsForTheNewSubmenuLandThereInTurn)
{
    const unsigned char gadget[] = "\x0ANew Gadget";
    const unsigned char widget[] = "\x0ANew Widget";
    // A text that starts with "New " and is meant for menu 130 goes to submenu 134 without that
    // word. It is added after Image and Movie, as items 3 and 4, even though the second call asks
    // for place 1.
    EXPECT_EQ(Call(14, { kNewParent, -1, reinterpret_cast<long>(gadget), 40 }), 0);
    EXPECT_EQ(Call(14, { kNewParent, 1, reinterpret_cast<long>(widget), 41 }), 0);
    ASSERT_NE(gBartender->FindMacMenu(kNewSubmenu), nullptr);
    EXPECT_EQ(ItemText(kNewSubmenu, 3), "Gadget");
    EXPECT_EQ(ItemText(kNewSubmenu, 4), "Widget");
    const unsigned char plain[] = "\x05Sieve";
    // Without the word the item stays in menu 130, at the place asked for.
    EXPECT_EQ(Call(14, { kNewParent, 1, reinterpret_cast<long>(plain), 42 }), 0);
    EXPECT_EQ(ItemText(kNewParent, 1), "Sieve") << "menu 130 was put in the bar for it";
}

} // namespace
