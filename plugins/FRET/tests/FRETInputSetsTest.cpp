/*
 * Checks how selected layers become sets of three inputs, which layer of a set plays which role,
 * and what a run over the sets produces. The tests fill the fixture's document first, then build a
 * CFRETDialogHelper on its layer manager and call MakeInputList before they ask for sets, names,
 * ranges or previews. The numbered layers have distinct known values, so a result computed from
 * the wrong layer or in the wrong role shows up as a wrong number.
 */
#include "CFRETDialogHelper.h"
#include "FRETFixture.h"

#include "foundation/CStringTable.h"
#include "image/CDeepGrayGWorld.h"

#include <gtest/gtest.h>

using namespace fret_test;

namespace {

class FRETInputSetsTest : public FRETFixture {
protected:
    // Layers L1 .. Ln of those bits, each with its number times ten as its value.
    void AddNumbered(int count, int bits)
    {
        // Counting starts at 1, so six layers L1 to L6 hold 10, 20, 30, 40, 50 and 60.
        for (int n = 1; n <= count; ++n)
            AddLayer(("L" + std::to_string(n)).c_str(), bits, UInt16(10 * n));
    }
    std::vector<std::string> Names(const CStringTable& table) const
    {
        std::vector<std::string> names;
        // The string table is numbered from 1 up to and including its item count.
        for (long n = 1; n <= table.GetNumItems(); ++n)
            names.emplace_back(table.NthItem(n)->View());
        return names;
    }
};

TEST_F(FRETInputSetsTest, WhichSelectionsAreValidAndWhatTheyMake)
{
    struct Case {
        const char* name;
        std::vector<int> bits; // 0: a selected layer that is not an image layer; negative: not selected
        bool valid;
        // The top intensity of the bit depth, for instance 2^12 - 1 = 4095. Both expected values
        // stay 0 where the selection is refused.
        UInt32 sets, maxThreshold;
    };
    // The seven-layer case leaves one layer over: 7 / 3 gives two sets, and the seventh layer does
    // not make the selection invalid.
    const Case cases[] = {
        { "seven 12-bit layers", { 12, 12, 12, 12, 12, 12, 12 }, true, 2, 4095 },
        { "three 8-bit grey layers", { 8, 8, 8 }, true, 1, 255 },
        { "three 16-bit layers and an unselected one", { 16, -8, 16, 16 }, true, 1, 65535 },
        { "an 8-bit and two 12-bit layers", { 8, 12, 12 }, false, 0, 0 },
        { "three 8-bit colour-table layers", { 6, 6, 6 }, false, 0, 0 },
        { "a 12-bit and a 14-bit layer", { 12, 14, 12 }, false, 0, 0 },
        { "two of three selected layers are images", { 12, 0, 12 }, false, 0, 0 },
        { "two selected layers", { 12, 12, -12 }, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, or the layers selected by the previous one would count in
        // this selection.
        document = std::make_unique<layer_test::Document>(nullptr, width, height);
        int n = 0;
        for (int bits : c.bits) {
            const std::string name = "L" + std::to_string(++n);
            if (bits == 0)
                AddLayer(name.c_str(), 8, 0, true, kMarkerLayer);
            else
                AddLayer(name.c_str(), bits < 0 ? -bits : bits, 0, bits > 0);
        }
        CFRETDialogHelper helper(Manager());
        ASSERT_EQ(helper.IsValidSelection(), c.valid);
        // A refused selection has no input list to ask about, so the remaining checks apply to
        // valid ones.
        if (!c.valid)
            continue;
        helper.MakeInputList();
        EXPECT_EQ(helper.GetInputSetCount(), c.sets);
        EXPECT_EQ(helper.GetMaxThresholdValue(), c.maxThreshold);
        double low = 0, high = 0;
        helper.GetDefaultLimits(3, low, high);
        EXPECT_EQ(low, -double(c.maxThreshold));
        EXPECT_EQ(high, double(c.maxThreshold));
        // Once the list is made, the helper's own output range already equals the default limits,
        // without a setter being called.
        EXPECT_EQ(helper.GetMinNetOutput(), low);
        EXPECT_EQ(helper.GetMaxNetOutput(), high);
    }
}

TEST_F(FRETInputSetsTest, AcquisitionOrdersGiveTheSetsTheirRoles)
{
    AddNumbered(6, 12);
    CFRETDialogHelper helper(Manager());
    helper.MakeInputList();
    const auto names = helper.GetOutputNames();
    EXPECT_EQ(Names(*names), (std::vector<std::string> { "L1 - L2 - L3", "L4 - L5 - L6" }));
    struct Case {
        TAcquisitionOrder order;
        UInt32 set;
        const char *donor, *fret, *acceptor;
    };
    // Order 1 reads both sets as donor, FRET, acceptor. Order 2 reverses the second set, so L4 -
    // L5 - L6 has its donor in L6 and its acceptor in L4, while the FRET layer stays in the
    // middle.
    const Case cases[] = {
        { 1, 1, "L1", "L2", "L3" },
        { 1, 2, "L4", "L5", "L6" },
        { 2, 1, "L1", "L2", "L3" },
        { 2, 2, "L6", "L5", "L4" },
    };
    for (const Case& c : cases) {
        helper.SetAcquisitionOrder(c.order);
        CLayer *donor = nullptr, *acceptor = nullptr, *fret = nullptr;
        helper.GetSetLayers(c.set, &donor, &acceptor, &fret);
        EXPECT_EQ(NameOf(donor), c.donor) << c.order << "/" << c.set;
        EXPECT_EQ(NameOf(fret), c.fret) << c.order << "/" << c.set;
        EXPECT_EQ(NameOf(acceptor), c.acceptor) << c.order << "/" << c.set;
    }
    // The names follow the list, whatever the roles.
    EXPECT_EQ(Names(*helper.GetOutputNames()), Names(*names));
}

TEST_F(FRETInputSetsTest, ARunNumbersItsOutputsAndMatchesThePreviews)
{
    AddNumbered(6, 16);
    CFRETDialogHelper helper(Manager());
    helper.MakeInputList();
    // FRET - donor - acceptor, linear over -100 .. 100: set 1 gives 20 - 10 - 30, set 2 (reversed) 50 - 60 - 40.
    helper.SetAcquisitionOrder(2);
    // The sums above need bleed-through constants of 1, which this test leaves at the helper's
    // starting values.
    helper.SetMinNetOutput(-100);
    helper.SetMaxNetOutput(100);
    const auto preview1 = helper.MakePreviewImage(1);
    const auto preview2 = helper.MakePreviewImage(2);
    const long before = Manager().CountLayers();
    // The argument is the number of the first output: two sets started at 5 become "Net FRET 5"
    // and "Net FRET 6".
    helper.DoSelectedLayersFRET(5);
    ASSERT_EQ(Manager().CountLayers(), before + 2);
    CLayer* first = FindLayer("Net FRET 5");
    CLayer* second = FindLayer("Net FRET 6");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto firstValues = imageops_test::ValuesOf<UInt16>(*first->GetImage());
    EXPECT_EQ(firstValues, imageops_test::ValuesOf<UInt16>(*preview1));
    EXPECT_EQ(imageops_test::ValuesOf<UInt16>(*second->GetImage()), imageops_test::ValuesOf<UInt16>(*preview2));
    // -20 over -100 .. 100 lies at 0.4 of the 16-bit range, -50 at 0.25.
    EXPECT_NEAR(firstValues.front(), 0.4 * 65535, 1.0);
    EXPECT_NEAR(imageops_test::ValuesOf<UInt16>(*preview2).front(), 0.25 * 65535, 1.0);
}

TEST_F(FRETInputSetsTest, TheRangeSpansEverySet)
{
    AddNumbered(6, 12);
    CFRETDialogHelper helper(Manager());
    helper.MakeInputList();
    // Without bleed-through the net FRET is the FRET layer's own value: 20 from L2 in the first
    // set and 50 from L5 in the second. The range must therefore take its ends from different
    // sets.
    helper.SetBleedthroughA(0);
    helper.SetBleedthroughB(0);
    double low = 0, high = 0;
    helper.CalculateMinMaxNetFRET(low, high);
    EXPECT_EQ(low, 20.0);
    EXPECT_EQ(high, 50.0);
    // No pixel above the thresholds: the full deep range.
    helper.SetFRETThreshold(4095);
    // The FRET layers hold 20 and 50, far below the threshold of 4095, so neither set contributes
    // a pixel.
    helper.CalculateMinMaxNetFRET(low, high);
    EXPECT_EQ(low, -65535.0);
    EXPECT_EQ(high, 65535.0);
}

} // namespace
