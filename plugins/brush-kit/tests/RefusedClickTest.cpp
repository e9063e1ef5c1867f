// A drag on a layer the paint tools cannot paint (deep grey camera layers, locked layers) is refused at once:
// the module beeps and hands the click back, its release still to come reaches the event loop like any other,
// and keys typed after it are read at once.

#include "CPaintToolsModule.h"
#include "PaintTools.h"

#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Module : public CPaintToolsModule {
public:
    Module()
        : CPaintToolsModule(nullptr)
    {
    }
    bool PrepareUndo() override { return true; }
    void ShowRefusalCursor() override { ++refusals; }
    void ReportRefusal(CLayer*, short reason) override { reasons.push_back(reason); }
    int refusals = 0;
    std::vector<short> reasons;
};

TEST(RefusedClick, ReturnsAtOnceAndLeavesTheReleaseAndTheKeysToTheEventLoop)
{
    struct Case {
        const char* what;
        short tool;
        short depth;
        bool locked;
        Point release; // where the hand lets go, in global coordinates
        short reason; // what the user is told
    };
    const Case cases[] = {
        { "a brush drag on a 12-bit layer", kPaintbrushTool, 12 | kGreyDepthFlag, false, { 30, 30 },
            CPaintToolsModule::kDeepLayerRefusal },
        { "a filled rectangle on a 16-bit layer", kFilledRectangleTool, 16 | kGreyDepthFlag, false, { 30, 30 },
            CPaintToolsModule::kDeepLayerRefusal },
        { "a line on a 16-bit layer", kLineTool, 16 | kGreyDepthFlag, false, { 30, 30 },
            CPaintToolsModule::kDeepLayerRefusal },
        { "a pencil drag on a locked colour layer", kPencilTool, 32 | kGreyDepthFlag, true, { 30, 30 },
            CPaintToolsModule::kLockedLayerRefusal },
        { "a brush drag let go outside the window", kPaintbrushTool, 12 | kGreyDepthFlag, false, { -200, 4000 },
            CPaintToolsModule::kDeepLayerRefusal },
    };
    for (const Case& c : cases) {
        layer_test::Document document { nullptr, 40, 30 };
        CLayer* layer = document.Add(new CLayer(document.Manager(), kImageLayer, c.depth));
        if (c.locked)
            layer->Lock();
        Module module;
        CApplication::DocumentChange change { document.document.get(), nullptr };
        module.ProviderChanged(nullptr, 'Doc+', &change);
        module.DoCommand(c.tool);
        toolbox::ResetEvents();
        toolbox::PostMouseDown(Point { 10, 10 });
        EventRecord event;
        ASSERT_TRUE(GetNextEvent(mDownMask, &event)) << c.what;
        // The release is not there yet: a loop waiting for it without the event loop would never end.
        CLayerPanorama::ToolRecord click { document.Panorama(), Point { 4, 4 }, 0, c.tool, 0, layer };
        UInt32 beeps = toolbox::BeepCount();
        EXPECT_FALSE(module.HandleImageClick(click)) << c.what;
        EXPECT_EQ(toolbox::BeepCount(), beeps + 1) << c.what;
        EXPECT_EQ(module.refusals, 1) << c.what;
        EXPECT_EQ(module.reasons, std::vector<short> { c.reason }) << c.what;
        toolbox::PostMouseUp(c.release);
        toolbox::PostKey(0);
        ASSERT_TRUE(GetNextEvent(everyEvent & ~keyUpMask, &event)) << c.what;
        EXPECT_EQ(event.what, mouseUp) << c.what;
        ASSERT_TRUE(GetNextEvent(everyEvent & ~keyUpMask, &event)) << c.what;
        EXPECT_EQ(event.what, keyDown) << c.what;
        module.ProviderChanged(nullptr, 'Doc-', &change);
        toolbox::ResetEvents();
    }
}

} // namespace
