#pragma once

// A window on the headless desktop for the table tests, with an application, a desktop and a switchboard that
// runs posted events as the event loop does, and helpers for points and screen pixels.

#include "controls/CTable.h"
#include "foundation/CCollaborator.h"
#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "support/StreamedBytes.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CSwitchboard.h"
#include "views/CView.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {

// Notes the change codes its provider broadcasts.
class ChangeRecorder : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override { reasons.push_back(reason); }
    long Count(long reason) const
    {
        long n = 0;
        for (long r : reasons)
            n += r == reason;
        return n;
    }
    std::vector<long> reasons;
};

class WindowDirector : public CDirector {
public:
    explicit WindowDirector(CDirectorOwner* owner)
        : CDirector(owner)
    {
    }
    CWindow* Make(const Rect& content)
    {
        itsWindow = new CWindow(kDocumentWindowClass, content, nullptr, this);
        return itsWindow;
    }
    std::vector<long> commands;
    void DoCommand(long command) override { commands.push_back(command); }
};

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = MakeApplication();
        gDesktop = new CDesktop(application.get());
        director = new WindowDirector(application.get());
        window = director->Make(Rect { 80, 60, 380, 460 });
        window->Select();
        Pump();
        gLastMouseDown = gLastMouseUp = EventRecord {};
        gLastViewHit = nullptr;
    }
    void TearDown() override
    {
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        gLastViewHit = nullptr;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    virtual std::unique_ptr<CApplication> MakeApplication()
    {
        return std::make_unique<CApplication>(0, 1000, 500, 200);
    }

    // Runs the queued events through the switchboard, updates included.
    void Pump()
    {
        EventRecord event;
        while (GetNextEvent(everyEvent, &event))
            switchboard.DispatchEvent(&event);
    }

    // A point of the window in global coordinates.
    Point Global(short h, short v) const
    {
        Rect content;
        window->GetBounds(&content);
        return Point { short(content.top + v), short(content.left + h) };
    }

    // A single click at a window point: the click counter starts afresh.
    void Click(short h, short v, UInt16 modifiers = 0)
    {
        gLastViewHit = nullptr;
        toolbox::PostClick(Global(h, v), modifiers);
        Pump();
    }

    void Drag(const std::vector<Point>& windowPath, UInt16 modifiers = 0)
    {
        gLastViewHit = nullptr;
        std::vector<Point> path;
        for (Point p : windowPath)
            path.push_back(Global(p.h, p.v));
        toolbox::PostDrag(path, modifiers);
        Pump();
    }

    void Key(UInt16 keyCode, UInt16 modifiers = 0)
    {
        toolbox::PostKey(keyCode, modifiers);
        Pump();
    }

    // Draws whatever waits to be drawn.
    void Redraw()
    {
        window->Update();
        Pump();
    }

    UInt32 Pixel(short h, short v) const
    {
        Point p = Global(h, v);
        return toolbox::ScreenPixel(p.h, p.v);
    }

    std::unique_ptr<CApplication> application;
    WindowDirector* director = nullptr;
    CWindow* window = nullptr;
    CSwitchboard switchboard;
};

// A table's view template: the view, pane and panorama parts, then the table's own fields from byte 38, then the
// 16-bit words of a subclass from byte 68.
inline std::vector<char> TableTemplate(short rowBorderPattern, const std::vector<short>& subclassWords = {})
{
    std::vector<char> bytes(68 + 2 * subclassWords.size(), 0);
    auto word = [&bytes](size_t offset, long value, int size = 2) {
        for (int n = 0; n < size; ++n)
            bytes[offset + size_t(n)] = char(value >> (8 * (size - 1 - n)));
    };
    word(0, 1); // visible
    word(4, 1); // wants clicks
    word(6, 200);
    word(8, 100);
    word(10, 230);
    word(12, 150);
    word(30, 1);
    word(32, 1);
    word(38, 4); // rows
    word(40, 18); // row height
    word(42, 2); // columns
    word(44, 70); // column width
    word(46, CTable::kSingleCellOnly, 4);
    word(50, 300, 4);
    word(54, 1);
    word(56, 1);
    word(58, patCopy);
    word(60, rowBorderPattern);
    for (size_t n = 0; n < subclassWords.size(); ++n)
        word(68 + 2 * n, subclassWords[n]);
    return bytes;
}

using quorvex_test::StreamBytes;

// Reads an object back from bytes, its views entering enclosure.
template <class T> T* ReadBack(const std::string& bytes, CView* enclosure, CBureaucrat* supervisor)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(h));
    gIOEnclosure = enclosure;
    gIOSupervisor = supervisor;
    T* read = nullptr;
    GetObject(*in, read);
    in->DisposeAll();
    in.release();
    gIOEnclosure = nullptr;
    gIOSupervisor = nullptr;
    return read;
}

} // namespace tabletest
