#pragma once

// What the progress tests share: the framework's progress dialog resources, an application on the virtual
// clock, and ways to read the dialog and drive it with posted keys and clicks.

#include "controls/ProgressDialog.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "image/tests/OverlayTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace progress_test {

enum : UInt16 { kKeyA = 0, kKeyReturn = 0x24, kKeyEscape = 0x35, kKeyPeriod = 0x2F, kKeyEnter = 0x4C };

inline DialogRef DialogOf(long reference)
{
    return reinterpret_cast<DialogRef>(reference);
}

inline bool Visible(long reference)
{
    return IsWindowVisible(GetDialogWindow(DialogOf(reference)));
}

inline std::string ItemText(long reference, DialogItemIndex item)
{
    Handle handle = nullptr;
    GetDialogItem(DialogOf(reference), item, nullptr, &handle, nullptr);
    Str255 text;
    GetDialogItemText(handle, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The Appearance progress bar: the control on the bar item's rectangle, or null.
inline ControlRef BarControl(long reference)
{
    Rect box {};
    GetDialogItem(DialogOf(reference), kProgressBarItem, nullptr, nullptr, &box);
    ControlRef root = nullptr;
    UInt16 count = 0;
    if (GetRootControl(GetDialogWindow(DialogOf(reference)), &root) != noErr || CountSubControls(root, &count) != noErr)
        return nullptr;
    for (UInt16 index = 1; index <= count; ++index) {
        ControlRef control = nullptr;
        Rect bounds {};
        if (GetIndexedSubControl(root, index, &control) == noErr && control
            && EqualRect(GetControlBounds(control, &bounds), &box))
            return control;
    }
    return nullptr;
}

// The global point at the centre of an item.
inline Point ItemCentre(long reference, DialogItemIndex item)
{
    Rect box {};
    GetDialogItem(DialogOf(reference), item, nullptr, nullptr, &box);
    Rect content {};
    GetWindowBounds(GetDialogWindow(DialogOf(reference)), kWindowContentRgn, &content);
    return Point { SInt16(content.top + (box.top + box.bottom) / 2),
        SInt16(content.left + (box.left + box.right) / 2) };
}

// Updates as a running operation does, a few times (the dialog serves one event each time): true when every
// update said to go on.
inline bool GoesOn(long reference, long value = 10)
{
    for (int call = 0; call < 5; ++call) {
        if (!ProgressUpdate(reference, value))
            return false;
    }
    return true;
}

inline void WaitTicks(UInt32 ticks)
{
    Delay(ticks, nullptr);
}

inline long EventsMutexLocks()
{
    return MProcessEventsMutexLock::GetMutex().GetLockCount();
}

class ProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources = overlay_test::OpenFrameworkResources("Progress", { "Progress.r" }); }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        ASSERT_NE(resources, kResFileNotOpened);
        UseResFile(resources);
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
    }
    void TearDown() override
    {
        EXPECT_FALSE(gProgressUp) << "a progress dialog was left open";
        EXPECT_EQ(EventsMutexLocks(), 0);
        application.reset();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // A dialog that stops with "Stop" and shows after delay ticks.
    long Open(long maximum = 100, short flags = kProgressStopButton, long delay = 0)
    {
        long reference = 0;
        EXPECT_EQ(PutUpProgressDialog(&reference, maximum, nullptr, flags), noErr);
        EXPECT_NE(reference, 0);
        SetProgressDelay(reference, delay);
        return reference;
    }

    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> application;
};

} // namespace progress_test
