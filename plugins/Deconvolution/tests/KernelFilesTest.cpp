// Profile files read into kernels and kernels written as text: the format, the damaged files that change nothing,
// and a dump that fails part way leaving the old file whole.

#include "CInterpolatedArray.h"
#include "HazeTestSupport.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "imageops/CKernelFilter.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <filesystem>

using haze_test::ModuleError;
using haze_test::ReadText;
using haze_test::SpecOf;
using haze_test::WriteText;
using quorvex_test::FailureOf;

namespace {

class KernelFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        gRB = haze_test::kBase;
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // A profile of count numbers falling linearly from top.
    static std::string Profile(int count, double top)
    {
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += (i ? ", " : "") + std::to_string(top * (count - i) / count);
        return text + "}\n";
    }

    std::string folder;
    CDeconvolver engine;
};

TEST_F(KernelFilesTest, ProfilesBecomeElevenByElevenKernelsUsedAsTheyAre)
{
    WriteText(Path("above.txt"), "plane 1\n" + Profile(31, 1.0) + "plane 2\n" + Profile(40, 0.5));
    // The last profile's brace is the file's last byte: it is read all the same.
    std::string below = Profile(35, 2.0);
    below.pop_back();
    WriteText(Path("below.txt"), below);
    engine.ReadFiltersFromText(SpecOf(folder, "above.txt"), SpecOf(folder, "below.txt"));
    ASSERT_EQ(engine.FiltersAbove().GetNumItems(), 2);
    ASSERT_EQ(engine.FiltersBelow().GetNumItems(), 1);
    EXPECT_EQ(engine.GetBorder(), 5);
    const CKernelFilter* first = engine.FiltersAbove().NthItem(1);
    EXPECT_EQ(first->GetWidth(), 11);
    EXPECT_EQ(first->GetHeight(), 11);
    // The centre is the first sample; the corner, at sqrt(50) pixels, is interpolated; nothing is normalised.
    EXPECT_DOUBLE_EQ(first->GetKernel()[60], 1.0);
    const double r = std::sqrt(50.0) / 0.25, low = std::floor(r);
    const double expected = (31 - low) / 31 + ((31 - low - 1) / 31 - (31 - low) / 31) * (r - low);
    EXPECT_NEAR(first->GetKernel()[0], expected, 1e-5);
    EXPECT_DOUBLE_EQ(engine.FiltersBelow().NthItem(1)->GetKernel()[60], 2.0);
}

TEST_F(KernelFilesTest, DamagedProfileFilesChangeNothing)
{
    WriteText(Path("good.txt"), Profile(31, 1.0));
    engine.ReadFiltersFromText(SpecOf(folder, "good.txt"), SpecOf(folder, "good.txt"));
    const std::vector<double> kept = engine.FiltersAbove().NthItem(1)->GetKernel();
    const std::vector<std::pair<const char*, std::string>> damaged = {
        { "101 numbers", Profile(101, 1.0) },
        { "a number of 256 characters", "{" + std::string(252, ' ') + "1.25" + Profile(31, 1.0).substr(1) },
        { "no number", Profile(31, 1.0) + "{1, x, 2}\n" },
        { "missing brace", Profile(31, 1.0) + "{1, 2, 3\n" },
        { "text after the last profile", Profile(31, 1.0) + "end\n" },
        { "too short for the corners", Profile(30, 1.0) },
    };
    for (const auto& [name, text] : damaged) {
        WriteText(Path("bad.txt"), text);
        EXPECT_EQ(FailureOf([&] { engine.ReadFiltersFromText(SpecOf(folder, "good.txt"), SpecOf(folder, "bad.txt")); }),
            ModuleError(CDeconvolver::kDamagedProfile))
            << name;
        ASSERT_EQ(engine.FiltersAbove().GetNumItems(), 1) << name;
        EXPECT_EQ(engine.FiltersAbove().NthItem(1)->GetKernel(), kept) << name;
        EXPECT_EQ(engine.FiltersBelow().GetNumItems(), 1) << name;
        EXPECT_EQ(engine.GetBorder(), 5) << name;
    }
    EXPECT_EQ(FailureOf([&] { engine.ReadFiltersFromText(SpecOf(folder, "good.txt"), SpecOf(folder, "none.txt")); }),
        fnfErr);
    EXPECT_EQ(engine.FiltersBelow().GetNumItems(), 1);
}

TEST_F(KernelFilesTest, KernelDumpsAreTextOfEveryKernel)
{
    WriteText(Path("profile.txt"), Profile(31, 1.0) + Profile(31, 0.5));
    engine.ReadFiltersFromText(SpecOf(folder, "profile.txt"), SpecOf(folder, "profile.txt"));
    WriteText(Path("above.txt"), "old text that is longer than nothing");
    engine.DumpFiltersToText(SpecOf(folder, "above.txt"), SpecOf(folder, "below.txt"));
    const std::string text = ReadText(Path("above.txt"));
    // Two kernels of 11 rows: each row's values with 16 decimals, rows ending in "," but the last, an empty line
    // after each kernel and then two more line feeds.
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 2u * (11 + 1 + 2));
    EXPECT_EQ(text.find("old text"), std::string::npos);
    EXPECT_EQ(text, ReadText(Path("below.txt")));
    // What is written reads back: the middle row of the first kernel holds the centre value 1.
    const std::string firstKernel = text.substr(0, text.find("\n\n"));
    EXPECT_NE(firstKernel.find("1.0000000000000000, "), std::string::npos);
    EXPECT_EQ(std::count(firstKernel.begin(), firstKernel.end(), ','), 11 * 10 + 10);
}

// A kernel whose text breaks off after its first row.
class BrokenKernel : public CKernelFilter {
public:
    void DumpAsText(CStream& stream) override
    {
        stream.PutRaw("0.5, 0.5,\n", 10);
        Failure(memFullErr, 0);
    }
};

TEST_F(KernelFilesTest, ADumpThatFailsLeavesTheOldFileWhole)
{
    WriteText(Path("kernels.txt"), "the user's kernels\n");
    CPtrArray<CKernelFilter> kernels;
    BrokenKernel broken;
    double values[9] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    broken.SetKernel(values, 3, 3);
    kernels.Add(&broken);
    EXPECT_EQ(FailureOf([&] { engine.WriteFilters(&kernels, SpecOf(folder, "kernels.txt")); }), memFullErr);
    EXPECT_EQ(ReadText(Path("kernels.txt")), "the user's kernels\n");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
}

} // namespace
