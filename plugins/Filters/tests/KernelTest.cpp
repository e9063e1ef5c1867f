/*
 * Checks a convolution kernel's resizing, its stored byte form, and the store that lists built-in
 * kernels ahead of saved ones. Kernels numbered 1, 2, 3 ... make a shifted, swapped or lost value
 * show up in a plain comparison. The store tests first save two kernels through one store, then
 * open a second one and attach a data tool that supplies the built-ins and loads them straight
 * into the kernel it was given. Saved kernels instead come back as a handle that the caller passes
 * to LoadFrom and disposes of.
 */
#include "CBetterKernelFilter.h"
#include "CBetterSettingSaver.h"
#include "CKernelDataTool.h"
#include "FiltersFixture.h"

#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using filters_test::FiltersFixture;
using quorvex_test::FailureOf;

std::vector<double> Values(const CBetterKernelFilter& kernel)
{
    return kernel.GetKernel();
}

// A kernel of r x c holding 1, 2, 3 ... row by row.
CBetterKernelFilter Counting(long rows, long columns)
{
    CBetterKernelFilter kernel;
    std::vector<double> values(size_t(rows * columns));
    std::iota(values.begin(), values.end(), 1.0);
    // SetKernel takes the columns before the rows, the reverse of ChangeSize; swapping them would
    // turn 3 x 5 into 5 x 3 without an error, since both hold 15 values.
    kernel.SetKernel(values.data(), columns, rows);
    return kernel;
}

TEST(BetterKernelFilter, ChangeSizeKeepsTheKernelAboutItsCentre)
{
    CBetterKernelFilter kernel;
    kernel.ChangeSize(5, 5);
    std::vector<double> grown(25, 0.0);
    // Index 12 is the middle of 25 cells, row 3 and column 3 counted from 1, so the single 1 has
    // stayed at the centre.
    grown[12] = 1.0;
    EXPECT_EQ(Values(kernel), grown);
    EXPECT_EQ(kernel.GetValue(3, 3), 1.0);
    kernel.ChangeSize(3, 3);
    EXPECT_EQ(Values(kernel), (std::vector<double> { 0, 0, 0, 0, 1, 0, 0, 0, 0 }));

    CBetterKernelFilter counting = Counting(3, 3);
    // Going from 3 to 7 columns adds two zeros on both sides of each row, so 1, 2, 3 becomes 0, 0,
    // 1, 2, 3, 0, 0.
    counting.ChangeSize(3, 7);
    EXPECT_EQ(
        Values(counting), (std::vector<double> { 0, 0, 1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 7, 8, 9, 0, 0 }));
    // Both directions change at once: two columns go from either side, which are just the zeros
    // added before, and a row of zeros comes in above and below.
    counting.ChangeSize(5, 3);
    EXPECT_EQ(Values(counting), (std::vector<double> { 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0 }));
    EXPECT_TRUE(counting.ValuesSet());
}

TEST(BetterKernelFilter, BrokenPreconditionsAreAssertionsThatChangeNothing)
{
    CBetterKernelFilter kernel = Counting(3, 5);
    const std::vector<double> before = Values(kernel);
    // Cells are addressed column first and counted from 1. With 3 rows and 5 columns, (6, 1) is
    // past the last column and (1, 4) past the last row; read row first, (1, 4) would be a valid
    // cell.
    EXPECT_EQ(FailureOf([&] { kernel.GetValue(6, 1); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { kernel.GetValue(1, 4); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { kernel.SetValue(0, 1, 2.0); }), kAssertionFailure);
    // An even number of rows, a single column and too many rows.
    for (auto [rows, columns] : { std::pair { 4L, 3L }, { 3L, 1L }, { 23L, 3L } })
        EXPECT_EQ(FailureOf([&] { kernel.ChangeSize(rows, columns); }), kAssertionFailure) << rows << "x" << columns;
    // Three more rows would make 6, an even number.
    EXPECT_EQ(FailureOf([&] { kernel.AddRows(3); }), kAssertionFailure);
    EXPECT_EQ(Values(kernel), before);
}

TEST(BetterKernelFilter, StoredFormIsWhatPythonsStructReads)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    for (long side : { 3L, 21L }) {
        CBetterKernelFilter kernel = Counting(side, side);
        kernel.SetBias(-2.5);
        kernel.SetExtraValue(-7);
        Handle stored = NewHandle(0);
        kernel.SaveTo(stored);
        const size_t size = size_t(GetHandleSize(stored));
        // 60 bytes surround the cells: two 4-byte sizes in front, then an 8-byte bias, a 4-byte
        // extra value and ten 4-byte integers behind. With 8 bytes a cell, 9 cells give 60 + 72 =
        // 132 and 441 give 60 + 3528 = 3588.
        EXPECT_EQ(size, side == 3 ? 132u : 3588u);
        std::vector<UInt8> bytes(reinterpret_cast<UInt8*>(*stored), reinterpret_cast<UInt8*>(*stored) + size);
        const std::string cells = std::to_string(side * side);
        // The '>' reads big-endian without padding, so the format matches only if the fields are
        // packed. Counted from the end, the ten zero integers come last, before them the extra
        // value (-11), the bias (-12) and the last cell (-13), which equals the number of cells.
        const std::string said = quorvex_test::NumpyOutput("import struct\n"
                                                           "v = struct.unpack('>ii"
                + cells
                + "ddi10i', bytes.tobytes())\n"
                  "print(v[0], v[1], v[2], v[-13], v[-12], v[-11], sum(v[-10:]))\n",
            { quorvex_test::ArrayOf("bytes", "uint8", bytes) });
        EXPECT_EQ(said, std::to_string(side) + " " + std::to_string(side) + " 1.0 " + cells + ".0 -2.5 -7 0\n");

        CBetterKernelFilter loaded;
        loaded.LoadFrom(stored);
        EXPECT_EQ(Values(loaded), Values(kernel));
        EXPECT_EQ(loaded.GetBias(), -2.5);
        EXPECT_EQ(loaded.GetExtraValue(), -7);
        // Loading does not count as setting values, unlike SetKernel, after which the flag is on.
        EXPECT_FALSE(loaded.ValuesSet());
        DisposeHandle(stored);
    }
}

TEST(BetterKernelFilter, LoadFromRefusesWhatIsNotAStoredKernel)
{
    struct Case {
        const char* name;
        SInt32 rows, columns;
        long length; // -1: the length the sizes call for
    };
    const Case cases[] = { { "even rows", 4, 3, -1 }, { "one column", 3, 1, -1 }, { "too many rows", 23, 3, -1 },
        { "negative", -3, 3, 132 }, { "one byte short", 3, 3, 131 }, { "one byte over", 3, 3, 133 },
        { "header only", 3, 3, 8 }, { "empty", 0, 0, 0 }, { "huge sizes", 0x7FFFFFFF, 0x7FFFFFFF, 132 } };
    for (const Case& c : cases) {
        CBetterKernelFilter kernel = Counting(3, 5);
        // Where only the sizes are wrong, the length agrees with them, so 4 x 3 gets 60 + 96 = 156
        // bytes and cannot be refused for its length. The negative and huge sizes carry a fixed
        // length because the formula would go below zero or overflow.
        const long length = c.length >= 0 ? c.length : 60 + 8L * c.rows * c.columns;
        Handle handle = NewHandleClear(Size(length));
        // The empty handle has no room for the two sizes.
        if (length >= 8) {
            toolbox::StoreBE32(*handle, UInt32(c.rows));
            toolbox::StoreBE32(*handle + 4, UInt32(c.columns));
        }
        EXPECT_EQ(FailureOf([&] { kernel.LoadFrom(handle); }), gRB + kErrDamagedKernel) << c.name;
        EXPECT_EQ(kernel.GetRows(), 3) << c.name;
        EXPECT_EQ(Values(kernel), Values(Counting(3, 5))) << c.name;
        DisposeHandle(handle);
    }
}

// Supplies saved kernels for the tests that open a store of their own.
class KernelStoreTest : public FiltersFixture {
protected:
    // Two saved kernels, "Mine" (5 x 5) and "Yours".
    void SaveTwo()
    {
        CBetterSettingSaver store('KRNL');
        // Pascal strings: the octal escape in front is the length byte.
        for (const char* name : { "\004Mine", "\005Yours" }) {
            const long position = store.AddNameOfPos(reinterpret_cast<ConstStr255Param>(name));
            // With no data tool attached the saved kernels count from position 0, so "Mine" gets 5
            // rows and "Yours" 3.
            CBetterKernelFilter kernel = Counting(position == 0 ? 5 : 3, 5);
            Handle data = NewHandle(0);
            kernel.SaveTo(data);
            ASSERT_TRUE(store.WriteData(position, data));
        }
        // The names have to be in the stored directory before a test opens its own store.
        store.CommitDir();
    }
    static std::string Name(CSettingSaver& store, long position)
    {
        Str255 name;
        store.GetNameOfPos(position, name);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }
};

TEST_F(KernelStoreTest, BuiltInKernelsComeFirstAndAreNeverWritten)
{
    SaveTwo();
    CBetterKernelFilter kernel;
    CBetterSettingSaver store('KRNL');
    auto* tool = new CKernelDataTool(nullptr, &kernel);
    // Attaching the tool puts its four kernels at positions 0 to 3 and moves the saved ones to 4
    // and 5.
    store.AttachDataTool(tool);
    ASSERT_EQ(store.CountPersistentEntries(), 4);
    ASSERT_EQ(store.CountEntries(), 6);
    EXPECT_EQ(Name(store, 0), "Smooth 3 x 3");
    EXPECT_EQ(Name(store, 3), "Gaussian 5 x 5");
    EXPECT_EQ(Name(store, 4), "Mine");
    EXPECT_EQ(Name(store, 5), "Yours");

    Handle data = nullptr;
    ASSERT_TRUE(store.ReadData(4, &data));
    kernel.LoadFrom(data);
    DisposeHandle(data);
    EXPECT_EQ(kernel.GetRows(), 5);

    tabletest::ChangeRecorder heard;
    heard.DependUpon(tool);
    data = nullptr;
    // False with no handle is not a failure here: the tool has already put the kernel into the one
    // it was built with and announced it, so there is nothing left for the caller to load.
    EXPECT_FALSE(store.ReadData(1, &data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(heard.Count(kBuiltInKernelLoaded), 1);
    EXPECT_EQ(Values(kernel), (std::vector<double> { 0, -1, 0, -1, 5, -1, 0, -1, 0 }));

    Handle write = NewHandle(0);
    // A built-in position refuses the write and the handle stays with the caller. Renaming and
    // deleting are refused as well, and the count remains 6.
    EXPECT_FALSE(store.WriteData(2, write));
    DisposeHandle(write);
    EXPECT_FALSE(store.SetNameOfPos(0, reinterpret_cast<ConstStr255Param>("\001x"), true));
    store.DeletePos(1);
    EXPECT_EQ(store.CountEntries(), 6);
    // Positions 0 to 5 are taken, so the new name gets 6.
    EXPECT_EQ(store.AddNameOfPos(reinterpret_cast<ConstStr255Param>("\003New")), 6);
}

// A position just past the last saved kernel names none, also when a kernel deleted from there left its record.
TEST_F(KernelStoreTest, APositionPastTheLastKernelReadsNothing)
{
    SaveTwo();
    CBetterKernelFilter kernel;
    CBetterSettingSaver store('KRNL');
    store.AttachDataTool(new CKernelDataTool(nullptr, &kernel));
    // Removes "Yours", leaving positions 0 to 4; 5 is now the first one past the end.
    store.DeletePos(5);
    ASSERT_EQ(store.CountEntries(), 5);
    for (long position : { 5L, 6L, 7L }) {
        Handle data = nullptr;
        EXPECT_FALSE(store.ReadData(position, &data)) << position;
        EXPECT_EQ(data, nullptr) << position;
        Str255 name;
        EXPECT_FALSE(store.GetNameOfPos(position, name)) << position;
        // AddressOfPos counts saved kernels only, hence the 4 built-ins are subtracted: position 5
        // asks for saved kernel 1, while only 0 is left.
        EXPECT_EQ(store.AddressOfPos(position - 4), nullptr) << position;
    }
    Handle write = NewHandle(0);
    EXPECT_FALSE(store.WriteData(5, write));
    DisposeHandle(write);
    EXPECT_EQ(store.AddNameOfPos(reinterpret_cast<ConstStr255Param>("\003New")), 5);
}

TEST_F(KernelStoreTest, NormalisingBuiltInsSumToOneUnlessTheySumToZero)
{
    CBetterKernelFilter kernel;
    CKernelDataTool tool(nullptr, &kernel);
    // Entries count from 1, whereas store positions count from 0.
    for (int entry = 1; entry <= tool.CountEntries(); ++entry) {
        tool.LoadEntry(entry);
        const std::vector<double> values = Values(kernel);
        const double sum = std::accumulate(values.begin(), values.end(), 0.0);
        // Dividing by a sum of 0 is impossible, so this kernel keeps its raw values.
        if (entry == 3) {
            EXPECT_EQ(sum, 0.0);
            EXPECT_EQ(values[4], -4.0) << "a kernel that sums to 0 is left as it is";
        } else {
            EXPECT_NEAR(sum, 1.0, 1e-12) << entry;
        }
    }
    EXPECT_EQ(FailureOf([&] { tool.LoadEntry(0); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { tool.LoadEntry(5); }), kAssertionFailure);
    // Entry 1 is a valid number, so it is the absent kernel that fails the assertion.
    CKernelDataTool empty(nullptr, nullptr);
    EXPECT_EQ(FailureOf([&] { empty.LoadEntry(1); }), kAssertionFailure);
}

TEST_F(KernelStoreTest, DamagedBuiltInsAndDirectoriesAreRefused)
{
    // A 'DFLT' whose value count is not rows x columns, and one of even size, in a resource file of their own.
    const std::string source = R"(
resource 'DFLT' (1, "Short") $"0553 686F 7274 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0003 0000 0003 0000 0004 3FF0 0000 0000 0000 3FF0 0000 0000 0000 3FF0 0000"
    $"0000 0000 3FF0 0000 0000 0000";
resource 'DFLT' (2, "Even") $"0445 7665 6E00 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
    $"0000 0002 0000 0002 0000 0004 3FF0 0000 0000 0000 3FF0 0000 0000 0000 3FF0 0000"
    $"0000 0000 3FF0 0000 0000 0000";
)";
    const ResFileRefNum damaged
        = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("damaged-dflt"), "damaged", source);
    ASSERT_NE(damaged, kResFileNotOpened);
    CBetterKernelFilter kernel = Counting(3, 3);
    // Built while the damaged file is the current one, so its entries 1 and 2 are found ahead of
    // the real built-ins.
    CKernelDataTool tool(nullptr, &kernel);
    for (int entry : { 1, 2 })
        EXPECT_EQ(FailureOf([&] { tool.LoadEntry(entry); }), gRB + kErrDamagedKernel) << entry;
    EXPECT_EQ(Values(kernel), Values(Counting(3, 3)));
    CloseResFile(damaged);
    // The store below needs the fixture's own four built-ins again.
    UseResFile(resources);

    // A directory whose count runs past its entries keeps those that are there.
    Handle directory = NewHandleClear(2 + 34);
    // The count claims 5 entries, but there is room for one of 34 bytes: a 32-byte name field from
    // offset 2 and a 16-bit number at offset 34.
    toolbox::StoreBE16(*directory, 5);
    std::memcpy(*directory + 2, "\004Mine", 5);
    toolbox::StoreBE16(*directory + 34, 129);
    ASSERT_EQ(UpdateOrAddPrefResource('KRNL', 128, directory, kUserPrefLevel), 0);
    CBetterSettingSaver store('KRNL');
    store.AttachDataTool(new CKernelDataTool(nullptr, &kernel));
    // Four built-ins and the one entry present; trusting the count would give 9.
    EXPECT_EQ(store.CountEntries(), 5);
    EXPECT_EQ(Name(store, 4), "Mine");
}

} // namespace
