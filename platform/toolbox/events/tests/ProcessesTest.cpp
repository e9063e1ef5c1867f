// The Process Manager knows one process, this one: the walk over the running processes finds it alone.

#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Processes.h"

#include <gtest/gtest.h>

namespace {

constexpr UInt32 kCurrentProcess = 2;

TEST(Processes, TheWalkFindsThisProcessAlone)
{
    // Zero in both halves starts the walk. A successful call replaces the number with that of the
    // process found, so the second call starts from { 0, 2 } and has nothing left to find.
    ProcessSerialNumber process = { 0, 0 };
    ASSERT_EQ(GetNextProcess(&process), noErr);
    EXPECT_EQ(process.highLongOfPSN, 0u);
    EXPECT_EQ(process.lowLongOfPSN, kCurrentProcess);
    EXPECT_EQ(GetNextProcess(&process), procNotFound);
    EXPECT_EQ(GetNextProcess(nullptr), paramErr);

    // The length starts at 3 so that the zero length checked below can only come from the call
    // writing through processName.
    Str31 name = { 3, 'o', 'l', 'd' };
    ProcessInfoRec info = {};
    info.processName = name;
    ProcessSerialNumber current = { 0, kCurrentProcess };
    toolbox::SetCurrentProcessSignature(FOUR_CHAR_CODE("QxTs"));
    ASSERT_EQ(GetProcessInformation(&current, &info), noErr);
    toolbox::SetCurrentProcessSignature(FOUR_CHAR_CODE("????"));
    EXPECT_EQ(info.processType, FOUR_CHAR_CODE("APPL"));
    EXPECT_EQ(info.processSignature, FOUR_CHAR_CODE("QxTs"));
    EXPECT_EQ(info.processName, name);
    EXPECT_EQ(name[0], 0);

    ProcessSerialNumber other = { 0, 7 };
    EXPECT_EQ(GetProcessInformation(&other, &info), procNotFound);
    EXPECT_EQ(SetFrontProcess(&other), procNotFound);
    EXPECT_EQ(SetFrontProcess(&current), noErr);
}

} // namespace
