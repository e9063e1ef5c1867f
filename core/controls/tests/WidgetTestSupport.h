#pragma once

// What the widget tests share: a window fixture and a dependant that notes what a widget broadcasts.

#include "TableFixture.h"

#include "foundation/CCollaborator.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventLoopTimers.h"
#include "views/CBartender.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace widgettest {

using Fixture = tabletest::TableFixture;
using tabletest::ReadBack;
using tabletest::StreamBytes;

// One change a widget broadcast: its code and the 16-bit item or double value its information points at, when the
// code carries one.
struct Change {
    long reason;
    double value;
    bool operator==(const Change&) const = default;
};

class ChangeLog : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        double value = 0;
        if (reason == 'POP0' || reason == 'CON0')
            value = *static_cast<short*>(info);
        else if (reason == 'ArrF')
            value = *static_cast<double*>(info);
        else if (reason == 'IcKM')
            value = double(reinterpret_cast<intptr_t>(info));
        changes.push_back({ reason, value });
    }
    // The changes of one code, in order.
    std::vector<double> Values(long reason) const
    {
        std::vector<double> values;
        for (const Change& c : changes)
            if (c.reason == reason)
                values.push_back(c.value);
        return values;
    }
    std::vector<Change> changes;
};

// The menu bar manager that pop-up menus need: made when there is none, and deleted only by the one that made it.
class TestBartender {
public:
    TestBartender()
    {
        if (!gBartender) {
            gBartender = new CBartender(0);
            owned = true;
        }
    }
    ~TestBartender()
    {
        if (owned) {
            delete gBartender;
            gBartender = nullptr;
        }
    }
    TestBartender(const TestBartender&) = delete;
    TestBartender& operator=(const TestBartender&) = delete;

private:
    bool owned = false;
};

// A length-prefixed copy of a text.
struct PStr {
    explicit PStr(const std::string& text)
    {
        bytes[0] = UInt8(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    operator ConstStr255Param() const { return bytes; }
    operator StringPtr() { return bytes; }
    Str255 bytes;
};

inline std::string Text(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// The colour icons of the widget tests, each of one colour: 200 grey, 201 red and 202 blue (16 x 24); 210 green,
// 211 yellow, 212 cyan and 213 magenta (16 x 16). Compiled and opened as the current resource file; answers its
// reference number (kResFileNotOpened on failure, reported).
enum : short { kGreyIcon = 200, kRedIcon, kBlueIcon, kGreenIcon = 210, kYellowIcon, kCyanIcon, kMagentaIcon };

inline ResFileRefNum OpenWidgetIcons()
{
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder("widget-icons"), "Icons",
        "resource 'cicn' (200) png \"grey.png\";\n"
        "resource 'cicn' (201) png \"red.png\";\n"
        "resource 'cicn' (202) png \"blue.png\";\n"
        "resource 'cicn' (210) png \"green.png\";\n"
        "resource 'cicn' (211) png \"yellow.png\";\n"
        "resource 'cicn' (212) png \"cyan.png\";\n"
        "resource 'cicn' (213) png \"magenta.png\";\n",
        quorvex_test::TestDataPath("fixtures/icons"));
}

// The pixel's colour without its alpha byte.
inline UInt32 RGBOf(UInt32 pixel)
{
    return pixel & 0xFFFFFF;
}

// The error a failure raised by action carries; 0 when it raised none.
using quorvex_test::FailureOf;

// The key-repeat threshold and rate of the platform, in ticks.
constexpr long kThreshold = 24;
constexpr long kRate = 6;

// Something the hand does at a tick of a hold: moves to a window point, or lets go there.
struct HandStep {
    long tick;
    Point where;
    bool release;
};

// The window fixture on the virtual clock, with the widget icons open, and a hand that can hold the mouse down for
// a number of ticks while the program tracks it.
class HoldFixture : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        toolbox::UseVirtualClock(true);
        icons = OpenWidgetIcons();
        ASSERT_NE(icons, kResFileNotOpened);
    }
    void TearDown() override
    {
        for (EventLoopTimerRef timer : timers)
            RemoveEventLoopTimer(timer);
        for (auto* step : steps)
            delete step;
        if (icons != kResFileNotOpened)
            CloseResFile(icons);
        toolbox::UseVirtualClock(false);
        Fixture::TearDown();
    }

    // Presses at a window point and holds: the steps happen at their ticks after the press, while the program
    // tracks the mouse.
    void Hold(Point press, const std::vector<HandStep>& hand)
    {
        start = TickCount();
        for (const HandStep& step : hand) {
            auto* global = new HandStep { step.tick, Global(step.where.h, step.where.v), step.release };
            steps.push_back(global);
            EventLoopTimerRef timer = nullptr;
            ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), double(step.tick) / 60.0 - 0.5 / 60.0, 0,
                          NewEventLoopTimerUPP(&HoldFixture::Act), global, &timer),
                noErr);
            timers.push_back(timer);
        }
        gLastViewHit = nullptr;
        toolbox::PostMouseDown(Global(press.h, press.v));
        Pump();
    }
    static void Act(EventLoopTimerRef, void* data)
    {
        auto* step = static_cast<HandStep*>(data);
        if (step->release)
            toolbox::PostMouseUp(step->where);
        else
            toolbox::PostMouseMove(step->where);
    }

    long Since(long tick) const { return tick - long(start); }

    ResFileRefNum icons = kResFileNotOpened;
    std::vector<EventLoopTimerRef> timers;
    std::vector<HandStep*> steps;
    UInt32 start = 0;
};

} // namespace widgettest
