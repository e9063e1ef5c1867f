/*
 * Checks that a living CDoranthApp supplies the CAppLayerOperations object behind
 * MLayerOperations::Get, and that this supply ends with the application. The fixture opens the
 * compiled resources once for the suite, then gives each test a virtual clock and an empty event
 * queue.
 */
#include "app/CAppLayerOperations.h"
#include "app/CDoranthApp.h"
#include "AppTestResources.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AppLayerOperationsTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("app-layer-operations"); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
    }
    void TearDown() override { toolbox::UseVirtualClock(false); }
};

} // namespace

// The layer palette's rename and side-by-side commands reach the application's dialogs while it lives.
TEST_F(AppLayerOperationsTest, TheApplicationProvidesRenameAndSideBySideWhileItLives)
{
    {
        // The inner scope destroys the application before the last check, where Get must still
        // return an object, only not a CAppLayerOperations.
        CDoranthApp app;
        auto* operations = dynamic_cast<CAppLayerOperations*>(&MLayerOperations::Get());
        ASSERT_NE(operations, nullptr);
        EXPECT_EQ(quorvex_test::FailureOf([&] { operations->RenameLayer(nullptr, nullptr); }), paramErr);
        EXPECT_EQ(quorvex_test::FailureOf([&] { operations->SideBySideImages(nullptr); }), paramErr);
    }
    EXPECT_EQ(dynamic_cast<CAppLayerOperations*>(&MLayerOperations::Get()), nullptr);
}
