/*
 * Checks how layers are found, by a property or a named user-data item compared through a
 * qualifier and by criteria bits while walking the list, and how the outline of an object in a
 * 1-bit image is traced. The search tests fill a Document, where the layer added first comes
 * first, and pass the value to LayerMatches as a bare address, so the variable's type has to fit
 * the property or item. The tracing tests set pixels in a OneBitPort, trace from a start point and
 * dispose of the region they get.
 */
#include "LayerTestSupport.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "image/CVideoLayer.h"
#include "image/LayerCriteria.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace layer_test;

namespace {

CLayer* NamedLayer(Document& doc, const char* name)
{
    auto* layer = new CLayer(doc.Manager(), kImageLayer, 8);
    layer->SetLayerName(CBetterString(name));
    return doc.Add(layer);
}

// A length-prefixed copy of a text, as the name and user-data text parameters are passed.
struct PText {
    // The first byte holds the length and no terminator follows: "rat" becomes 3, r, a, t. The
    // length has to fit that byte, so a text may have at most 255 characters, which together with
    // it fill the array.
    explicit PText(const char* text)
    {
        bytes[0] = (unsigned char)std::strlen(text);
        std::memcpy(bytes + 1, text, bytes[0]);
    }
    unsigned char bytes[256];
};

// An empty search text is contained in nothing, so "contains" fails and "does not contain" holds.
// A search text longer than the text searched cannot be its ending, and qualifiers 0 and 7 reject
// even equal texts.
TEST(LayerTextSearch, QualifiersCompareByteByByte)
{
    struct Case {
        const char* s;
        const char* t;
        short qualifier;
        bool expected;
    } cases[] = {
        { "RATIO 2", "RAT", kQualContains, true },
        { "RATIO 2", "", kQualContains, false },
        { "RATIO 2", "", kQualNotContains, true },
        { "RATIO 2", "TIO", kQualStartsWith, false },
        { "RATIO 2", "RATIO", kQualStartsWith, true },
        { "RATIO 2", "2", kQualEndsWith, true },
        { "RATIO 2", "O", kQualEndsWith, false },
        { "RATIO", "LONGER RATIO", kQualEndsWith, false },
        { "DAPI", "dapi", kQualEquals, false },
        { "DAPI", "DAPI", kQualEquals, true },
        { "DAPI", "DAP", kQualDiffers, true },
        { "DAPI", "X", kQualNotContains, true },
        { "DAPI", "DAPI", 0, false },
        { "DAPI", "DAPI", 7, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMStrSearch(CBetterString(c.s), CBetterString(c.t), c.qualifier), c.expected)
            << c.s << " / " << c.t << " / " << c.qualifier;
}

// Name searches through LayerMatches ignore case, unlike LMStrSearch, which tells DAPI from dapi.
// An empty search text fails "contains" here too.
TEST(LayerPropertySearch, NamesIgnoreCaseAndTypesCompareOnlyForEquality)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* layer = NamedLayer(doc, "Ratio 2");
    PText rat("rat"), ratio("RATIO"), two("2"), empty("");
    EXPECT_TRUE(manager->LayerMatches(layer, kPropName, kQualContains, rat.bytes));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropName, kQualStartsWith, ratio.bytes));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropName, kQualEndsWith, two.bytes));
    EXPECT_FALSE(manager->LayerMatches(layer, kPropName, kQualContains, empty.bytes));

    SInt16 image = kImageLayer, marker = kMarkerLayer;
    EXPECT_TRUE(manager->LayerMatches(layer, kPropType, kQualEquals, &image));
    // Compared as numbers this would fail, since a type is not greater than itself; for types the
    // qualifier is answered as equality.
    EXPECT_TRUE(manager->LayerMatches(layer, kPropType, kQualGreater, &image));
    EXPECT_FALSE(manager->LayerMatches(layer, kPropType, kQualLess, &marker));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropType, kQualDiffers, &marker));

    // No layer, no parameters, property 0, 8 and past the table: never.
    SInt32 any = 1;
    EXPECT_FALSE(manager->LayerMatches(nullptr, kPropID, kQualEquals, &any));
    EXPECT_FALSE(manager->LayerMatches(layer, kPropID, kQualEquals, nullptr));
    for (LMProperty property : { 0, 8, 10 })
        EXPECT_FALSE(manager->LayerMatches(layer, property, kQualEquals, &any)) << property;
}

TEST(LayerPropertySearch, NumberQualifiersOnTheCreationId)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    for (int n = 0; n < 6; ++n)
        NamedLayer(doc, "l");
    // Id 4 out of six is among the last 3 (4, 5, 6) but not among the last 2 (5, 6). A multiple of
    // 0 has to come out as no match rather than as a division by zero, and the qualifiers 11 and
    // 19 match nothing even though the id equals the parameter.
    CLayer* four = manager->FindLayer(4);
    struct Case {
        LMQualifier qualifier;
        SInt32 p;
        bool expected;
    } cases[] = { { kQualEquals, 4, true }, { kQualDiffers, 4, false }, { kQualGreater, 3, true },
        { kQualGreaterToo, 4, false }, { kQualLess, 5, true }, { kQualLessToo, 4, false }, { kQualAtLeast, 4, true },
        { kQualAtMost, 3, false }, { kQualAtMostToo, 4, true }, { kQualEven, 0, true }, { kQualOdd, 0, false },
        { kQualMultipleOf, 2, true }, { kQualMultipleOf, 3, false }, { kQualMultipleOf, 0, false },
        { kQualAmongLast, 3, true }, { kQualAmongLast, 2, false }, { 11, 4, false }, { 19, 4, false } };
    for (Case c : cases)
        EXPECT_EQ(manager->LayerMatches(four, kPropID, c.qualifier, &c.p), c.expected)
            << "qualifier " << c.qualifier << " p " << c.p;
}

TEST(LayerPropertySearch, AmongTheLastPicksTheLastPositions)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    for (int n = 0; n < 8; ++n)
        NamedLayer(doc, "l");
    // Collects the matching positions, counted from 1. With 8 layers and p = 3 the match starts at
    // position 8 - 3 + 1 = 6, with p = 4 at position 5.
    auto matching = [&](SInt32 p) {
        std::vector<long> positions;
        for (long n = 1; n <= 8; ++n) {
            if (manager->LayerMatches(manager->GetNthLayer(n), kPropPosition, kQualAmongLast, &p))
                positions.push_back(n);
        }
        return positions;
    };
    EXPECT_EQ(matching(3), (std::vector<long> { 6, 7, 8 }));
    EXPECT_EQ(matching(4), (std::vector<long> { 5, 6, 7, 8 }));
}

TEST(LayerPropertySearch, LockOpacityAndTimes)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* base = NamedLayer(doc, "base");
    CLayer* layer = NamedLayer(doc, "later");
    layer->Lock();
    // The qualifiers fall into four groups: true for the locked layer, true for the unlocked one,
    // true for both and false for both. The lock state needs no parameter, so nullptr is accepted
    // here although kPropID rejects it.
    struct LockCase {
        LMQualifier qualifier;
        bool lockedMatches;
        bool unlockedMatches;
    } lockCases[] = { { 4, true, false }, { 9, true, false }, { 15, true, false }, { 18, true, false },
        { 5, false, true }, { 8, false, true }, { 12, false, true }, { 14, false, true }, { 10, true, true },
        { 16, true, true }, { 17, true, true }, { 7, false, false }, { 13, false, false } };
    for (const LockCase& c : lockCases) {
        EXPECT_EQ(manager->LayerMatches(layer, kPropLocked, c.qualifier, nullptr), c.lockedMatches) << c.qualifier;
        EXPECT_EQ(manager->LayerMatches(base, kPropLocked, c.qualifier, nullptr), c.unlockedMatches) << c.qualifier;
    }

    // A transparent layer's opacity counts as 0.
    SInt32 zero = 0, hundred = 100, one = 1;
    base->SetLayerTransparency(true);
    EXPECT_TRUE(manager->LayerMatches(base, kPropOpacity, kQualEquals, &zero));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropOpacity, kQualEquals, &hundred));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropOpacity, kQualAmongLast, &one));

    // Times are cut to whole milliseconds toward zero before they are compared.
    base->GetTimeStamp()->SetMicroseconds(SInt64(1000000));
    // This is 2,999 microseconds after base. Cut to whole milliseconds that is 2,000, so 2,000
    // matches and 3,000 does not; the parameters stay in microseconds. The absolute time 1,002,999
    // is matched by 1,002,000 in the same way.
    layer->GetTimeStamp()->SetMicroseconds(SInt64(1002999));
    SInt64 two = 2000, three = 3000, absolute = 1002000;
    EXPECT_TRUE(manager->LayerMatches(layer, kPropRelativeTime, kQualEquals, &two));
    EXPECT_FALSE(manager->LayerMatches(layer, kPropRelativeTime, kQualEquals, &three));
    EXPECT_TRUE(manager->LayerMatches(layer, kPropAbsoluteTime, kQualEquals, &absolute));
    // Puts base later than the layer: 1,002,999 - 1,004,999 = -2,000, so a relative time can be
    // negative.
    base->GetTimeStamp()->SetMicroseconds(SInt64(1004999));
    SInt64 minusTwo = -2000;
    EXPECT_TRUE(manager->LayerMatches(layer, kPropRelativeTime, kQualEquals, &minusTwo));
}

TEST(LayerPropertySearch, RelativeTimeNeedsATimeBase)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* video = doc.Add(new CVideoLayer(manager));
    SInt64 zero = 0;
    // The video layer is the only one and gives no time base, so even a relative time of 0 does
    // not match.
    EXPECT_FALSE(manager->LayerMatches(video, kPropRelativeTime, kQualEquals, &zero));
}

TEST(LayerUserDataSearch, TextItemsCompareAsTextAndOthersAsNumbers)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* layer = NamedLayer(doc, "a");
    NamedLayer(doc, "b");
    layer->AttachUserData(new CStringVariable(CBetterString("Stain"), 0, CBetterString("DAPI")));
    layer->AttachUserData(new CFloatVariable(CBetterString("Exposure"), 0, 250.0));
    PText lower("dapi"), upper("DAPI"), pi("PI");
    // Unlike layer names, text items are compared with case, and so are the names of the items:
    // "stain" does not find "Stain".
    EXPECT_FALSE(manager->LayerMatches(layer, CBetterString("Stain"), kQualEquals, lower.bytes));
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Stain"), kQualEquals, upper.bytes));
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Stain"), kQualEndsWith, pi.bytes));
    EXPECT_FALSE(manager->LayerMatches(layer, CBetterString("stain"), kQualEquals, upper.bytes));

    double limit = 200.0, exact = 250.0, fifty = 50.0;
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Exposure"), kQualGreater, &limit));
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Exposure"), kQualEquals, &exact));
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Exposure"), kQualMultipleOf, &fifty));
    EXPECT_TRUE(manager->LayerMatches(layer, CBetterString("Exposure"), kQualEven, &fifty));

    // Selects layer a, whose exposure of 250 is at least 200; layer b has no such item and is
    // passed over. The search for the name below adds b to the selection instead of replacing it,
    // so the count goes from 1 to 2.
    manager->HiliteLayersMatching(CBetterString("Exposure"), kQualAtLeast, &limit);
    EXPECT_EQ(manager->CountSelections(), 1);
    EXPECT_TRUE(layer->IsSelected());
    PText b("B");
    manager->HiliteLayersMatching(kPropName, kQualEquals, b.bytes);
    EXPECT_EQ(manager->CountSelections(), 2);
}

TEST(LayerCriteriaWalks, FourBitCriteriaCountAndWalkTheList)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* video = doc.Add(new CVideoLayer(manager));
    CLayer* image = NamedLayer(doc, "image");
    CLayer* marker = doc.Add(new CLayer(manager, kMarkerLayer, 1));
    CLayer* last = NamedLayer(doc, "last");
    marker->Select();
    last->Select();
    // Bits set together must all hold: marker-only with not-marker leaves no layer, and selected
    // with not-marker leaves just last, since the other selected layer is the marker. Criteria 0
    // asks for nothing and takes all four.
    struct Case {
        long criteria;
        long count;
    } cases[] = { { 0, 4 }, { kCritSelected, 2 }, { kCritMarkerOnly, 1 }, { kCritNotMarker, 3 },
        { kCritMarkerOnly | kCritNotMarker, 0 }, { kCritNoVideo, 3 }, { kCritSelected | kCritNotMarker, 1 } };
    for (const Case& c : cases)
        EXPECT_EQ(CountLayersByCrit(manager, c.criteria), c.count) << c.criteria;

    EXPECT_EQ(FindFirstLayerByCrit(manager, kCritNoVideo), image);
    EXPECT_EQ(FindFirstLayerByCrit(manager, kCritMarkerOnly | kCritNotMarker), nullptr);
    EXPECT_EQ(FindLayerBelowByCrit(manager, image, kCritSelected), marker);
    // Without a start layer the walk down begins at the first layer and the walk up at the last. A
    // given start is not itself a candidate: going up from last with not-marker skips last and the
    // marker and gives image.
    EXPECT_EQ(FindLayerBelowByCrit(manager, nullptr, 0), video);
    EXPECT_EQ(FindLayerBelowByCrit(manager, last, 0), nullptr);
    EXPECT_EQ(FindLayerAboveByCrit(manager, nullptr, 0), last);
    EXPECT_EQ(FindLayerAboveByCrit(manager, last, kCritNotMarker), image);
    EXPECT_EQ(FindLayerAboveByCrit(manager, image, kCritNoVideo), nullptr);
}

TEST(LayerCriteriaWalks, ThreeLayerDocumentWithVideo)
{
    Document doc;
    doc.Add(new CVideoLayer(doc.Manager()));
    NamedLayer(doc, "a");
    NamedLayer(doc, "b");
    // Written as numbers, the criteria tie down the bit values and not just the names. With 8 the
    // video layer drops out, 3 - 1 = 2, and no layer meets both bits of 6.
    EXPECT_EQ(CountLayersByCrit(doc.Manager(), 6), 0);
    EXPECT_EQ(CountLayersByCrit(doc.Manager(), 8), 2);
}

// Outline tracing on a 1-bit image.

class OneBitPort {
public:
    OneBitPort(short width, short height)
    {
        Rect bounds = { 0, 0, height, width };
        image = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
        CGWLocker locker(image.get(), false);
        image->Clear();
    }
    void Set(short x, short y)
    {
        CGWLocker locker(image.get(), false);
        // A 1-bit image's index 0 is black: the set bit.
        image->SetIndexValueOfPixel((unsigned long)x, (unsigned long)y, 0);
    }
    // Whoever calls Trace has to dispose of region. It is nullptr when the start is not beside an
    // object's boundary, and then there is nothing to dispose of.
    struct Result {
        RgnHandle region;
        long horizontal, vertical, corners;
    };
    Result Trace(short x, short y)
    {
        CGWLocker locker(image.get(), false);
        Result r { nullptr, 0, 0, 0 };
        r.region = TraceOneObject(x, y, &r.horizontal, &r.vertical, &r.corners, image->GetGWorldPort());
        return r;
    }
    std::unique_ptr<CGWorld> image;
};

TEST(TraceOneObject, WalksAroundASinglePixel)
{
    OneBitPort port(20, 20);
    port.Set(10, 10);
    auto r = port.Trace(9, 10);
    ASSERT_NE(r.region, nullptr);
    EXPECT_FALSE(EmptyRgn(r.region));
    // The counts fit the unit edges in each direction less one for each corner: a single pixel has
    // 2 horizontal edges and 4 corners, 2 - 4 = -2, and the same vertically. A negative count is
    // therefore no sign of failure. The trace starts at the clear pixel just left of the object.
    EXPECT_EQ(r.horizontal, -2);
    EXPECT_EQ(r.vertical, -2);
    EXPECT_EQ(r.corners, 4);
    DisposeRgn(r.region);
}

TEST(TraceOneObject, WalksAroundABlockAndAnLShape)
{
    OneBitPort port(20, 20);
    for (short y = 10; y <= 11; ++y) {
        for (short x = 10; x <= 11; ++x)
            port.Set(x, y);
    }
    auto r = port.Trace(9, 10);
    ASSERT_NE(r.region, nullptr);
    EXPECT_EQ(r.horizontal, 0);
    EXPECT_EQ(r.vertical, 0);
    EXPECT_EQ(r.corners, 4);
    // Eight one-pixel moves: the straight steps and corners add up to the perimeter.
    EXPECT_EQ(r.horizontal + r.vertical + 2 * r.corners, 8);
    DisposeRgn(r.region);

    // An L: a 3-pixel column with one pixel to its right at the bottom has six corners.
    OneBitPort l(20, 20);
    for (short y = 5; y <= 7; ++y)
        l.Set(5, y);
    l.Set(6, 7);
    auto lr = l.Trace(4, 5);
    ASSERT_NE(lr.region, nullptr);
    // Five corners turn outward and one inward, in the notch beside the column, and both kinds are
    // counted.
    EXPECT_EQ(lr.corners, 6);
    DisposeRgn(lr.region);
}

TEST(TraceOneObject, AStartOffTheBoundaryGivesNothing)
{
    OneBitPort port(20, 20);
    for (short y = 2; y <= 8; ++y) {
        for (short x = 2; x <= 8; ++x)
            port.Set(x, y);
    }
    EXPECT_EQ(port.Trace(4, 4).region, nullptr); // inside the solid area
    EXPECT_EQ(port.Trace(14, 14).region, nullptr); // in the clear
    // An object touching the image's edge: pixels outside read as clear.
    OneBitPort edge(4, 4);
    edge.Set(0, 0);
    // The start lies outside the image, to the left of its corner pixel, yet the outline closes
    // with the same four corners as that of a lone pixel in the middle.
    auto r = edge.Trace(-1, 0);
    ASSERT_NE(r.region, nullptr);
    EXPECT_EQ(r.corners, 4);
    DisposeRgn(r.region);
}

} // namespace
