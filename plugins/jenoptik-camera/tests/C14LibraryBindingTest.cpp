/*
 * Checks how calls into the camera library are bound at run time: a working entry called
 * repeatedly, a library that does not exist and an entry that its library lacks. The static
 * MCallCFM objects keep their state for the whole process, so the stubs here belong to this file
 * alone, and FailureOf turns a failed binding into its error code.
 */
#include "cameras/SimulatedSensor.h"
#include "shared/cameras/C14Library.h"
#include "shared/cameras/MCallCFM.h"
#include "support/FailureOf.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvex_test::FailureOf;

// Stubs of this test's own, so that each test sees its stub's first call.
std::int32_t EnableEqualizerOnce(std::uint8_t on)
{
    // Being static, the object is built on the first call and reused afterwards, so the second
    // call tests an entry that is already resolved.
    static const MCallCFM<std::int32_t(std::uint8_t)> entry("C14 Library", "meEnableEqualizer");
    return entry(on);
}

std::int32_t FromMissingLibrary()
{
    static const MCallCFM<std::int32_t()> entry("No Such Camera Library", "meInit");
    return entry();
}

std::int32_t MissingEntry()
{
    static const MCallCFM<std::int32_t()> entry("C14 Library", "meNoSuchEntry");
    return entry();
}

template <typename Call> std::string OutputOf(Call call)
{
    // Returns what the call prints; results have to leave through the lambda's captures.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

class C14LibraryBindingTest : public ::testing::Test {
protected:
    void SetUp() override { simcamera::Reset(); }
    void TearDown() override { simcamera::Reset(); }
};

TEST_F(C14LibraryBindingTest, AnEntryIsResolvedOnItsFirstCallOnly)
{
    // The loader's steps are debugging lines: never on the standard output.
    EXPECT_EQ(OutputOf([] { EXPECT_EQ(EnableEqualizerOnce(1), 0); }), "");
    EXPECT_EQ(OutputOf([] { EXPECT_EQ(EnableEqualizerOnce(1), 0); }), "");
    EXPECT_EQ(simcamera::CallCount("meEnableEqualizer"), 2);
    // The plug-in's own stubs likewise, whichever test called them first; statuses come back unchanged.
    meInit();
    EXPECT_EQ(OutputOf([] { EXPECT_EQ(meInit(), 0); }), "");
    // The fault is used up by one call: the first meGetInfo returns 7 as it is, the second
    // succeeds and fills in the record.
    simcamera::FailNext("meGetInfo", 7);
    meInfo info = {};
    EXPECT_EQ(meGetInfo(&info), 7);
    EXPECT_EQ(meGetInfo(&info), 0);
    EXPECT_EQ(info.kind, 1);
    meClose();
}

TEST_F(C14LibraryBindingTest, AMissingLibraryFailsEveryCallWithTheLoadersError)
{
    // The second round shows that a failed binding is not mistaken for a finished one: the same
    // error comes again.
    for (int call = 0; call < 2; ++call) {
        long error = 0;
        const std::string output = OutputOf([&] { error = FailureOf([] { FromMissingLibrary(); }); });
        EXPECT_EQ(error, cfragNoLibraryErr);
        EXPECT_EQ(output, "");
    }
}

TEST_F(C14LibraryBindingTest, AMissingEntryFailsThatEntryOnly)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(FailureOf([] { MissingEntry(); }), cfragNoSymbolErr);
    EXPECT_EQ(FailureOf([] { MissingEntry(); }), cfragNoSymbolErr);
    // The same library still serves its other entries after the failed lookup.
    EXPECT_EQ(meInit(), 0);
    meClose();
    testing::internal::GetCapturedStdout();
}

} // namespace
