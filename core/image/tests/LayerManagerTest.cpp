/*
 * Builds small documents and checks how a layer manager keeps its list: membership, order,
 * selection, drawing, menu, and moving or copying layers to another document. A listener attached
 * to the manager records four-letter codes, and many tests compare those as well as the resulting
 * list, so the moment of attaching decides what is counted. Positions count from 1 at the top of
 * the list. Drawing is compared with a composite computed here by plain arithmetic. The transfer
 * tests answer the question about fitting either through an installed function or through events
 * queued before the call, since the dialog runs inside it.
 */
#include "LayerTestSupport.h"
#include "OverlayTestSupport.h"
#include "PostedDialogFixture.h"

#include "controls/ProgressDialog.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayerLocker.h"
#include "image/CVideoLayer.h"
#include "image/CropParameters.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace layer_test;

namespace {

using Codes = std::vector<std::string>;

// The layer is added first and named afterwards, so listeners hear of the adding before the name,
// and in a list sorted by name it is the naming that brings the layer to its final place.
CLayer* NamedLayer(Document& doc, const char* name, short depth = 8)
{
    auto* layer = doc.Add(new CLayer(doc.Manager(), kImageLayer, depth));
    layer->SetLayerName(CBetterString(name));
    return layer;
}

// Reads the list from top to bottom; the index runs from 1 to the count, both included.
std::vector<std::string> NamesOf(CLayerManager* manager)
{
    std::vector<std::string> names;
    for (long n = 1; n <= manager->CountLayers(); ++n) {
        CBetterString name;
        manager->GetNthLayer(n)->GetLayerName(name);
        names.emplace_back(static_cast<const char*>(name));
    }
    return names;
}

// Records what the document's layer manager tells its dependents.
struct Listener {
    // Recording starts here, so whatever a test does before it makes its Listener is left out of
    // the counts.
    explicit Listener(CLayerManager* manager) { recorder.DependUpon(manager); }
    // Returns the matching codes in a list, so a test can count one code without depending on the
    // others sent around it.
    Codes Only(const std::string& code) const
    {
        Codes found;
        for (const std::string& c : recorder.codes) {
            if (c == code)
                found.push_back(c);
        }
        return found;
    }
    CodeRecorder recorder;
};

// The first layer becomes current by itself and gets ID 1. When it is deleted no layer is left to
// select, so the removal is announced without a selection code.
TEST(LayerManagerMembership, FirstLayerIsCurrentWithIdOneAndDeletingItEmptiesTheList)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    Listener listener(manager);
    CLayer* layer = NamedLayer(doc, "only");
    EXPECT_EQ(layer->GetLayerID(), 1);
    EXPECT_EQ(manager->GetTopLayer(), layer);
    EXPECT_EQ(manager->GetLastAddedLayer(), layer);
    // The array's insertion notice and the layer's own codes are forwarded too.
    EXPECT_EQ(listener.recorder.codes, (Codes { "ARR0", "Lay+", "LayS", "LayN" }));

    listener.recorder.Clear();
    manager->DeleteLayer(layer);
    EXPECT_EQ(manager->CountLayers(), 0);
    EXPECT_EQ(manager->GetTopLayer(), nullptr);
    EXPECT_EQ(manager->GetLastAddedLayer(), nullptr);
    EXPECT_EQ(listener.Only("Lay-").size(), 1u);
    EXPECT_EQ(listener.Only("LayS").size(), 0u);
}

// The three layers stand in the order they were added, a, b, c. Removing the second or third makes
// the one above current without a word; removing the first has no layer above it, so the second
// takes over and LayS is sent once.
TEST(LayerManagerMembership, RemovingTheCurrentLayerSelectsTheOneAboveAndTellsOnlyForTheTop)
{
    struct Case {
        long current; // 1-based
        long expectedCurrent; // after removal, 1-based in the old list
        size_t layS;
    } cases[] = { { 2, 1, 0 }, { 1, 2, 1 }, { 3, 2, 0 } };
    for (const Case& c : cases) {
        Document doc;
        CLayerManager* manager = doc.Manager();
        CLayer* layers[3] = { NamedLayer(doc, "a"), NamedLayer(doc, "b"), NamedLayer(doc, "c") };
        // Selected before the listener is made, so the LayS counted later can only come from the
        // removal.
        manager->SelectLayer(layers[c.current - 1]);
        Listener listener(manager);
        // RemoveLayer takes the layer out of the list without deleting it, which is why the test
        // deletes it at the end of the round. DeleteLayer does both.
        manager->RemoveLayer(layers[c.current - 1], false);
        EXPECT_EQ(manager->GetTopLayer(), layers[c.expectedCurrent - 1]) << "current " << c.current;
        EXPECT_EQ(listener.Only("LayS").size(), c.layS) << "current " << c.current;
        EXPECT_EQ(manager->CountLayers(), 2);
        EXPECT_TRUE(manager->IsLayersMenuStale());
        delete layers[c.current - 1];
    }
}

// Lay* opens the removal and LayZ closes it, with one lyrx for each of the three layers between
// them.
TEST(LayerManagerMembership, RemoveAllDeletesEveryLayerBetweenItsTwoCodes)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    for (const char* name : { "a", "b", "c" })
        NamedLayer(doc, name);
    // Chosen by hand so that the test can see the reference cleared along with its layer.
    manager->SetTimeBaseLayer(manager->GetNthLayer(2));
    Listener listener(manager);
    manager->RemoveAll();
    EXPECT_EQ(manager->CountLayers(), 0);
    EXPECT_EQ(manager->GetTopLayer(), nullptr);
    EXPECT_EQ(manager->GetTimeBaseLayer(), nullptr);
    ASSERT_FALSE(listener.recorder.codes.empty());
    EXPECT_EQ(listener.recorder.codes.front(), "Lay*");
    EXPECT_EQ(listener.recorder.codes.back(), "LayZ");
    EXPECT_EQ(listener.Only("lyrx").size(), 3u);
}

// Layers made by the manager itself, one with an empty name and one with a given name. The second
// layer of the document has ID 2, so its made-up name has to end in 2 and have something in front
// of it.
TEST(LayerManagerMembership, AddNewLayerIsQuietUntilAddedAndNamesUnnamedLayersByTheirId)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    NamedLayer(doc, "first");
    Listener listener(manager);
    // The name is a Pascal string whose length byte is 0, that is, an empty one.
    CLayer* layer = manager->AddNewLayer(kImageLayer, 8, reinterpret_cast<ConstStr255Param>("\0"), true);
    // Nothing of the layer's own making (its name) is heard; 'Lay+' comes from the add and once more after it.
    EXPECT_EQ(listener.recorder.codes, (Codes { "ARR0", "Lay+", "Lay+" }));
    // The layer is prepared in silence, so broadcasting has to be on again when the call returns.
    EXPECT_TRUE(manager->IsBroadcasting());
    CBetterString name;
    layer->GetLayerName(name);
    EXPECT_TRUE(name.EndsWith(CBetterString("2"))) << static_cast<const char*>(name);
    EXPECT_GT(name.length(), 1);
    EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(3, 3), 0);

    // The first byte is the length, 5. The search below finds the layer by NAMED, as case does not
    // count.
    Str255 given = "\x05named";
    CLayer* video = manager->AddNewLayer(kVideoLayer, 0, given, false);
    EXPECT_NE(dynamic_cast<CVideoLayer*>(video), nullptr);
    EXPECT_EQ(manager->FindLayerByName(reinterpret_cast<ConstStr255Param>("\x05NAMED")), video);
}

// A listener that fails when it hears of the new layer: the layer leaves the document again and the document's
// changed state is as it was, whichever of the two announcements failed.
TEST(LayerManagerMembership, AddNewLayerThatAListenerRefusesLeavesTheDocumentAsItWas)
{
    // The new layer is announced by Lay+ twice, and the refuser fails at the first or at the
    // second. Both must be undone in the same way.
    for (const int refuseAt : { 1, 2 }) {
        SCOPED_TRACE(refuseAt);
        Document doc;
        CLayerManager* manager = doc.Manager();
        CLayer* first = NamedLayer(doc, "first");
        // Set to unchanged first; otherwise a changed state left by adding the first layer would
        // hide one left behind by the failed call.
        manager->SetChanged(false);
        LayerRefuser refuser(refuseAt);
        refuser.DependUpon(manager);
        Str255 name = "\x03new";
        // The listener's failure reaches the caller as an exception, after the new layer has been
        // taken out again.
        EXPECT_THROW(manager->AddNewLayer(kImageLayer, 8, name, true), CException);
        EXPECT_EQ(manager->CountLayers(), 1);
        EXPECT_EQ(manager->FindLayerByName(name), nullptr);
        EXPECT_EQ(manager->GetTopLayer(), first);
        EXPECT_FALSE(manager->GetChanged());
    }
}

// Finding by name answers the first layer of the list with the name, in any case, as the names are now.
TEST(LayerManagerMembership, FindingByNameFollowsRenamesRemovalsAndSharedNames)
{
    // The same names are looked up before and after renaming and removing, so an answer remembered
    // from an earlier search would be caught.
    Document doc;
    CLayerManager* manager = doc.Manager();
    // FindLayerByName takes a Pascal string, so the C string is converted for each search.
    auto find = [&](const char* name) {
        Str255 text;
        CBetterString(name).GetPStr(text);
        return manager->FindLayerByName(text);
    };
    CLayer* red = NamedLayer(doc, "Red");
    CLayer* green = NamedLayer(doc, "green");
    EXPECT_EQ(find("RED"), red);
    EXPECT_EQ(find("green"), green);
    EXPECT_EQ(find("blue"), nullptr);

    // After a rename the old name must find nothing at once, and the new one must find the layer.
    green->SetLayerName(CBetterString("blue"));
    EXPECT_EQ(find("green"), nullptr);
    EXPECT_EQ(find("Blue"), green);

    // Two layers of one name: the first in the list, and the other once the first is gone.
    red->SetLayerName(CBetterString("BLUE"));
    // Asks the list which of the two comes first instead of assuming it, so the test holds
    // wherever new layers are put.
    CLayer* first = manager->GetNthLayer(1);
    CLayer* second = first == red ? green : red;
    EXPECT_EQ(find("blue"), first);
    // Taken out but not yet deleted, so the search that follows runs while the removed layer still
    // exists under the shared name.
    manager->RemoveLayer(first, false);
    EXPECT_EQ(find("blue"), second);
    delete first;

    // The literal is split after the escape because d is a hexadecimal digit and would otherwise
    // be read as part of it. The byte 0x8E is an accented e in Mac Roman, which must not match a
    // plain e, while R and r do match.
    CLayer* added = NamedLayer(doc, "r\x8E" "d");
    EXPECT_EQ(find("R\x8E" "d"), added);
    EXPECT_EQ(find("red"), nullptr) << "accents count";
}

// What happens to a layer is heard by those who listen to its manager, next to the manager's own
// notices. Five codes are each expected exactly once.
TEST(LayerManagerForwarding, LayerCodesReachTheDocumentsListenersUnlessBroadcastingIsOff)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* layer = NamedLayer(doc, "a");
    Listener listener(manager);
    layer->Lock();
    // This also sends something, and since the five codes checked by name account for five
    // records, the total has to be more than five.
    layer->AttachUserData(new CFloatVariable(CBetterString("x"), 0, 1.0));
    manager->NotifyLayersModified('abcd');
    manager->NotifyLayersAdded();
    manager->BroadcastHiliteChange();
    EXPECT_EQ(listener.Only("La()").size(), 1u);
    EXPECT_EQ(listener.Only("abcd").size(), 1u);
    EXPECT_EQ(listener.Only("La++").size(), 1u);
    EXPECT_EQ(listener.Only(CodeText(kLayerImageLoaded)).size(), 1u);
    EXPECT_EQ(listener.Only("La01").size(), 1u);
    // The user-data list's own change reached the manager and was passed on.
    EXPECT_GT(listener.recorder.codes.size(), 5u);
}

// Order and sorting.

TEST(LayerManagerSorting, NewLayersGoWhereTheOrderPutsThem)
{
    // The names b, c, a are added in that order and get the IDs 1, 2 and 3. Sorting by ID and not
    // sorting therefore give the same list, and sorting by ID in reverse gives the same as putting
    // new layers on top.
    struct Case {
        SortOrder order;
        bool reverse;
        std::vector<std::string> expected;
    } cases[] = {
        { kSortNone, false, { "b", "c", "a" } },
        { kSortNewOnTop, false, { "a", "c", "b" } },
        { kSortByID, false, { "b", "c", "a" } },
        { kSortByID, true, { "a", "c", "b" } },
        { kSortByName, false, { "a", "b", "c" } },
        { kSortByName, true, { "c", "b", "a" } },
    };
    for (const Case& c : cases) {
        Document doc;
        // The order is set while the list is empty, so the test covers the placing of new layers
        // and not the sorting of existing ones.
        doc.Manager()->SetSorting(c.order, true, c.reverse);
        for (const char* name : { "b", "c", "a" })
            NamedLayer(doc, name);
        EXPECT_EQ(NamesOf(doc.Manager()), c.expected) << "order " << c.order << (c.reverse ? " reversed" : "");
    }
}

// Eleven names are added in mixed order, with c and m given twice. The names alone cannot tell two
// equal ones apart, so the layer pointers are compared as well.
TEST(LayerManagerSorting, BinaryInsertKeepsAByNameListSortedAndPutsEqualNamesFirst)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    manager->SetSorting(kSortByName, true, false);
    // Sorted, these read a, b, c, c, d, k, m, m, q, x, z, which puts the two layers named c at
    // positions 3 and 4.
    const char* names[] = { "m", "c", "x", "a", "q", "c", "z", "b", "k", "m", "d" };
    std::vector<CLayer*> added;
    for (const char* name : names)
        added.push_back(NamedLayer(doc, name));
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesOf(manager), expected);
    // The second "c" and the second "m" went before the first ones.
    EXPECT_EQ(manager->GetNthLayer(3), added[5]);
    // The c added second, added[5], stands at 3 and the first, added[1], at 4. A layer that is
    // inserted goes before its equals, whereas sorting a whole list keeps them in their old order.
    EXPECT_EQ(manager->GetNthLayer(4), added[1]);
    // Finding by ID must not depend on where sorting has put the layer.
    EXPECT_EQ(manager->FindLayer(added[9]->GetLayerID()), added[9]);
}

// The list same, alpha, same becomes alpha, same, same, with the two equal names in their old
// order and one notice for the whole sort.
TEST(LayerManagerSorting, SortingIsStableAndRenamesMoveALayerUnlessDeferred)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* first = NamedLayer(doc, "same");
    NamedLayer(doc, "alpha");
    CLayer* second = NamedLayer(doc, "same");
    Listener listener(manager);
    manager->SetSorting(kSortByName, true, false);
    EXPECT_EQ(listener.Only("L<><").size(), 1u);
    EXPECT_EQ(manager->GetNthLayer(2), first);
    EXPECT_EQ(manager->GetNthLayer(3), second);

    // Selected before the rename to show that the current layer follows the object and not its
    // position: the layer moves to the top and stays current.
    manager->SelectLayer(second);
    second->SetLayerName(CBetterString("aaa"));
    EXPECT_EQ(manager->GetNthLayer(1), second);
    EXPECT_EQ(manager->GetTopLayer(), second);

    // While sorting is deferred the renamed layer stays third. Turning the deferral off sorts at
    // once, and 0 comes before the letters.
    manager->DeferSorting(true);
    first->SetLayerName(CBetterString("0"));
    EXPECT_EQ(manager->GetNthLayer(3), first);
    manager->DeferSorting(false);
    EXPECT_EQ(manager->GetNthLayer(1), first);
}

// The marker is added first and has the later time. By type the image comes first, and by time in
// reverse the later stamp, the marker's, comes first.
TEST(LayerManagerSorting, TypeAndTimeOrders)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* marker = doc.Add(new CLayer(manager, kMarkerLayer, 1));
    CLayer* image = NamedLayer(doc, "image");
    // In microseconds; just their order matters here.
    SInt64 early = 5000, late = 9000;
    marker->GetTimeStamp()->SetMicroseconds(late);
    image->GetTimeStamp()->SetMicroseconds(early);
    manager->SetSorting(kSortByType, true, false);
    EXPECT_EQ(manager->GetFirstLayer(), image);
    manager->SetSorting(kSortByTime, true, true);
    EXPECT_EQ(manager->GetFirstLayer(), marker);
    EXPECT_EQ(manager->GetNthSortedLayer(2), image);
}

// Layer a is current, as it was added first. Moving b forward changes the order and sends ARR2 but
// no selection code. Sending b backward again sends LayS once, and the data of that last notice is
// the current layer a.
TEST(LayerManagerOrder, MovingForwardIsSilentAndSendingBackwardTellsTheCurrentLayer)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* a = NamedLayer(doc, "a");
    CLayer* b = NamedLayer(doc, "b");
    Listener listener(manager);
    manager->MoveForward(b);
    EXPECT_EQ(manager->GetFirstLayer(), b);
    EXPECT_TRUE(listener.Only("LayS").empty());
    EXPECT_EQ(listener.Only("ARR2").size(), 1u);
    manager->SendBackward(b);
    EXPECT_EQ(manager->GetBottomLayer(), b);
    ASSERT_EQ(listener.Only("LayS").size(), 1u);
    EXPECT_EQ(listener.recorder.data.back(), a);
}

// The list is video, a, marker from top to bottom. Given no layer, GetLayerAbove starts from below
// the list and answers the marker, and GetLayerBelow starts from above it and answers the video
// layer. Past either end, or with an index of 0 or 4, the answer is null.
TEST(LayerManagerOrder, NavigationAndCriteriaWalks)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* video = doc.Add(new CVideoLayer(manager));
    CLayer* a = NamedLayer(doc, "a");
    CLayer* marker = doc.Add(new CLayer(manager, kMarkerLayer, 1));
    EXPECT_EQ(manager->GetLayerAbove(nullptr), marker);
    EXPECT_EQ(manager->GetLayerBelow(nullptr), video);
    EXPECT_EQ(manager->GetLayerAbove(video), nullptr);
    EXPECT_EQ(manager->GetLayerBelow(marker), nullptr);
    EXPECT_EQ(manager->GetNextLayer(nullptr), nullptr);
    EXPECT_EQ(manager->GetNthLayer(0), nullptr);
    EXPECT_EQ(manager->GetNthLayer(4), nullptr);
    // The time base is the first layer that is not a video layer.
    EXPECT_EQ(manager->GetTimeBaseLayer(), a);
    // The second argument restricts the walk to layers that match: 0x2 passes over video and a to
    // reach the marker, and 0x1 goes up from the marker to a.
    EXPECT_EQ(manager->GetLayerBelow(nullptr, 0x2), marker);
    EXPECT_EQ(manager->GetLayerAbove(marker, 0x1), a);

    // Type bits, and the lock and selection conditions.
    struct Case {
        // Criteria are bits that can be combined: type bits say which layers qualify, and a lock
        // condition narrows them further. With 0x3FFF the three layers match; the locked and
        // unlocked conditions split them into 1 and 2. Without any bit nothing matches.
        unsigned long criteria;
        long count;
    } cases[] = { { kCritEveryLayerButVideo, 2 }, { 0x800, 1 }, { 0x3FFF, 3 }, { kCritEverySelectedLayer, 1 },
        { 0x3FFF | kCritLockedOnly, 1 }, { 0x3FFF | kCritUnlockedOnly, 2 }, { 0, 0 } };
    // Makes a the one selected layer, which the case for selected layers counts.
    manager->HiliteLayer(a);
    for (const Case& c : cases)
        EXPECT_EQ(manager->CountLayers(c.criteria), c.count) << std::hex << c.criteria;
    EXPECT_EQ(manager->CountSelections(), 1);
    manager->HiliteAllLayers();
    EXPECT_EQ(manager->CountSelections(), 3);
    // Cleared first, so that what is selected afterwards comes from HiliteLayersMatching alone.
    manager->UnhiliteAllLayers();
    manager->HiliteLayersMatching(0x2);
    EXPECT_TRUE(marker->IsSelected());
    EXPECT_FALSE(a->IsSelected());
}

// The callback deletes b in the middle of the walk. The walk still has to reach c and d, neither
// skipping one nor touching the deleted layer.
TEST(LayerManagerOrder, SelectedLayerWalkSurvivesRemovals)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    for (const char* name : { "a", "b", "c", "d" })
        NamedLayer(doc, name)->Select();
    // Static because the callback captures nothing and could not reach a local variable; cleared
    // because it keeps its contents if the test is run again.
    static std::vector<std::string> visited;
    visited.clear();
    manager->ForEachSelectedLayerDo(
        [](CLayer* layer, long data) {
            // The name is copied out before the layer may be deleted.
            CBetterString name;
            layer->GetLayerName(name);
            visited.emplace_back(static_cast<const char*>(name));
            if (name == CBetterString("b"))
                reinterpret_cast<CLayerManager*>(data)->DeleteLayer(layer);
        },
        reinterpret_cast<long>(manager));
    // The manager's pointer travels in the long argument, so a long has to be as wide as a
    // pointer.
    EXPECT_EQ(visited, (std::vector<std::string> { "a", "b", "c", "d" }));
    EXPECT_EQ(manager->CountLayers(), 3);
}

// Drawing.

TEST(LayerManagerDrawing, OnlyLayersFromTheCurrentOneDownToTheFirstOpaqueOneAreDrawn)
{
    // Counting starts at the current layer, goes down and stops with the first opaque one. With
    // top or middle current and opaque that is 1 layer; with middle at 50 per cent it is middle
    // and bottom, so 2.
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* top = NamedLayer(doc, "top");
    CLayer* middle = NamedLayer(doc, "middle");
    CLayer* bottom = NamedLayer(doc, "bottom");
    EXPECT_EQ(manager->CountLayersToDraw(), 1);
    manager->SelectLayer(middle);
    EXPECT_EQ(manager->CountLayersToDraw(), 1);
    middle->SetLayerOpacity(50);
    EXPECT_EQ(manager->FindFirstOpaqueLayer(), bottom);
    EXPECT_EQ(manager->CountLayersToDraw(), 2);
    // With no opaque layer left, the search still answers the lowest layer, so the number to draw
    // stays at 2.
    bottom->SetLayerTransparency(true);
    EXPECT_EQ(manager->FindFirstOpaqueLayer(), bottom);
    EXPECT_EQ(manager->CountLayersToDraw(), 2);
    // Hidden because it lies above the current layer, although it is opaque itself.
    EXPECT_FALSE(top->LayerVisible());
    EXPECT_TRUE(bottom->LayerVisible());
}

// Sets each pixel from a function of its position. As in the loops over the layers below, the
// image is taken to start at 0, 0.
void Fill(CLayer* layer, RGB8 (*colour)(short x, short y))
{
    CGWLocker locker(layer->GetImage(), false);
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    for (short y = 0; y < bounds.bottom; ++y) {
        for (short x = 0; x < bounds.right; ++x)
            layer->GetImage()->SetColourValueOfPixel((unsigned long)x, (unsigned long)y, ToColour(colour(x, y)));
    }
}

// Over 8 by 6 pixels red reaches 140 and green 150, and blue falls to 130, so the components need
// no clamping.
RGB8 BottomColour(short x, short y)
{
    return { 20 * x, 30 * y, 200 - 10 * x };
}

// Used for the layers that must not be drawn. No layer of the expected composite can produce this
// colour, so any trace of it means that a hidden layer was drawn.
RGB8 HiddenColour(short, short)
{
    return { 1, 1, 1 };
}

// White every other pixel, so that what is below shows through there.
RGB8 TransparentColour(short x, short y)
{
    // Where x + y is odd the pixel is white, as at (1, 0); where it is even it has a colour, and
    // (0, 0) is { 90, 0, 17 }.
    return (x + y) % 2 ? RGB8 { 255, 255, 255 } : RGB8 { 90 + x, 5 * y, 17 };
}

// Red runs from 250 down to 201 and green from 0 to 55, so mixed values vary with the position
// too.
RGB8 BlendColour(short x, short y)
{
    return { 250 - 7 * x, 11 * y, 128 };
}

// The diagonal and the last column, 12 pixels of the 48.
bool MarkerBit(short x, short y)
{
    return x == y || x == 7;
}

const RGB8 kMarkerColour = { 255, 0, 40 };

// The composite computed here without QuickDraw: copy at the bottom, white left out of the transparent layer,
// the blend weighed by 40 per cent, the marker's set pixels painted in its colour.
RGB8 ReferenceComposite(short x, short y)
{
    // At (1, 0) the bottom is { 20, 0, 190 }, the transparent layer is white and left out, and the
    // blend is { 243, 0, 128 }. Mixed at 0.4 and 0.6, red is 97.2 + 12 = 109.2 and blue 51.2 + 114
    // = 165.2, so the result is { 109, 0, 165 }.
    RGB8 result = BottomColour(x, y);
    RGB8 t = TransparentColour(x, y);
    if (!(t == RGB8 { 255, 255, 255 }))
        result = t;
    // 40 per cent of 65535 is 26214, the same weight that the drawing uses.
    const long weight = 40L * 65535 / 100;
    RGB8 s = BlendColour(x, y);
    auto mix = [&](int source, int destination) {
        // Multiplying by 257 widens 8 bits to 16, 255 becoming 65535, and the last division
        // narrows them again; both divisions round down. The sum can reach 65535 * 65535, which
        // needs a long of more than 32 bits.
        return int((long(source) * 257 * weight + long(destination) * 257 * (65535 - weight)) / 65535 / 257);
    };
    result = { mix(s.r, result.r), mix(s.g, result.g), mix(s.b, result.b) };
    // Comes last because the marker layer lies on top of the others, and its colour replaces the
    // mixture instead of being blended.
    if (MarkerBit(x, y))
        result = kMarkerColour;
    return result;
}

// Six layers, of which four are drawn. The one above the current marker layer is left out, and so
// is the one below the opaque bottom layer; both are filled with the hidden colour.
TEST(LayerManagerDrawing, RenderLayersComposesTheVisibleLayersPixelExactly)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* above = NamedLayer(doc, "above", 32);
    CLayer* marker = doc.Add(new CLayer(manager, kMarkerLayer, 1));
    CLayer* blend = NamedLayer(doc, "blend", 32);
    CLayer* see = NamedLayer(doc, "transparent", 32);
    CLayer* bottom = NamedLayer(doc, "bottom", 32);
    CLayer* hidden = NamedLayer(doc, "hidden", 32);
    Fill(above, HiddenColour);
    Fill(blend, BlendColour);
    Fill(see, TransparentColour);
    Fill(bottom, BottomColour);
    Fill(hidden, HiddenColour);
    {
        CGWLocker locker(marker->GetImage(), false);
        // Cleared first, so that just the pixels set in the loop belong to the marker and the
        // layers below show through elsewhere.
        marker->GetImage()->Clear();
        for (short y = 0; y < 6; ++y) {
            for (short x = 0; x < 8; ++x) {
                if (MarkerBit(x, y))
                    marker->GetImage()->SetIndexValueOfPixel((unsigned long)x, (unsigned long)y, 0); // black
            }
        }
    }
    RGBColor markerColour = ToColour(kMarkerColour);
    marker->SetMarkerColour(&markerColour);
    marker->SetLayerTransparency(true);
    blend->SetLayerOpacity(40);
    see->SetLayerTransparency(true);
    // Makes the marker layer the top of what is drawn.
    manager->SelectLayer(marker);
    ASSERT_EQ(manager->CountLayersToDraw(), 4);

    Rect frame = { 0, 0, 6, 8 };
    CGWorld window(&frame, 32, nullptr, 0);
    {
        CGWLocker locker(&window, true);
        // The window starts out grey, so a pixel that the composite fails to cover would show.
        RGBColor grey = { 0x4000, 0x4000, 0x4000 };
        RGBForeColor(&grey);
        PaintRect(&frame);
        manager->RenderLayers(&frame, false);
    }
    CGWLocker reading(&window, false);
    for (short y = 0; y < 6; ++y) {
        for (short x = 0; x < 8; ++x) {
            RGB8 got = PixelOf(&window, x, y), want = ReferenceComposite(x, y);
            EXPECT_TRUE(got == want) << "(" << x << ", " << y << ") got " << got.r << " " << got.g << " " << got.b
                                     << ", expected " << want.r << " " << want.g << " " << want.b;
        }
    }
}

// The one layer is transparent, so nothing covers the window completely. At (1, 0), where the
// layer is white and left out, the window must be white and not the grey painted before.
TEST(LayerManagerDrawing, WithoutAnOpaqueLayerTheWindowIsErasedFirst)
{
    Document doc;
    CLayerManager* manager = doc.Manager();
    CLayer* only = NamedLayer(doc, "see", 32);
    Fill(only, TransparentColour);
    only->SetLayerTransparency(true);
    Rect frame = { 0, 0, 6, 8 };
    CGWorld window(&frame, 32, nullptr, 0);
    {
        CGWLocker locker(&window, true);
        RGBColor grey = { 0x4000, 0x4000, 0x4000 };
        RGBForeColor(&grey);
        PaintRect(&frame);
        manager->RenderLayers(&frame, false);
        // Drawing into an empty area must neither fail nor disturb what has been drawn, and the
        // pixels are read after it.
        Rect empty = { 0, 0, 0, 0 };
        manager->RenderLayers(&empty, false);
    }
    CGWLocker reading(&window, false);
    EXPECT_TRUE(PixelOf(&window, 1, 0) == (RGB8 { 255, 255, 255 }));
    EXPECT_TRUE(PixelOf(&window, 0, 0) == TransparentColour(0, 0));
}

// The layers menu.

TEST(LayerManagerMenu, EveryLayerGetsAnItemAndOnlyTheMarkMovesUntilTheListChanges)
{
    // Item numbers are the layers' positions in the list. Selecting another layer moves the mark
    // without making the menu stale, whereas deleting a layer makes it stale and the next build
    // takes the item away.
    Document doc;
    CLayerManager* manager = doc.Manager();
    // The layers are one bit deep to keep 250 images small. They are numbered from 0, so item 250
    // is layer 249.
    for (int n = 0; n < 250; ++n)
        NamedLayer(doc, ("layer " + std::to_string(n)).c_str(), 1);
    MenuRef menu = NewMenu(300, reinterpret_cast<ConstStr255Param>("\x06Layers"));
    ASSERT_NE(menu, nullptr);
    manager->BuildLayersMenu(menu, true);
    EXPECT_EQ(CountMenuItems(menu), 250);
    EXPECT_FALSE(manager->IsLayersMenuStale());
    EXPECT_EQ(manager->GetMarkedMenuItem(), 1);
    Str255 text;
    GetMenuItemText(menu, 250, text);
    // The text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "layer 249");

    manager->SelectLayer(manager->GetNthLayer(7));
    manager->BuildLayersMenu(menu, true);
    CharParameter mark = 0;
    GetItemMark(menu, 7, &mark);
    // 0xA5 is the bullet in Mac Roman. The item that carried the mark before must have none now.
    EXPECT_EQ(mark, CharParameter(0xA5));
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(manager->GetMarkedMenuItem(), 7);

    manager->DeleteLayer(manager->GetNthLayer(250));
    EXPECT_TRUE(manager->IsLayersMenuStale());
    // Built with false no item is marked, and the marked item is reported as 0.
    manager->BuildLayersMenu(menu, false);
    EXPECT_EQ(CountMenuItems(menu), 249);
    EXPECT_EQ(manager->GetMarkedMenuItem(), 0);
    manager->SelectLayerFromMenu(3);
    EXPECT_EQ(manager->GetTopLayer(), manager->GetNthLayer(3));
    DisposeMenu(menu);
}

// Between documents.

CropParam gAnswer = kCropScale;
// How often the question has been put since the last AskerScope was made.
int gQuestions = 0;

// Stands in for the dialog and gives the prepared answer. A negative one means cancelling: it
// returns false and leaves the choice untouched. The asker is installed as a plain function, so
// the answer and the count are kept in globals.
Boolean Answer(bool, bool, short, ConstStr255Param, CropParam* choice, bool*)
{
    ++gQuestions;
    if (gAnswer < 0)
        return false;
    *choice = gAnswer;
    return true;
}

// Installs the answer for one scope and takes the asker out at the end. Scopes must not be nested:
// the inner one would remove the asker for the outer one and overwrite its answer.
struct AskerScope {
    AskerScope(CropParam answer)
    {
        gAnswer = answer;
        gQuestions = 0;
        SetCropParametersAsker(Answer);
    }
    ~AskerScope() { SetCropParametersAsker(nullptr); }
};

// Compares differences of edges, so it holds for an image whose frame does not start at 0, 0.
void ExpectImageSize(const CLayer* layer, short width, short height)
{
    Rect bounds;
    layer->GetImage()->GetSize(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, width);
    EXPECT_EQ(bounds.bottom - bounds.top, height);
}

// Moving and copying check their arguments alike: no destination, the source as its own
// destination, no layer, and a layer of another document each have their own error. Afterwards
// both lists must be as they were.
TEST(LayerManagerTransfer, MovesAndCopiesRefuseBadRequests)
{
    Document here, there, elsewhere;
    CLayer* layer = NamedLayer(here, "a");
    CLayer* foreign = NamedLayer(elsewhere, "b");
    CLayerManager* source = here.Manager();
    CLayerManager* destination = there.Manager();
    struct Case {
        CLayerManager* to;
        CLayer* layer;
        long error;
    } cases[] = { { nullptr, layer, kErrLayerMoveNoDoc }, { source, layer, kErrLayerMoveToSameDoc },
        { destination, nullptr, kErrNoLayer }, { destination, foreign, kErrLayerNotInDocument } };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { source->MoveLayerToDocument(c.to, c.layer, kCropScale); }), c.error);
        EXPECT_EQ(ErrorOf([&] { source->CopyLayerToDocument(c.to, c.layer, kCropScale); }), c.error);
    }
    // The same two checks on the destination come before anything is done with a selection; none
    // of the layers is selected here.
    EXPECT_EQ(ErrorOf([&] { source->MoveSelectedLayersToDocument(nullptr, 0, false, false); }), kErrLayerMoveNoDoc);
    EXPECT_EQ(ErrorOf([&] { source->MoveSelectedLayersToDocument(source, 0, false, true); }), kErrLayerMoveToSameDoc);
    EXPECT_EQ(source->CountLayers(), 1);
    EXPECT_EQ(destination->CountLayers(), 0);
}

// Moving would take the layer out of its document, which the lock forbids. Copying leaves the
// original alone and is allowed, and the copy does not inherit the lock.
TEST(LayerManagerTransfer, ALockedLayerCannotMoveButCanBeCopied)
{
    Document here, there;
    CLayer* layer = NamedLayer(here, "locked");
    layer->Lock();
    EXPECT_EQ(
        ErrorOf([&] { here.Manager()->MoveLayerToDocument(there.Manager(), layer, kCropScale); }), kErrMoveLockedLayer);
    EXPECT_EQ(ErrorOf([&] { here.Manager()->CopyLayerToDocument(there.Manager(), layer, kCropScale); }), 0);
    ASSERT_EQ(there.Manager()->CountLayers(), 1);
    EXPECT_FALSE(there.Manager()->GetFirstLayer()->IsLocked());
    EXPECT_EQ(here.Manager()->CountLayers(), 1);
}

// The layer object itself changes documents, so its pointer, its user data and its name go with
// it, while its manager, panorama and image size become those of the 16 by 12 document.
TEST(LayerManagerTransfer, AMovedLayerIsTheSameObjectFittedToItsNewDocument)
{
    Document here;
    Document there(nullptr, 16, 12);
    CLayer* stay = NamedLayer(here, "stay");
    CLayer* layer = NamedLayer(here, "moving");
    layer->AttachUserData(new CFloatVariable(CBetterString("z"), 0, 2.5));
    // The moving layer is made the time base, so that the document it leaves has to find another
    // one.
    here.Manager()->SetTimeBaseLayer(layer);
    {
        // The block ends this scope before the cancelling one is made further down.
        AskerScope asker(kCropFit);
        here.Manager()->MoveLayerToDocument(there.Manager(), layer, kCropAsk);
        EXPECT_EQ(gQuestions, 1);
    }
    EXPECT_EQ(here.Manager()->CountLayers(), 1);
    EXPECT_EQ(here.Manager()->GetTimeBaseLayer(), stay);
    ASSERT_EQ(there.Manager()->GetFirstLayer(), layer);
    EXPECT_EQ(layer->GetManager(), there.Manager());
    EXPECT_EQ(layer->GetPanorama(), there.Panorama());
    EXPECT_NE(layer->GetUserDataByName(CBetterString("z")), nullptr);
    ExpectImageSize(layer, 16, 12);

    // A cancelled question leaves everything where it was, silently.
    AskerScope cancel(-1);
    // Cancelling comes back as error 1, and the layer has not left its list.
    EXPECT_EQ(ErrorOf([&] { here.Manager()->MoveLayerToDocument(there.Manager(), stay, kCropAsk); }), 1);
    EXPECT_EQ(here.Manager()->GetFirstLayer(), stay);
}

// The fitting question put by the dialogs themselves, answered by posted clicks and keys.
class LayerFittingDialog : public overlay_test::PostedDialogFixture {
protected:
    // Loads the resources for the fitting question and for the progress dialog, as both are used
    // by the tests of this fixture.
    LayerFittingDialog()
        : PostedDialogFixture("LayerManager", { "LayerManager.r", "Progress.r" })
    {
    }

    // A black 2 by 2 layer.
    static CLayer* BlackLayer(Document& doc, const char* name)
    {
        // The lock on the image lasts until the return, so the layer is free again when the caller
        // gets it. Black reads as 255 in its 8-bit pixels.
        CLayer* layer = NamedLayer(doc, name);
        CLayerLocker writing(layer, true);
        Rect all = { 0, 0, 2, 2 };
        PaintRect(&all);
        return layer;
    }
};

// Going into an 8 by 4 document, scaling blackens everything, cropping pads the 2 by 2 image in the middle, and
// fitting makes it 4 by 4 in the middle. Pixel 0, 0 and pixel 2, 0 tell the three apart (0 is white).
TEST_F(LayerFittingDialog, ALayerOfAnotherSizeIsFittedAsTheUserChooses)
{
    struct Case {
        const char* what;
        short dialogID;
        short button; // 0: none clicked
        unsigned short endKey;
        int corner, inner; // pixel values; -1: not moved
    };
    // Cropping puts the 2 by 2 image at columns 3 and 4 and rows 1 and 2, so both tested pixels
    // stay white. Fitting doubles it to 4 by 4 at columns 2 to 5, so pixel (2, 0) is black and (0,
    // 0) white. The first cancelled case clicks a choice before Escape, to show that the choice is
    // then dropped.
    const Case cases[] = {
        { "scale", kCropDialogSingle, 5, kVKReturn, 255, 255 },
        { "crop", kCropDialogSingle, 6, kVKReturn, 0, 0 },
        { "fit", kCropDialogSingle, 7, kVKReturn, 0, 255 },
        { "cancel", kCropDialogSingle, 5, kVKEscape, -1, -1 },
        { "several layers, fit", kCropDialogSeveral, 7, kVKReturn, 0, 255 },
        { "several layers, cancel", kCropDialogSeveral, 0, kVKEscape, -1, -1 },
    };
    for (const Case& c : cases) {
        Document here(nullptr, 2, 2);
        Document there(nullptr, 8, 4);
        CLayer* layer = BlackLayer(here, "black");
        layer->Select();
        // Empties the queue so that events left from an earlier round cannot answer this dialog.
        // The new ones have to be posted before the call, which does not return until the dialog
        // is done.
        toolbox::ResetEvents();
        if (c.button)
            toolbox::PostClick(ItemPoint(c.dialogID, c.button));
        toolbox::PostKey(c.endKey);
        // The two ways of moving bring up two different dialogs: the single move asks about its
        // one layer, the move of the selection asks once for the whole lot.
        long error = ErrorOf([&] {
            if (c.dialogID == kCropDialogSingle)
                here.Manager()->MoveLayerToDocument(there.Manager(), layer, kCropAsk);
            else
                here.Manager()->MoveSelectedLayersToDocument(there.Manager(), kCropAskOnce, false, false);
        });
        // Whatever the answer, the dialog's window must be gone.
        EXPECT_EQ(GetWindowList(), nullptr) << c.what;
        // Negative pixel values mark the cancelled cases, where there is no moved image to look
        // at.
        if (c.corner < 0) {
            EXPECT_EQ(error, 1) << c.what << ": cancelling is silent";
            EXPECT_EQ(here.Manager()->GetFirstLayer(), layer) << c.what;
            EXPECT_EQ(there.Manager()->CountLayers(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(error, 0) << c.what;
        ASSERT_EQ(there.Manager()->GetFirstLayer(), layer) << c.what;
        ExpectImageSize(layer, 8, 4);
        CGWLocker reading(layer->GetImage(), false);
        EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(0, 0), c.corner) << c.what;
        EXPECT_EQ(layer->GetImage()->GetIndexValueOfPixel(2, 0), c.inner) << c.what;
    }
}

// A layer whose fitting fails.
class UnfittableLayer : public CLayer {
public:
    using CLayer::CLayer;
    // Fails in the middle of a move, after the request itself has been accepted.
    void CropLayer(CropParam, Rect*) override { Failure(-108, 0); }
};

// The layer stands between two others, so the check of position 2 shows that a failed fitting
// leaves it in its old place and not merely in its old document.
TEST(LayerManagerTransfer, ALayerWhoseFittingFailsStaysInItsDocument)
{
    Document here;
    Document there(nullptr, 4, 4);
    NamedLayer(here, "first");
    CLayer* layer = here.Add(new UnfittableLayer(here.Manager(), kImageLayer, 8));
    NamedLayer(here, "third");
    EXPECT_EQ(ErrorOf([&] { here.Manager()->MoveLayerToDocument(there.Manager(), layer, kCropScale); }), -108);
    EXPECT_EQ(here.Manager()->GetNthLayer(2), layer);
    EXPECT_EQ(layer->GetManager(), here.Manager());
    EXPECT_EQ(there.Manager()->CountLayers(), 0);
}

// The copy is a new layer with the same content, scaled from 8 by 6 to 4 by 3. Opacity and
// selection start afresh at 100 and unselected.
TEST(LayerManagerTransfer, ACopyTakesNameTypeImageTimeAndUserDataButNotTheSettings)
{
    Document here;
    Document there(nullptr, 4, 3);
    CLayer* layer = NamedLayer(here, "source", 32);
    layer->GetTimeStamp()->SetMicroseconds(SInt64(123456789));
    layer->AttachUserData(new CStringVariable(CBetterString("stain"), 0, CBetterString("DAPI")));
    layer->SetLayerOpacity(30);
    layer->Select();
    here.Manager()->CopyLayerToDocument(there.Manager(), layer, kCropScale);
    CLayer* copy = there.Manager()->GetFirstLayer();
    ASSERT_NE(copy, nullptr);
    CBetterString name;
    copy->GetLayerName(name);
    EXPECT_EQ(name, CBetterString("source"));
    SInt64 stamp;
    copy->GetTimeStamp()->GetMicroseconds(&stamp);
    EXPECT_EQ(stamp, 123456789);
    // The cast also checks that the copied item is still a string variable. It must be a different
    // object from the original, as both layers go on existing.
    auto* stain = dynamic_cast<CStringVariable*>(copy->GetUserDataByName(CBetterString("stain")));
    ASSERT_NE(stain, nullptr);
    EXPECT_NE(stain, layer->GetUserDataByName(CBetterString("stain")));
    EXPECT_EQ(stain->GetAsCString(), CBetterString("DAPI"));
    EXPECT_EQ(copy->GetLayerOpacity(), 100);
    EXPECT_FALSE(copy->IsSelected());
    ExpectImageSize(copy, 4, 3);
}

// Of the three selected layers the locked b stays behind without an error. The destination
// announces one sort in place of a Lay+ for each arrival.
TEST(LayerManagerTransfer, MovingTheSelectionSkipsLockedLayersAndSortsTheDestinationOnce)
{
    Document here, there;
    // Sorted by name before the move, so the arrivals a and c have to end up before m although
    // they come in the order c, a.
    there.Manager()->SetSorting(kSortByName, true, false);
    NamedLayer(there, "m");
    CLayer* c = NamedLayer(here, "c");
    CLayer* locked = NamedLayer(here, "b");
    CLayer* a = NamedLayer(here, "a");
    NamedLayer(here, "unselected");
    for (CLayer* layer : { c, locked, a })
        layer->Select();
    locked->Lock();
    Listener listener(there.Manager());
    here.Manager()->MoveSelectedLayersToDocument(there.Manager(), kCropDontFit, false, false);
    EXPECT_EQ(NamesOf(there.Manager()), (std::vector<std::string> { "a", "c", "m" }));
    EXPECT_EQ(NamesOf(here.Manager()), (std::vector<std::string> { "b", "unselected" }));
    EXPECT_TRUE(listener.Only("Lay+").empty());
    EXPECT_EQ(listener.Only("L<><").size(), 1u);
    // Broadcasting and sorting are held back during the move, and both managers must have them
    // restored.
    EXPECT_TRUE(here.Manager()->IsBroadcasting());
    EXPECT_TRUE(there.Manager()->IsBroadcasting());
    EXPECT_FALSE(there.Manager()->IsSortingDeferred());

    // With true as the last argument the selection is copied instead of moved. The locked b is
    // still selected and can be copied, so the destination grows from 3 to 4 and the source keeps
    // its 2.
    here.Manager()->MoveSelectedLayersToDocument(there.Manager(), kCropDontFit, false, true);
    EXPECT_EQ(there.Manager()->CountLayers(), 4);
    EXPECT_EQ(here.Manager()->CountLayers(), 2);
}

// The progress dialog of a bulk move counts each layer before it goes; a stop there ends the move silently, with
// the layers already moved staying where they went, and the dialog goes whatever way the move ends.
TEST_F(LayerFittingDialog, ABulkTransferCountsEachLayerAndAStopEndsItSilently)
{
    for (bool stop : { false, true }) {
        Document here(nullptr, 2, 2);
        Document there(nullptr, 2, 2);
        for (const char* name : { "a", "b" })
            NamedLayer(here, name)->Select();
        // The queue is emptied in both rounds, so the undisturbed move cannot be ended by a key
        // left over.
        toolbox::ResetEvents();
        if (stop)
            toolbox::PostKey(kVKEscape);
        long error = ErrorOf(
            [&] { here.Manager()->MoveSelectedLayersToDocument(there.Manager(), kCropDontFit, true, false); });
        EXPECT_FALSE(gProgressUp);
        EXPECT_EQ(GetWindowList(), nullptr);
        EXPECT_TRUE(here.Manager()->IsBroadcasting());
        EXPECT_FALSE(there.Manager()->IsSortingDeferred());
        // The Escape is already waiting when the first layer is counted, so the stop comes before
        // anything has moved: error 1, none there and both still here.
        EXPECT_EQ(error, stop ? 1 : 0);
        EXPECT_EQ(there.Manager()->CountLayers(), stop ? 0 : 2);
        EXPECT_EQ(here.Manager()->CountLayers(), stop ? 2 : 0);
    }
}

// One size fits inside another if neither side is longer. 4 by 4 against 8 by 2 is narrower but
// taller, so neither contains the other and the sizes just differ.
TEST(LayerManagerTransfer, SizesCompareByTheirFrames)
{
    Document small(nullptr, 4, 4), wide(nullptr, 8, 2), big(nullptr, 8, 8), same(nullptr, 4, 4);
    struct Case {
        Document* a;
        Document* b;
        CompSize expected;
    } cases[] = { { &small, &same, kSameSize }, { &small, &big, kFitsInside }, { &big, &small, kContains },
        { &small, &wide, kSizesDiffer }, { &small, &small, kSameSize } };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->Manager()->CompareLMSizes(c.b->Manager()), c.expected);
    // Having nothing to compare with counts as differing, but a missing layer raises a failure.
    EXPECT_EQ(small.Manager()->CompareLMSizes(nullptr), kSizesDiffer);
    CLayer* layer = NamedLayer(small, "l");
    EXPECT_EQ(small.Manager()->CompareLayerSize(layer, big.Manager()), kFitsInside);
    EXPECT_EQ(small.Manager()->CompareLayerSize(layer, nullptr), kSizesDiffer);
    EXPECT_EQ(ErrorOf([&] { small.Manager()->CompareLayerSize(nullptr, big.Manager()); }), -108);
}

// Depth.

TEST(LayerManagerDepth, LeastCommonDepthHoldsEveryMatchingLayer)
{
    struct Case {
        std::vector<short> depths; // bit 0x80: grey
        short expected;
    } cases[] = {
        { { 1, 1 }, 1 },
        { { 8 | kGreyDepthFlag, 1 }, 136 },
        { { 12, 8 | kGreyDepthFlag }, 140 },
        { { 8 | kGreyDepthFlag, 12 }, 140 },
        { { 12, 8 | kGreyDepthFlag, 32 }, 32 },
        { { 16 | kGreyDepthFlag, 9 }, 144 },
        { { 8, 1 }, 32 },
        { { 12, 8 }, 32 },
    };
    for (const Case& c : cases) {
        Document doc;
        for (short depth : c.depths)
            doc.Add(new CLayer(doc.Manager(), kImageLayer, depth));
        EXPECT_EQ(doc.Manager()->FindLeastCommonDepth(0x3FFF), c.expected) << c.depths.size() << " layers";
    }
}

// Both layers are added without an image, so no bytes are in use until loading reads one image for
// each of them from the file.
TEST(LayerManagerDepth, LoadingEveryLayerReadsDeferredImages)
{
    Document doc(new StandInImageFile(8, true));
    CLayer* first = doc.Add(new CLayer(doc.Manager(), kImageLayer, 0, 0, 0));
    CLayer* second = doc.Add(new CLayer(doc.Manager(), kImageLayer, 3, 0, 1));
    EXPECT_EQ(doc.Manager()->GetBytesUsed(), 0);
    doc.Manager()->LoadAllToBackingStore();
    EXPECT_EQ(doc.itsFile->reads, 2);
    EXPECT_NE(first->GetImage(), nullptr);
    EXPECT_NE(second->GetImage(), nullptr);
    EXPECT_GT(doc.Manager()->GetBytesUsed(), 0);
    EXPECT_EQ(CBenchMainDocument::Of(doc.Manager()), doc.document.get());

    // Without a file a deferred image cannot be had.
    Document fileless;
    // The layer can be added without a file behind it; the failure comes when its image has to be
    // loaded.
    fileless.Add(new CLayer(fileless.Manager(), kImageLayer, 0, 0, 0));
    EXPECT_EQ(ErrorOf([&] { fileless.Manager()->LoadAllToBackingStore(); }), -108);
}

} // namespace
