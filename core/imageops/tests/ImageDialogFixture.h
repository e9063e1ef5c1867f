#pragma once

// A document under the image dialogs' tests: the selection fixture's document with the dialog's resources open,
// and layers added on top of it as the current layer.

#include "foundation/Preferences.h"
#include "image/tests/OverlayTestSupport.h"
#include "image/tests/SelectionTestSupport.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <string>
#include <vector>

namespace image_dialog_test {

class ImageDialogFixture : public selection_test::SelectionFixture {
protected:
    // The dialog's own resource file, opened with the framework's alerts, edit names, preview modes and the settings
    // sets pane's texts.
    explicit ImageDialogFixture(std::string dialogResources)
        : dialogResources(std::move(dialogResources))
    {
    }
    void SetUp() override
    {
        SelectionFixture::SetUp();
        toolbox::DisposeAllWindows();
        resources = overlay_test::OpenFrameworkResources(
            dialogResources, { "Alerts.r", "Selection.r", "PaletteEditor.r", "PreviewPane.r", "SettingSaver.r", dialogResources });
        ASSERT_NE(resources, kResFileNotOpened);
        toolbox::ForgetLastAlert();
    }
    void TearDown() override
    {
        if (settingsSetsCleared) {
            ClearPreferences();
            gSignature = savedSignature;
        }
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        SelectionFixture::TearDown();
    }

    // A cleared layer of that depth, current and selected.
    CLayer* AddLayer(short depth)
    {
        auto* added = new CLayer(Manager(), kImageLayer, depth);
        Manager()->AddLayer(added);
        Manager()->SelectLayer(added);
        added->Select();
        CGWLocker locker(added->GetImage(), false);
        added->GetImage()->Clear();
        return added;
    }
    // The dialogs' settings sets start empty, in preferences of the tests' own, which go again after the test.
    void ClearSettingsSets()
    {
        if (!settingsSetsCleared)
            savedSignature = gSignature;
        gSignature = 'KDVA';
        ClearPreferences();
        settingsSetsCleared = true;
    }
    // Whether the document enables the command in the menus.
    bool CommandEnabled(long command)
    {
        selection_test::SpyBartender bartender;
        CBartender* saved = gBartender;
        gBartender = &bartender;
        document->UpdateMenus();
        gBartender = saved;
        return bartender.enabled.count(command) > 0;
    }

private:
    std::string dialogResources;
    bool settingsSetsCleared = false;
    OSType savedSignature = 0;
    ResFileRefNum resources = kResFileNotOpened;
};

} // namespace image_dialog_test
