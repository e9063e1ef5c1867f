#include "shared/cameras/tests/CameraTestSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grabber list the acquisition manager reads from the bundle: every entry within the resource, in number
// order from 1, and named by a text the bundle holds.
TEST(GrabberListTest, EveryGrabberOfTheBundleIsListedAndNamed)
{
    const ResFileRefNum file = camera_test::OpenBundleResources(BUNDLE_RESOURCES);
    ASSERT_NE(file, 0);
    Handle list = Get1Resource('FGRB', BUNDLE_RESOURCE_BASE);
    ASSERT_NE(list, nullptr);
    const long size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const UInt8*>(*list);
    ASSERT_GE(size, 10);
    const long count = toolbox::LoadBE16(bytes + 8);
    EXPECT_EQ(count, BUNDLE_GRABBERS);
    EXPECT_EQ(size, 10 + 18 * count);
    for (long n = 0; n < count && 10 + 18 * (n + 1) <= size; ++n) {
        const UInt8* entry = bytes + 10 + 18 * n;
        EXPECT_EQ(toolbox::LoadBE16(entry), n + 1);
        EXPECT_NE(Get1Resource('STR ', SInt16(toolbox::LoadBE16(entry + 2))), nullptr) << n;
    }
    CloseResFile(file);
}

} // namespace
