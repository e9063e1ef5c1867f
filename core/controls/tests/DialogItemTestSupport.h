#pragma once

// What the tests of resource-built dialogs read of the panes made for items.

#include "../../views/tests/EventLoopFixture.h"

#include "foundation/CException.h"
#include "support/FailureOf.h"
#include "views/CControl.h"

#include <functional>
#include <string>

namespace dialog_item_test {

// Compiles the event-loop tests' menus, the framework's alerts and application resources and the test's own
// resources (source) into a file named name in the test home, opened and current.
inline ResFileRefNum OpenDialogTestResources(const std::string& name, const std::string& source)
{
    using event_loop_test::ReadFile;
    std::string all = event_loop_test::kTestResources;
    for (const char* file : { "Alerts.r", "Application.r", "Clipboard.r" })
        all += ReadFile(quorvex_test::TestDataPath(std::string("../../resources/") + file));
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(name), name, all + source);
}

inline std::string RectText(const Rect& r)
{
    return "{" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", "
        + std::to_string(r.right) + "}";
}

// The pane's frame in window coordinates.
inline Rect InWindow(CPane* pane)
{
    LongRect frame;
    pane->GetFrame(&frame);
    Rect r;
    pane->FrameToWindR(&frame, &r);
    return r;
}

inline std::string Title(CControl* control)
{
    Str255 title;
    GetControlTitle(control->GetMacControl(), title);
    return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// The error of the failure action raises, 0 when it raises none.
using quorvex_test::FailureOf;

} // namespace dialog_item_test
