/*
 * Checks how a COpticalFilter gets its colour from its kind and its slot 0 value, how filters are
 * copied, and how lists of them become menus and cloned lists. The colour is worked out when
 * SetWavelength is called, so the kind has to be set beforehand. Small helpers turn out-parameters
 * and Pascal strings into values that are easy to compare. Null arguments are expected to raise
 * memFullErr, which FailureOf catches. The arrays do not delete their filters, so the tests do.
 */
#include "COpticalFilter.h"
#include "FilterLists.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using quorvex_test::FailureOf;

namespace {

RGBColor ColourOf(COpticalFilter& filter)
{
    RGBColor colour;
    filter.GetColour(&colour);
    return colour;
}

// RGBColor is a plain C struct without an equality operator, so the parts are compared one by one.
bool Same(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string NameOf(COpticalFilter& filter)
{
    CBetterString name;
    filter.GetName(&name);
    return std::string(name.View());
}

// The caller must delete the filter. The name is handed over as a heap object and is not deleted
// here.
COpticalFilter* Named(const char* name, OpFilterType type, float wavelength)
{
    auto* filter = new COpticalFilter(type);
    filter->SetName(new CBetterString(name));
    filter->SetWavelength(wavelength, 0);
    return filter;
}

std::string ItemText(MenuRef menu, short item)
{
    Str255 text;
    GetMenuItemText(menu, item, text);
    // A Pascal string keeps its length in byte 0 and its characters from byte 1.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

constexpr RGBColor kWhite = { 65535, 65535, 65535 };

} // namespace

TEST(OpticalFilterTest, SlotZeroGivesTheColourByKind)
{
    struct Case {
        OpFilterType type;
        float value;
        bool hasColour;
        RGBColor colour;
    };
    // Neutral density values are percentages of white: 50 gives 65535 / 2 = 32767.5, cut to 32767.
    // Wavelengths of 300 and 900 have no colour and stay white, as do the other two kinds even at
    // 525.
    const Case cases[] = {
        { kNeutralDensityFilter, 100, true, kWhite },
        { kNeutralDensityFilter, 0, true, { 0, 0, 0 } },
        { kNeutralDensityFilter, 50, true, { 32767, 32767, 32767 } },
        // Beyond the ends and no number at all: held at the ends, NaN as 0.
        { kNeutralDensityFilter, 150, true, kWhite },
        { kNeutralDensityFilter, -20, true, { 0, 0, 0 } },
        { kNeutralDensityFilter, NAN, true, { 0, 0, 0 } },
        { kWavelengthFilter, 300, false, kWhite },
        { kWavelengthFilter, 900, false, kWhite },
        { kWavelengthFilter, NAN, false, kWhite },
        { kFilterKind0, 525, false, kWhite },
        { kFilterKind1, 525, false, kWhite },
    };
    for (const Case& c : cases) {
        COpticalFilter filter(c.type);
        filter.SetWavelength(c.value, 0);
        EXPECT_EQ(filter.HasColour(), c.hasColour) << c.type << " " << c.value;
        EXPECT_TRUE(Same(ColourOf(filter), c.colour)) << c.type << " " << c.value << ": " << ColourOf(filter).red;
    }
    COpticalFilter green(kWavelengthFilter);
    green.SetWavelength(525, 0);
    EXPECT_TRUE(green.HasColour());
    const RGBColor colour = ColourOf(green);
    // Only the order of the components is checked, so the exact shade for 525 may change without
    // breaking this.
    EXPECT_GT(colour.green, colour.red);
    EXPECT_GT(colour.green, colour.blue);
    EXPECT_EQ(green.GetWavelength(0), 525);
}

TEST(OpticalFilterTest, OtherSlotsOnlyResetTheColour)
{
    COpticalFilter filter(kWavelengthFilter);
    filter.SetWavelength(525, 0);
    // Writing slot 1 puts the colour back to white, but HasColour stays true and the slot keeps
    // its own value.
    filter.SetWavelength(40, 1);
    EXPECT_TRUE(Same(ColourOf(filter), kWhite));
    EXPECT_TRUE(filter.HasColour());
    EXPECT_EQ(filter.GetWavelength(1), 40);
    filter.SetWavelength(7, 3);
    EXPECT_EQ(filter.GetWavelength(3), 0) << "no slot 3";
    filter.SetType(kNeutralDensityFilter);
    EXPECT_EQ(filter.GetType(), kNeutralDensityFilter);
    EXPECT_TRUE(Same(ColourOf(filter), kWhite)) << "the kind alone changes no colour";
}

TEST(OpticalFilterTest, CopiesAreDeepAndNullSourcesFail)
{
    std::unique_ptr<COpticalFilter> dapi(Named("DAPI", kWavelengthFilter, 460));
    COpticalFilter copy(dapi.get());
    // Renaming the source after the copy would show up in the copy if both shared one name object.
    dapi->SetName(new CBetterString("changed"));
    EXPECT_EQ(NameOf(copy), "DAPI");
    EXPECT_EQ(copy.GetWavelength(0), 460);
    EXPECT_TRUE(Same(ColourOf(copy), ColourOf(*dapi)));

    COpticalFilter other(kFilterKind0);
    other.Clone(dapi.get());
    EXPECT_EQ(NameOf(other), "changed");
    EXPECT_EQ(other.GetType(), kWavelengthFilter);
    // Cloning onto itself must not drop the name before it has been copied.
    other.Clone(&other);
    EXPECT_EQ(NameOf(other), "changed");
    EXPECT_EQ(FailureOf([&] { other.Clone(nullptr); }), memFullErr);
    EXPECT_EQ(FailureOf([&] { COpticalFilter broken(static_cast<COpticalFilter*>(nullptr)); }), memFullErr);

    // The literal is split because F is a hex digit: joined, the escape would read as \x04F.
    const unsigned char fitc[] = "\x04" "FITC";
    other.SetName(fitc);
    EXPECT_EQ(NameOf(other), "FITC");
}

TEST(OpticalFilterTest, MenusNameTheFiltersLiterallyAndListsCopyDeeply)
{
    CPtrArray<COpticalFilter> filters;
    filters.Add(Named("DAPI", kWavelengthFilter, 460));
    // AppendMenu treats the semicolon, parenthesis and slash as control characters, so this name
    // comes through whole only if the item text is set literally.
    filters.Add(Named("Cy3; (red)/B", kWavelengthFilter, 570));
    const unsigned char title[] = "\x07" "Filters";
    // AppendMenu makes two items of this text; both must be gone after the rebuild, or the count
    // would be 4.
    const unsigned char old[] = "\x09" "old;older";
    MenuRef menu = NewMenu(500, title);
    AppendMenu(menu, old);
    BuildFilterMenu(&filters, menu);
    ASSERT_EQ(CountMenuItems(menu), 2);
    EXPECT_EQ(ItemText(menu, 1), "DAPI");
    EXPECT_EQ(ItemText(menu, 2), "Cy3; (red)/B");

    CPtrArray<COpticalFilter> none;
    BuildFilterMenu(&none, menu);
    EXPECT_EQ(CountMenuItems(menu), 0);
    EXPECT_EQ(FailureOf([&] { BuildFilterMenu(nullptr, menu); }), memFullErr);
    EXPECT_EQ(FailureOf([&] { BuildFilterMenu(&filters, nullptr); }), memFullErr);
    DisposeMenu(menu);

    std::unique_ptr<CPtrArray<COpticalFilter>> copy(NewClonedFilterList(&filters));
    ASSERT_EQ(copy->GetNumItems(), 2);
    EXPECT_NE(copy->NthItem(1), filters.NthItem(1));
    EXPECT_EQ(NameOf(*copy->NthItem(2)), "Cy3; (red)/B");
    EXPECT_EQ(FailureOf([&] { delete NewClonedFilterList(nullptr); }), memFullErr);
    // The clone holds filters of its own, so deleting the items of both lists frees each filter
    // once. Items are numbered from 1.
    for (auto* list : { copy.get(), &filters }) {
        for (long n = 1; n <= list->GetNumItems(); ++n)
            delete list->NthItem(n);
    }
}
