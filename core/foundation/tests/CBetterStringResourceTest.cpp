#include "foundation/CBetterString.h"

#include "ScratchResourceFile.h"
#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ResType kString = FOUR_CHAR_CODE("STR ");
constexpr ResType kStringList = FOUR_CHAR_CODE("STR#");

long LoadStringFailure(short id)
{
    CBetterString s("unchanged");
    try {
        s.LoadString(id);
    } catch (const CException& exception) {
        EXPECT_EQ(s, "unchanged") << id;
        return exception.error;
    }
    return 0;
}

class CBetterStringResources : public testing::Test {
protected:
    ScratchResourceFile file { "strings",
        {
            { kString, 300, std::string("\x05hello") },
            { kString, 301, std::string("\x09short") }, // claims more than it holds
            { kString, 302, std::string() },
            { kString, 303, std::string("\x00", 1) },
            { kStringList, 400, StringListBytes({ "first", "second" }) },
        } };
};

TEST_F(CBetterStringResources, LoadsStringResources)
{
    CBetterString s;
    s.LoadString(300);
    EXPECT_EQ(s, "hello");
    s.LoadString(303);
    EXPECT_EQ(s, "");
    EXPECT_EQ(LoadStringFailure(301), paramErr);
    EXPECT_EQ(LoadStringFailure(302), paramErr);
    EXPECT_EQ(LoadStringFailure(999), resNotFound);
}

TEST_F(CBetterStringResources, LoadsEntriesOfStringLists)
{
    EXPECT_EQ(CBetterString(400, 2), "second");
    CBetterString s("old");
    s.LoadIndString(400, 1);
    EXPECT_EQ(s, "first");
    s.LoadIndString(400, 3); // past the end of the list
    EXPECT_EQ(s, "");
    try {
        s.LoadIndString(401, 1);
        FAIL() << "no failure";
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, resNotFound);
    }
}

} // namespace
