// The text tool: a click without a drag opens a text box at the click, ready for typing; a drag opens the box it
// drew.

#include "CPaintToolsModule.h"
#include "PaintTools.h"
#include "UndoCountingModule.h"

#include "documents/CLayerPanorama.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/events/EventDriver.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Module = brush_test::UndoCountingModule;

TEST(TextTool, AClickWithoutADragOpensATextBoxAtTheClick)
{
    layer_test::Document document { nullptr, 300, 200 };
    document.Add(new CLayer(document.Manager(), kImageLayer, 32));
    Module module;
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
    // A second click outside the box places the typed text as one undo step and closes the box.
    for (char key : std::string("Cell 7"))
        EXPECT_ANY_THROW(module.TextKey(key)) << "the key is the text box's alone";
    module.ProcessTextClick(Point { 190, 280 }, 0);
    EXPECT_FALSE(module.TextEditingActive());
    EXPECT_EQ(module.undoSteps, 1);
    // With nothing typed nothing is placed, and there is nothing to undo.
    module.ProcessTextClick(Point { 40, 30 }, 0);
    ASSERT_TRUE(module.TextEditingActive());
    module.ProcessTextClick(Point { 190, 280 }, 0);
    EXPECT_EQ(module.undoSteps, 1);
}

} // namespace
