// The text tool: a click without a drag opens a text box at the click, ready for typing; a drag opens the box it
// drew; while it is open every key goes to it alone.

#include "CPaintToolsModule.h"
#include "PaintTools.h"
#include "UndoCountingModule.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CBureaucrat.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/events/EventDriver.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Module = brush_test::UndoCountingModule;

// Counts the document's key shortcuts message, from which the tool bars take their key equivalents (Space
// captures a frame, V shows the live image).
struct ShortcutListener : CCollaborator {
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == CBenchMainDocument::kKeyWithModifiers)
            ++shortcuts;
    }
    int shortcuts = 0;
};

std::string TypedText(Module& module)
{
    TEHandle text = module.GetTextRecord();
    return text ? std::string(*(**text).hText, size_t((**text).teLength)) : std::string();
}

// A key as the event loop hands it on: to the gopher, with its character and its key code.
void Press(char character, UInt8 keyCode = 0)
{
    EventRecord event {};
    event.what = keyDown;
    event.message = long(UInt8(character)) | long(keyCode) << 8;
    gGopher->DoKeyDown(character, keyCode, &event);
}

// An image document of one 32-bit layer, front for the module.
class TextTool : public testing::Test {
protected:
    TextTool()
    {
        document.Add(new CLayer(document.Manager(), kImageLayer, 32));
        CApplication::DocumentChange change { document.document.get(), nullptr };
        module.ProviderChanged(nullptr, 'Doc+', &change);
    }
    void ChooseTextTool()
    {
        module.DoCommand(kTextTool);
        toolbox::ResetEvents();
    }

    layer_test::Document document { nullptr, 300, 200 };
    Module module;
};

TEST_F(TextTool, AClickWithoutADragOpensATextBoxAtTheClick)
{
    ChooseTextTool();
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

// The image's selection is the gopher and holds pixels: left to it, the arrows would move it and Delete would clear
// it, and the document's shortcuts would hear Space. With the box open each key reaches the box alone, and
// Escape places the text.
TEST_F(TextTool, EveryKeyTypedGoesToTheOpenBoxAlone)
{
    ShortcutListener listener;
    listener.DependUpon(document.document.get());
    CImageSelection* selection = document.Panorama()->GetSelection();
    const Rect selected { 150, 150, 180, 190 };
    selection->SetSelectionRect(&selected);
    ASSERT_TRUE(selection->SelectionNotEmpty());
    ASSERT_TRUE(selection->BecomeGopher(true));
    Rect before;
    selection->GetSelectionBounds(&before);
    ChooseTextTool();
    module.ProcessTextClick(Point { 40, 30 }, 0);
    ASSERT_TRUE(module.TextEditingActive());

    enum : UInt8 { kSpaceCode = 0x31, kLeftCode = 0x7B, kRightCode = 0x7C, kDeleteCode = 0x33, kForwardCode = 0x75 };
    for (char key : std::string("Cell 7"))
        Press(key, key == ' ' ? kSpaceCode : 0);
    EXPECT_EQ(TypedText(module), "Cell 7");
    // Two to the left, a Delete before the caret and one after it, a letter and a line.
    Press(0x1C, kLeftCode);
    Press(0x1C, kLeftCode);
    Press(0x08, kDeleteCode);
    Press(0x7F, kForwardCode);
    Press('X');
    Press(0x1D, kRightCode);
    Press('\r');
    EXPECT_EQ(TypedText(module), "CelX7\r");
    EXPECT_EQ(listener.shortcuts, 0) << "no key reached the shortcuts";
    Rect after;
    selection->GetSelectionBounds(&after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the selection neither moved nor was cleared";

    // Escape ends the box: the text is placed as one undo step and the selection has the keys again.
    Press(0x1B, 0x35);
    EXPECT_FALSE(module.TextEditingActive());
    EXPECT_EQ(module.undoSteps, 1);
    EXPECT_EQ(listener.shortcuts, 0);
    Press('V');
    EXPECT_EQ(listener.shortcuts, 1) << "without a box the shortcuts hear the keys again";
    listener.CancelDependency(document.document.get());
}

} // namespace
