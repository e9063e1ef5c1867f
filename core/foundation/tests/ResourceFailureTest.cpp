#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/ForgetFunctions.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr ResType kType = 'TEST';
constexpr long kResourceSize = 5000;

// One open data-fork resource file holding resource ('TEST', 128) of kResourceSize bytes, named "big".
class ResourceFailureTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string folder
            = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        FSRef folderRef, fileRef;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr), noErr);
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        const UniChar name[] = { 'r', '.', 'r', 's', 'r', 'c' };
        ASSERT_EQ(FSCreateResourceFile(&folderRef, 6, name, kFSCatInfoNone, nullptr, dataFork.length, dataFork.unicode,
                      &fileRef, nullptr),
            noErr);
        ASSERT_EQ(FSOpenResourceFile(&fileRef, dataFork.length, dataFork.unicode, fsRdWrPerm, &refNum), noErr);
        Handle data = NewHandleClear(kResourceSize);
        AddResource(data, kType, 128, reinterpret_cast<ConstStr255Param>("\3big"));
        ASSERT_EQ(ResError(), noErr);
        WriteResource(data);
        ReleaseResource(data);
    }

    void TearDown() override
    {
        toolbox::SetMemoryBudget(0);
        CloseResFile(refNum);
    }

    ResFileRefNum refNum = kResFileNotOpened;
};

TEST_F(ResourceFailureTest, FailIfNoResourceUsesTheResourceManagersError)
{
    Handle resource = Get1Resource(kType, 128);
    EXPECT_NO_THROW(FailIfNoResource(resource));

    struct Case {
        OSErr pending, expected;
    } cases[] = {
        { noErr, resNotFound },
        { resFNotFound, resFNotFound },
    };
    for (const Case& c : cases) {
        if (c.pending == noErr)
            Get1Resource(kType, 128);
        else
            UseResFile(-5); // no such file
        ASSERT_EQ(ResError(), c.pending);
        try {
            FailIfNoResource(nullptr);
            FAIL();
        } catch (const CException& exception) {
            EXPECT_EQ(exception.error, c.expected);
            EXPECT_EQ(gLastMessage, 0);
        }
    }
    UseResFile(refNum);
}

TEST_F(ResourceFailureTest, ForgetResourceReleasesOnlyResources)
{
    Handle resource = Get1Resource(kType, 128);
    ASSERT_TRUE(resource);
    Handle variable = resource;
    _TCLForgetResource(&variable);
    EXPECT_EQ(variable, nullptr);
    EXPECT_FALSE(toolbox::IsValidHandle(resource));

    Handle plain = NewHandle(10);
    variable = plain;
    _TCLForgetResource(&variable);
    EXPECT_EQ(variable, nullptr);
    EXPECT_TRUE(toolbox::IsValidHandle(plain)); // not a resource: left alone
    DisposeHandle(plain);
    _TCLForgetResource(&variable);
}

TEST_F(ResourceFailureTest, CanFailResourcesStayAboveTheReserveFloor)
{
    CApplication application(0, 10'000, 6'000, 3'000);
    PurgeMem(toolbox::MemoryInUse()); // nothing purgeable may make room instead of the reserve
    toolbox::SetMemoryBudget(toolbox::MemoryInUse());
    GetResourceCanFail(kType, 128);
    GetNamedResourceCanFail(kType, reinterpret_cast<ConstStr255Param>("\3big"));
    EXPECT_EQ(GetHandleSize(application.GetReserve()), 10'000);
    EXPECT_FALSE(application.IsRequestingMemory());

    Handle resource = GetResource(kType, 128); // an ordinary request may use the reserve
    ASSERT_TRUE(resource);
    EXPECT_EQ(GetHandleSize(resource), kResourceSize);
    EXPECT_EQ(GetHandleSize(application.GetReserve()), 10'000 - kResourceSize);
    toolbox::SetMemoryBudget(0);
    ReleaseResource(resource);

    EXPECT_TRUE(GetResourceCanFail(kType, 128));
    EXPECT_EQ(GetResourceCanFail(kType, 129), nullptr);
}

TEST_F(ResourceFailureTest, CanFailResourcesAreNullWhenMemoryIsShort)
{
    CApplication application(0, 10'000, 6'000, 3'000);
    PurgeMem(toolbox::MemoryInUse());
    toolbox::SetMemoryBudget(toolbox::MemoryInUse());
    EXPECT_EQ(GetResourceCanFail(kType, 128), nullptr);
    EXPECT_EQ(GetNamedResourceCanFail(kType, reinterpret_cast<ConstStr255Param>("\3big")), nullptr);
}

} // namespace
