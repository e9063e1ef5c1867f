#pragma once

// A small world of directors and framework windows on the toolbox screen, for the director and desktop tests:
// an application at the top of the chain, a desktop, and directors that record what happens to them.

#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records its own deletion; refuses to close while told to.
class LoggingDirector : public CDirector {
public:
    LoggingDirector(CDirectorOwner* owner, std::string name, std::vector<std::string>* log)
        : CDirector(owner)
        , name(std::move(name))
        , log(log)
    {
    }
    ~LoggingDirector() override { log->push_back(name + " deleted"); }

    CWindow* MakeWindow(WindowClass windowClass = kDocumentWindowClass, Rect content = { 100, 100, 300, 400 })
    {
        itsWindow = new CWindow(windowClass, content, nullptr, this);
        return itsWindow;
    }
    Boolean Close(Boolean quitting) override
    {
        if (refuses) {
            log->push_back(name + " refused");
            return false;
        }
        return CDirector::Close(quitting);
    }

    std::string name;
    std::vector<std::string>* log;
    bool refuses = false;
};

// A pane that takes clicks and counts them.
class ClickPane : public CPane {
public:
    ClickPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v)
        : CPane(enclosure, supervisor, width, height, h, v)
    {
        SetWantsClicks(true);
    }
    void DoClick(Point hitPt, short, long) override
    {
        ++clicks;
        lastHit = hitPt;
    }
    int clicks = 0;
    Point lastHit {};
};

class WindowWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
    }
    void TearDown() override
    {
        application.reset();
        delete gDesktop;
        gDesktop = nullptr;
        gInBackground = false;
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
    }

    LoggingDirector* NewDirector(const std::string& name, CDirectorOwner* owner = nullptr)
    {
        return new LoggingDirector(owner ? owner : application.get(), name, &log);
    }

    // A director with a shown, selected and activated window.
    LoggingDirector* NewFrontDocument(const std::string& name, Rect content = { 100, 100, 300, 400 })
    {
        LoggingDirector* director = NewDirector(name);
        director->MakeWindow(kDocumentWindowClass, content)->Select();
        DeliverActivates();
        return director;
    }

    // Hands the toolbox's pending activate and deactivate events to the window objects, as the switchboard does.
    static void DeliverActivates()
    {
        EventRecord event;
        while (GetNextEvent(activMask, &event)) {
            CWindow* window = GetTCLWindowFromMacWindow(reinterpret_cast<WindowRef>(event.message));
            if (window && (event.modifiers & activeFlag))
                window->Activate();
            else if (window)
                window->Deactivate();
        }
    }

    static EventRecord MouseDownAt(Point where, EventModifiers modifiers = 0)
    {
        return EventRecord { mouseDown, 0, TickCount(), where, modifiers };
    }

    static Point ContentPoint(CWindow* window, short h, short v)
    {
        Rect content;
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
        return Point { short(content.top + v), short(content.left + h) };
    }

    std::unique_ptr<CApplication> application;
    std::vector<std::string> log;
};
