/*
 * Runs the filters as automation steps on the fixture's document, with no dialog involved. A step
 * reaches the module through a callback to DispatchPlugMessage; median sizes travel as text
 * parameters, while the selection flag and the kernel's position are bytes of the step's settings
 * record. That record exists once the step is added, so tests change it after that and before
 * Describe or Run. Results are compared with CMedianFilter applied directly, with shifted pixels,
 * or with the values from before the run.
 */
#include "CBetterKernelFilter.h"
#include "CBetterSettingSaver.h"
#include "CMedianFilter.h"
#include "FiltersFixture.h"

#include "automation/AutomationRunner.h"
#include "automation/CParameter.h"
#include "support/AutomationTestRunner.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using filters_test::FiltersFixture;
using filters_test::kBase;
using imageops_test::Noise;
using imageops_test::SetValues;
using imageops_test::ValuesOf;
using quorvex_test::AutomationTestRunner;

// Virtual key codes: A, and the period, which with the command key asks to stop.
constexpr UInt16 kKeyA = 0, kKeyPeriod = 0x2F;

class FiltersTaskTest : public FiltersFixture {
protected:
    void SetUp() override
    {
        FiltersFixture::SetUp();
        // The target is the document that the base class has just made, so the base SetUp goes
        // first.
        runner.SetTarget(document->document.get());
    }
    MAutomatorTaskData& Step(long task)
    {
        return runner.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, task);
    }
    // A null size leaves its parameter out of the step altogether.
    MAutomatorTaskData& MedianStep(long task, const char* width, const char* height)
    {
        MAutomatorTaskData& step = Step(task);
        if (width)
            AutomationTestRunner::AddParameter(step, CFilters::kWidthParam, kParamInput, width);
        if (height)
            AutomationTestRunner::AddParameter(step, CFilters::kHeightParam, kParamInput, height);
        return step;
    }
    // Points straight into the step's handle, so it is fetched anew for each use rather than kept.
    UInt8* Record(size_t n) { return reinterpret_cast<UInt8*>(*runner.StepSettings(n)); }
    std::vector<UInt8> Grey(unsigned seed) const { return Noise<UInt8>(size_t(width) * height, seed, 0xFF); }
    std::vector<UInt8> Median(const std::vector<UInt8>& values, short w, short h) const
    {
        const Rect bounds = imageops_test::Bounds(width, height);
        CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
        SetValues(image, values);
        // The filter is given the height before the width, the reverse of this helper's own order.
        CMedianFilter(h, w).ApplyFilter(&image, nullptr, nullptr);
        return ValuesOf<UInt8>(image);
    }

    AutomationTestRunner runner;
};

TEST_F(FiltersTaskTest, MedianTasksFilterTheCurrentOrTheSelectedLayers)
{
    const auto a = Grey(1), b = Grey(2), c = Grey(3);
    CLayer* first = AddLayer<UInt8>(8, c, true);
    CLayer* middle = AddLayer<UInt8>(8, b, false);
    CLayer* last = AddLayer<UInt8>(8, a, true);
    // The current layer is the manager's top layer.
    ASSERT_EQ(Manager()->GetTopLayer(), first);
    CLayer* top = first;
    CLayer* bottom = last;
    // The height 21 is more than the image's 18 rows, so the window is cut off at the top, the
    // bottom or both for every pixel.
    MedianStep(CFilters::kMedianTask, "4", "21");
    EXPECT_EQ(runner.Describe(0), "Apply a Median filter with width \"4\" and height \"21\" to the whole image");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(ValuesOf<UInt8>(*top->GetImage()), Median(c, 4, 21));
    EXPECT_EQ(ValuesOf<UInt8>(*middle->GetImage()), b);

    // A runner of its own, so that the first step is not run a second time.
    AutomationTestRunner selected;
    selected.SetTarget(document->document.get());
    MAutomatorTaskData& step = selected.AddModuleStep(
        [this](short message, void* data) { return module->DispatchPlugMessage(message, data); },
        CFilters::kMedianSelectedTask);
    AutomationTestRunner::AddParameter(step, 1, kParamInput, "3");
    AutomationTestRunner::AddParameter(step, 2, kParamInput, "5");
    ASSERT_EQ(selected.Run(), 0);
    EXPECT_EQ(ValuesOf<UInt8>(*bottom->GetImage()), Median(a, 3, 5));
    EXPECT_EQ(ValuesOf<UInt8>(*middle->GetImage()), b);
    // This layer is both the current and a selected one, so it went through both tasks in turn: 4
    // x 21, then 3 x 5.
    EXPECT_EQ(ValuesOf<UInt8>(*top->GetImage()), Median(Median(c, 4, 21), 3, 5));
    EXPECT_TRUE(document->document->GetChanged());
}

// The selection is copied for the run and the copy given back: running a task within the selection again and again
// holds no more memory than the first run did.
TEST_F(FiltersTaskTest, RunsWithinTheSelectionKeepNoCopyOfIt)
{
    AddLayer<UInt8>(8, Grey(5), true);
    Select(Rect { 2, 3, 9, 12 });
    MedianStep(CFilters::kMedianTask, "3", "3");
    // Byte 0 of the settings record limits the task to the selection.
    Record(0)[0] = true;
    ASSERT_EQ(runner.Run(), 0);
    // Measured after one run, so that whatever the first run sets up and keeps is not counted as
    // growth.
    const Size held = toolbox::MemoryInUse();
    for (int run = 0; run < 4; ++run)
        ASSERT_EQ(runner.Run(), 0);
    EXPECT_EQ(toolbox::MemoryInUse(), held);
}

// The median task over layers shows its progress and hears a Stop (Ctrl+. served after two other keys, so at a
// later report than the first): every layer, those filtered before the stop included, is left as it was.
TEST_F(FiltersTaskTest, AStoppedMedianTaskLeavesEveryLayerAsItWas)
{
    const std::vector<std::vector<UInt8>> values { Grey(5), Grey(6), Grey(7) };
    std::vector<CLayer*> layers;
    for (const auto& v : values)
        layers.push_back(AddLayer<UInt8>(8, v, true));
    MedianStep(CFilters::kMedianSelectedTask, "3", "3");
    // The keys are queued beforehand, because Run does not return until the task has ended.
    toolbox::PostKey(kKeyA);
    toolbox::PostKey(kKeyA);
    toolbox::PostKey(kKeyPeriod, cmdKey);
    EXPECT_NE(runner.Run(), 0);
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(ValuesOf<UInt8>(*layers[i]->GetImage()), values[i]) << i;
}

TEST_F(FiltersTaskTest, BadTaskInputFailsWithTheModulesErrorsAndChangesNothing)
{
    const auto a = Grey(4);
    CLayer* layer = AddLayer<UInt8>(8, a);
    struct Case {
        long task;
        const char* width;
        const char* height;
        bool withinSelection;
        long kernelPosition;
        long error;
    };
    // In turn: a width over 21, one that is not whole and one that is missing; a height below 3;
    // two tasks within a selection that was not made; position 5 when only the four built-in
    // kernels exist; and position 0, as positions in a task count from 1.
    const Case cases[] = { { CFilters::kMedianTask, "22", "3", false, 0, kBase + kErrMedianWidth },
        { CFilters::kMedianTask, "2.5", "3", false, 0, kBase + kErrMedianWidth },
        { CFilters::kMedianTask, nullptr, "3", false, 0, kBase + kErrMedianWidth },
        { CFilters::kMedianSelectedTask, "3", "1", false, 0, kBase + kErrMedianHeight },
        { CFilters::kMedianTask, "3", "3", true, 0, kBase + kErrEmptySelection },
        { CFilters::kKernelTask, nullptr, nullptr, true, 1, kBase + kErrEmptySelection },
        { CFilters::kKernelTask, nullptr, nullptr, false, 5, kBase + kErrNoSuchKernel },
        { CFilters::kKernelSelectedTask, nullptr, nullptr, false, 0, kBase + kErrNoSuchKernel } };
    for (const Case& c : cases) {
        AutomationTestRunner local;
        local.SetTarget(document->document.get());
        MAutomatorTaskData& step = local.AddModuleStep(
            [this](short message, void* data) { return module->DispatchPlugMessage(message, data); }, c.task);
        if (c.width)
            AutomationTestRunner::AddParameter(step, 1, kParamInput, c.width);
        if (c.height)
            AutomationTestRunner::AddParameter(step, 2, kParamInput, c.height);
        UInt8* record = reinterpret_cast<UInt8*>(*local.StepSettings(0));
        record[0] = c.withinSelection;
        // Only the kernel tasks keep a position at byte 4; the median tasks' records are left
        // alone there.
        if (c.task == CFilters::kKernelTask || c.task == CFilters::kKernelSelectedTask)
            toolbox::StoreBE32(record + 4, UInt32(c.kernelPosition));
        EXPECT_EQ(local.Run(), c.error) << c.task << " " << (c.width ? c.width : "-");
        EXPECT_EQ(ValuesOf<UInt8>(*layer->GetImage()), a);
    }
}

TEST_F(FiltersTaskTest, KernelTasksApplyBuiltInAndSavedKernels)
{
    // A saved kernel after the four built-in ones: position 5.
    {
        CBetterSettingSaver store('KRNL');
        const long position = store.AddNameOfPos(reinterpret_cast<ConstStr255Param>("\005Shift"));
        CBetterKernelFilter shift;
        std::vector<double> values(9, 0.0);
        // The weights run row by row, so the centre is index 4 and index 5 is its right neighbour.
        // Each result is then the value at x + 1, which also shows that the kernel is not
        // mirrored.
        values[5] = 1.0; // the pixel to the right
        shift.SetKernel(values.data(), 3, 3);
        Handle data = NewHandle(0);
        shift.SaveTo(data);
        ASSERT_TRUE(store.WriteData(position, data));
        store.CommitDir();
    }
    const auto values = Grey(5);
    CLayer* layer = AddLayer<UInt8>(8, values);
    MAutomatorTaskData& step = Step(CFilters::kKernelTask);
    (void)step;
    // Positions here count from 1, unlike the rows of the dialog's list, so 1 to 4 are built in
    // and 5 is the kernel just saved.
    toolbox::StoreBE32(Record(0) + CFilters::kKernelPositionAt, 5);
    EXPECT_EQ(runner.Describe(0), "Apply a Shift Kernel filter to the whole image");
    ASSERT_EQ(runner.Run(), 0);
    const auto result = ValuesOf<UInt8>(*layer->GetImage());
    for (long y = 1; y + 1 < height; ++y)
        for (long x = 1; x + 1 < width; ++x)
            ASSERT_EQ(result[size_t(y * width + x)], values[size_t(y * width + x + 1)]) << x << "," << y;

    // A record written in the processor's own order by an earlier version names the same kernel.
    AutomationTestRunner old;
    old.SetTarget(document->document.get());
    old.AddModuleStep([this](short message, void* data) { return module->DispatchPlugMessage(message, data); },
        CFilters::kKernelTask);
    UInt8* record = reinterpret_cast<UInt8*>(*old.StepSettings(0));
    // The flag for the selection turns the ending of the description from the whole image into the
    // ROI.
    record[0] = 1;
    const UInt32 native = 5;
    // On a little-endian processor the bytes are 5 0 0 0, which read as big-endian would be
    // 83886080, far beyond the list; the reader has to recognise the other order.
    std::memcpy(record + CFilters::kKernelPositionAt, &native, 4);
    EXPECT_EQ(old.Describe(0), "Apply a Shift Kernel filter to the ROI");
}

TEST_F(FiltersTaskTest, SelectedLayersKernelTaskSkipsSelectedMarkers)
{
    const auto a = Grey(6), c = Grey(7);
    CLayer* image = AddLayer<UInt8>(8, a, true);
    // The kernel filter refuses 1-bit images, so the run can only succeed if the task passes over
    // this selected layer.
    CLayer* marker = AddLayer<UInt8>(1, {}, true);
    CLayer* other = AddLayer<UInt8>(8, c, true);
    const auto markerBefore = ValuesOf<UInt8>(*marker->GetImage());
    Step(CFilters::kKernelSelectedTask);
    // No position was set: a new record already names kernel 1, Smooth 3 x 3.
    EXPECT_EQ(runner.Describe(0), "Apply a Smooth 3 x 3 Kernel filter to the whole image");
    ASSERT_EQ(runner.Run(), 0);
    EXPECT_NE(ValuesOf<UInt8>(*image->GetImage()), a);
    EXPECT_NE(ValuesOf<UInt8>(*other->GetImage()), c);
    EXPECT_EQ(ValuesOf<UInt8>(*marker->GetImage()), markerBefore);
}

TEST_F(FiltersTaskTest, NewKernelTaskRecordsAreBigEndian)
{
    AddLayer<UInt8>(8, Grey(8));
    Step(CFilters::kKernelTask);
    MedianStep(CFilters::kMedianTask, "3", "3");
    EXPECT_EQ(GetHandleSize(runner.StepSettings(0)), CFilters::kKernelTaskBytes);
    // The selection flag is off in byte 0, and the position 1 fills bytes 4 to 7 with the high
    // byte first.
    EXPECT_EQ(std::vector<UInt8>(Record(0), Record(0) + 8), (std::vector<UInt8> { 0, 0, 0, 0, 0, 0, 0, 1 }));
    EXPECT_EQ(GetHandleSize(runner.StepSettings(1)), CFilters::kMedianTaskBytes);
}

} // namespace
