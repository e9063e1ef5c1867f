// The text tool: a click without a drag opens a text box at the click, ready for typing; a drag opens the box it
// drew.

#include "CPaintToolsModule.h"
#include "PaintTools.h"

#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/events/EventDriver.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTool, AClickWithoutADragOpensATextBoxAtTheClick)
{
    layer_test::Document document { nullptr, 300, 200 };
    document.Add(new CLayer(document.Manager(), kImageLayer, 32));
    CPaintToolsModule module(nullptr);
    CApplication::DocumentChange change { document.document.get(), nullptr };
    module.ProviderChanged(nullptr, 'Doc+', &change);
    module.DoCommand(kTextTool);
    toolbox::ResetEvents();
    EXPECT_FALSE(module.TextEditingActive());
    module.ProcessTextClick(Point { 40, 30 }, 0);
    ASSERT_TRUE(module.TextEditingActive());
    Point corner { 40, 30 };
    document.Panorama()->MapPointFromImage(&corner);
    const Rect& box = module.GetTextBox();
    EXPECT_EQ(box.top, corner.v);
    EXPECT_EQ(box.left, corner.h);
    EXPECT_GT(box.right - box.left, 100);
    EXPECT_GT(box.bottom - box.top, 2 * 2 + 8) << "room for a line of text inside the inset";
    // A second click outside the box places the text (nothing typed: nothing placed) and closes the box.
    module.ProcessTextClick(Point { 190, 280 }, 0);
    EXPECT_FALSE(module.TextEditingActive());
    module.KillTextEditing();
}

} // namespace
