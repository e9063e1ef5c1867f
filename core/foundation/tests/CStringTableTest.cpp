#include "foundation/CStringTable.h"

#include "ScratchResourceFile.h"
#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr ResType kStringList = FOUR_CHAR_CODE("STR#");

std::vector<std::string> Strings(CStringTable& table)
{
    std::vector<std::string> strings;
    for (long index = 1; index <= table.GetNumItems(); ++index)
        strings.emplace_back(table.NthItem(index)->View());
    return strings;
}

// The resource compiler of the same build.
std::string ResourceCompilerPath()
{
    return QUORVEX_REZC_PATH;
}

TEST(CStringTable, LoadsAListCompiledByTheResourceCompiler)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("compiled");
    std::string rezc = ResourceCompilerPath();
    ASSERT_TRUE(std::filesystem::exists(rezc)) << rezc << " is built with the rest of the program";
    std::ofstream(folder + "/Strings.r") << "resource 'STR#' (1000, \"Menu texts\", purgeable) {\n"
                                            "    \"-Open\u2026\";\n"
                                            "    \"Caf\u00E9; bar\";\n"
                                            "    \"\";\n"
                                            "    \"Save as \u2122\";\n"
                                            "};\n";
    std::string command = rezc + " -o " + folder + "/Strings.rsrc " + folder + "/Strings.r";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    OpenedResourceFile file(folder + "/Strings.rsrc");
    CStringTable table(1000);
    std::vector<std::string> expected = { "-Open\xC9", "Caf\x8E; bar", "", "Save as \xAA" };
    EXPECT_EQ(Strings(table), expected);
}

TEST(CStringTable, LoadsStringListsInOrder)
{
    ScratchResourceFile file("tables",
        {
            { kStringList, 128, StringListBytes({ "-dash", "semi;colon", "", "last" }) },
            { kStringList, 129, StringListBytes({}) }, { kStringList, 130, std::string("\xFF\xFF", 2) }, // count -1
        });
    CStringTable table(128);
    std::vector<std::string> expected = { "-dash", "semi;colon", "", "last" };
    EXPECT_EQ(Strings(table), expected);
    table.LoadStrings(128);
    std::vector<std::string> once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(Strings(table), expected);

    CStringTable empty(129);
    EXPECT_EQ(empty.GetNumItems(), 0);
    empty.LoadStrings(130);
    EXPECT_EQ(empty.GetNumItems(), 0);
}

TEST(CStringTable, MissingOrLyingListsFailAndKeepWhatWasThere)
{
    std::string truncated = StringListBytes({ "abc", "def" });
    truncated.pop_back();
    ScratchResourceFile file("lying",
        {
            { kStringList, 200, StringListBytes({ "kept" }) }, { kStringList, 201, truncated },
            { kStringList, 202, std::string("\x00\x05\x01x", 4) }, // claims 5
            { kStringList, 203, std::string("\x00", 1) }, // no count
        });
    struct Case {
        short listId;
        long error;
    } cases[] = { { 201, resNotFound }, { 202, resNotFound }, { 203, paramErr }, { 999, resNotFound } };
    for (const Case& c : cases) {
        CStringTable table(200);
        try {
            table.LoadStrings(c.listId);
            ADD_FAILURE() << "no failure for " << c.listId;
        } catch (const CException& exception) {
            EXPECT_EQ(exception.error, c.error) << c.listId;
        }
        // Strings read before the failure stay.
        std::vector<std::string> expected = { "kept" };
        if (c.listId == 201)
            expected.push_back("abc");
        if (c.listId == 202)
            expected.push_back("x");
        EXPECT_EQ(Strings(table), expected) << c.listId;
    }
}

TEST(CStringTable, AppendsTablesAndFindsStrings)
{
    CStringTable source;
    for (const char* s : { "a", "b", "a" })
        source.Add(new CBetterString(s));
    CStringTable target;
    CBetterString b("b");
    EXPECT_EQ(target.FindString(&b), 0);
    target.Add(new CBetterString("b"));

    target.AppendTable(&source, true);
    EXPECT_EQ(Strings(target), (std::vector<std::string> { "b", "a" }));
    target.AppendTable(&source, false);
    EXPECT_EQ(Strings(target), (std::vector<std::string> { "b", "a", "a", "b", "a" }));
    CBetterString a("a");
    EXPECT_EQ(target.FindString(&a), 2);
    CBetterString upperA("A");
    EXPECT_EQ(target.FindString(&upperA), 0);
    // The strings are copies: changing the source changes nothing here.
    *source.NthItem(1) = "changed";
    EXPECT_EQ(*target.NthItem(2), "a");
}

} // namespace
