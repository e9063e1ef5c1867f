#pragma once

// Dialogs that the Dialog Manager shows, answered by clicks and keys posted on the virtual clock, with some of the
// framework's resource files compiled and open.

#include "image/tests/OverlayTestSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace overlay_test {

class PostedDialogFixture : public ::testing::Test {
protected:
    PostedDialogFixture(std::string name, std::vector<std::string> files)
        : name(std::move(name))
        , files(std::move(files))
    {
    }
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        resources = OpenFrameworkResources(name, files);
        ASSERT_NE(resources, kResFileNotOpened);
    }
    void TearDown() override
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Where an item of the dialog will be on the screen: every copy of the dialog opens in the same place.
    static Point ItemPoint(short dialogID, short item)
    {
        DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
        Rect box = { 0, 0, 0, 0 }, content = { 0, 0, 0, 0 };
        if (dialog) {
            GetDialogItem(dialog, item, nullptr, nullptr, &box);
            GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
            DisposeDialog(dialog);
        }
        return At(content.left + box.left + 5, content.top + box.top + 5);
    }

    ResFileRefNum resources = kResFileNotOpened;

private:
    std::string name;
    std::vector<std::string> files;
};

} // namespace overlay_test
