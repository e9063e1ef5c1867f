// The camera plug-in's module as the host starts it from its bundle's resources: it registers its states, makes
// one new grabber for each number of its list and leaves the record alone for any other number, and passes every
// other message to its base. The program compiles it with CAMERA_MODULE (the module class) and
// CAMERA_MODULE_HEADER, BUNDLE_GRABBERS and, when the module registers another number of strategies than it has
// grabbers, BUNDLE_STRATEGIES.

#include CAMERA_MODULE_HEADER

#include "cameras/SimulatedSensor.h"
#include "foundation/MFileSpec.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <memory>

#ifndef BUNDLE_STRATEGIES
#define BUNDLE_STRATEGIES BUNDLE_GRABBERS
#endif

namespace {

TEST(CameraModuleTest, RegistersItsStatesAndMakesTheGrabbersOfItsList)
{
    simcamera::Reset();
    const ResFileRefNum file = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(file, 0);
    ModuleDescriptor descriptor;
    ASSERT_TRUE(ModuleDescriptor::Read(Get1Resource('MDIR', BUNDLE_RESOURCE_BASE), &descriptor));
    auto record = std::make_unique<CPlugIn>(descriptor.signature, file);
    record->Describe(descriptor, MFileSpec(), BUNDLE_RESOURCE_BASE, 0);
    std::unique_ptr<MStateSaverManager> states;
    if (!MStateSaverManager::sStateSaver) {
        states = std::make_unique<MStateSaverManager>();
        MStateSaverManager::sStateSaver = states.get();
    }
    const long strategiesBefore = MStateSaverManager::sStateSaver->GetNumItems();
    {
        CAMERA_MODULE module(record.get());
        EXPECT_EQ(MStateSaverManager::sStateSaver->GetNumItems(), strategiesBefore + BUNDLE_STRATEGIES);
        for (SInt16 number : { SInt16(0), SInt16(-1), SInt16(BUNDLE_GRABBERS + 1) }) {
            TGetGrabberInfo info = { number, nullptr };
            EXPECT_EQ(module.DispatchPlugMessage(kCaptureMsgGetGrabber, &info), 0);
            EXPECT_EQ(info.grabber, nullptr) << number;
        }
        for (SInt16 number = 1; number <= BUNDLE_GRABBERS; ++number) {
            TGetGrabberInfo first = { number, nullptr }, second = { number, nullptr };
            EXPECT_EQ(module.DispatchPlugMessage(kCaptureMsgGetGrabber, &first), 0);
            EXPECT_EQ(module.DispatchPlugMessage(kCaptureMsgGetGrabber, &second), 0);
            ASSERT_NE(first.grabber, nullptr);
            EXPECT_NE(first.grabber, second.grabber);
            EXPECT_EQ(first.grabber->GetPlugIn(), record.get());
            // The receiver owns them.
            delete first.grabber;
            delete second.grabber;
        }
        EXPECT_EQ(module.DispatchPlugMessage(12345, nullptr), module.CAutoModule::DispatchPlugMessage(12345, nullptr));
    }
    if (states)
        MStateSaverManager::sStateSaver = nullptr;
    simcamera::Reset();
}

} // namespace
