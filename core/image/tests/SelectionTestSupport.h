#pragma once

// An image document with one 8-bit layer whose selection the tests drive, drawn into a small off-screen port,
// under a director that keeps the tasks it is notified of and the keys that climb to it.

#include "LayerTestSupport.h"
#include "foundation/CRegion.h"
#include "foundation/CTask.h"
#include "foundation/Preferences.h"
#include "image/CImageSelection.h"
#include "image/CSelectionTask.h"
#include "image/MeasureRecords.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CBartender.h"
#include "views/CDirectorOwner.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace selection_test {

using image_test::ErrorOf;

inline Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

inline CRegion RectRegion(short left, short top, short right, short bottom)
{
    Rect r = { top, left, bottom, right };
    return CRegion(r);
}

// Moves the virtual clock to the start of the n-th tick from now.
inline void AdvanceTicks(UInt32 n)
{
    Delay(n, nullptr);
}

// Keeps the tasks it is notified of, as the application does: a task that goes away (with its layer) is
// forgotten, the others are deleted with the director.
class Director : public CDirectorOwner {
public:
    ~Director() override
    {
        while (!tasks.empty()) {
            CTask* task = tasks.back();
            tasks.pop_back();
            CancelDependency(task);
            delete task;
        }
    }
    void Notify(CTask* task) override
    {
        tasks.push_back(task);
        DependUpon(task);
    }
    void ProviderChanged(CCollaborator* provider, long reason, void*) override
    {
        if (reason == kTaskDestroyed)
            std::erase(tasks, static_cast<CTask*>(provider));
    }
    void DoKeyDown(char, UInt8 keyCode, EventRecord*) override { keys.push_back(keyCode); }
    void DoCommand(long command) override { commands.push_back(command); }
    void UpdateMenus() override { }
    std::vector<CTask*> tasks;
    std::vector<UInt8> keys;
    std::vector<long> commands;
};

class SpyBartender : public CBartender {
public:
    SpyBartender()
        : CBartender(0)
    {
    }
    void EnableCmd(long command) override { enabled.insert(command); }
    void SetCmdText(long command, ConstStr255Param text) override
    {
        texts[command] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    std::set<long> enabled;
    std::map<long, std::string> texts;
};

// A 40 by 30 image, one 8-bit layer, all white; the view is the port's coordinates.
class SelectionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearPreferences();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        portLock = std::make_unique<CGWLocker>(port, true);
        port.Clear();
        document = std::make_unique<CBenchMainDocument>(&director, 40, 30, nullptr);
        layer = new CLayer(Manager(), kImageLayer, 8);
        Manager()->AddLayer(layer);
        // A new layer's pixels are not cleared.
        {
            CGWLocker locker(layer->GetImage(), false);
            layer->GetImage()->Clear();
        }
        selection = View()->GetSelection();
        recorder.DependUpon(View());
    }
    void TearDown() override
    {
        recorder.CancelDependency(View());
        document.reset();
        portLock.reset();
        FlushEvents(everyEvent, 0);
        toolbox::UseVirtualClock(false);
    }

    CLayerManager* Manager() const { return document->GetLayerManager(); }
    CLayerPanorama* View() const { return document->GetPanorama(); }

    CRegion Selected() const
    {
        RgnHandle copy = selection->GetSelectionRgn();
        CRegion result(copy);
        DisposeRgn(copy);
        return result;
    }
    Rect SelectedBounds() const
    {
        Rect r;
        selection->GetSelectionBounds(&r);
        return r;
    }
    // Applies a task holding the region (view coordinates) in the mode and keeps it.
    void Apply(const CRegion& viewRegion, short mode)
    {
        auto task = std::make_unique<CSelectionTask>(selection);
        Rect dest;
        View()->GetImageDestFrame(&dest);
        task->SetDragParams(kRectSelectTool, mode, &dest);
        task->SetSelection(viewRegion);
        selection->SelectionTask(task.get(), false);
        selection->SetTask(task.release());
    }
    void Select(short left, short top, short right, short bottom) { Apply(RectRegion(left, top, right, bottom), 0); }

    void Paint(short h, short v, unsigned short value)
    {
        CGWLocker locker(layer->GetImage(), false);
        layer->GetImage()->SetIndexValueOfPixel(h, v, value);
    }
    unsigned short Pixel(short h, short v) const
    {
        CGWLocker locker(layer->GetImage(), false);
        return layer->GetImage()->GetIndexValueOfPixel(h, v);
    }

    // Presses at the path's first point, moves along it and releases; the click goes to the selection.
    void Drag(const std::vector<Point>& path, short tool, UInt16 modifiers = 0)
    {
        toolbox::PostDrag(path, modifiers);
        EventRecord event;
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        selection->DragNewSelection(event.where, short(event.modifiers), tool);
        FlushEvents(everyEvent, 0);
    }

    Rect portBounds = { 0, 0, 48, 64 };
    CGWorld port { &portBounds, 8, nullptr, 0 };
    std::unique_ptr<CGWLocker> portLock;
    Director director;
    std::unique_ptr<CBenchMainDocument> document;
    CLayer* layer = nullptr;
    CImageSelection* selection = nullptr;
    layer_test::CodeRecorder recorder;
};

} // namespace selection_test
