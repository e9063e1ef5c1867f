/*
 * Checks CRunArray, a list of long values stored as runs of a count and a value. An edited array
 * is compared as the values it answers (Items) or as the runs it holds (Runs); the second is
 * needed because equal values can hide runs that should have been joined. Listener collects the
 * broadcasts, and Streamed and ReadInto carry an array to bytes and back. Besides the worked
 * cases, a log of operations from a Python model is replayed against the array, and damaged data
 * is read to see that it is refused.
 */
#include "views/CRunArray.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/MacMemory.h"

#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// GetItem copies a stored run straight into this, so the order and width of the fields must match
// the array's own: 8 bytes, count first.
struct RunItem {
    SInt32 count;
    SInt32 value;
    bool operator==(const RunItem&) const = default;
};

std::vector<long> Items(const CRunArray& array)
{
    std::vector<long> items;
    for (long n = 1; n <= array.GetNumItems(); ++n)
        items.push_back(array.GetValue(n));
    return items;
}

std::vector<RunItem> Runs(const CRunArray& array)
{
    std::vector<RunItem> runs(size_t(array.GetNumRuns()));
    for (long n = 1; n <= array.GetNumRuns(); ++n)
        array.GetItem(&runs[size_t(n - 1)], n);
    return runs;
}

// The change codes a run array broadcasts, with their numbers, as the model's log writes them.
class Listener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // The info pointer is read as a long for the two known reasons alone; an unexpected reason
        // is logged by its number and so spoils the comparison in the test.
        if (reason == kRunArrayCountChanged)
            heard << " RUN0 " << *static_cast<long*>(info);
        else if (reason == kRunArrayValueSet)
            heard << " RUN1 " << *static_cast<long*>(info);
        else if (reason != kArrayDestroyed)
            heard << " other " << reason;
    }
    std::string Take()
    {
        std::string text = heard.str();
        heard.str("");
        return text;
    }
    std::ostringstream heard;
};

// The array's own data, or (asObject) its class name and data as PutObject writes them.
Bytes Streamed(CRunArray& array, bool asObject = false)
{
    CHandleStream* stream = NewOutputHandleStream(nullptr);
    if (asObject)
        PutObject(*stream, &array);
    else
        array.PutTo(*stream);
    Handle h = stream->GetStreamHandle();
    Bytes bytes(*h, *h + stream->Position()); // the handle is the buffer, a block larger than what was written
    stream->DisposeAll();
    return bytes;
}

// Reads the array's data into array, or an object by its class name when array is null.
void ReadInto(const Bytes& bytes, CRunArray*& array)
{
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    CHandleStream* stream = NewInputHandleStream(h);
    // Some tests feed in data that must be refused: the stream is let go on that path too, and the
    // exception goes on to the caller.
    try {
        if (array)
            array->GetFrom(*stream);
        else
            GetObject(*stream, array);
    } catch (...) {
        stream->DisposeAll();
        throw;
    }
    stream->DisposeAll();
}

// Checks what every operation must leave: runs at least 1 long, adding up to the count, neighbours unequal.
void ExpectCanonical(const CRunArray& array, const std::string& where)
{
    // An ASSERT that fails in here returns from this function alone; the calling test goes on.
    // InsertRun can leave equal neighbours, so the last rule does not hold after it.
    long total = 0;
    std::vector<RunItem> runs = Runs(array);
    for (size_t n = 0; n < runs.size(); ++n) {
        ASSERT_GE(runs[n].count, 1) << where;
        if (n > 0) {
            ASSERT_NE(runs[n].value, runs[n - 1].value) << where;
        }
        total += runs[n].count;
    }
    ASSERT_EQ(total, array.GetNumItems()) << where;
}

TEST(RunArrayTest, InsertSetAndDeleteSplitAndJoinRuns)
{
    CRunArray array(3);
    array.InsertValue(1, 5, 3);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 3, 5 } }));
    array.InsertValue(99, 7, 2);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7, 7 })) << "an index beyond the end appends";
    // Splits the fives into runs of 1 and 2 around the 9. Setting the 9 back to 5 joins the three
    // into one run of 4, and the 1 set at index 5 then splits the sevens.
    array.InsertValue(2, 9, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 9, 5, 5, 7, 7 }));
    array.SetValue(2, 5);
    array.SetValue(5, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 5, 1, 7 }));
    array.DeleteValue(5);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 4, 5 }, { 1, 7 } }));
    array.DeleteValue(1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7 }));
    // Out of range: nothing changes, nothing is read.
    array.SetValue(0, 3);
    array.SetValue(5, 3);
    array.DeleteValue(9);
    array.InsertValue(2, 3, 0);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7 }));
    EXPECT_EQ(array.GetValue(0), 0);
    EXPECT_EQ(array.GetValue(5), 0);
    array.DisposeAll();
    EXPECT_EQ(array.GetNumItems(), 0);
    EXPECT_EQ(array.GetNumRuns(), 0);
}

TEST(RunArrayTest, SettingValuesSplitsAndMergesRuns)
{
    CRunArray array;
    array.InsertValue(1, 10, 6);
    array.SetValue(3, 20);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 2, 10 }, { 1, 20 }, { 3, 10 } }));
    array.SetValue(3, 10);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 6, 10 } }));

    // The only value of a middle run goes: its neighbours hold the same value and become one run.
    array.SetValue(4, 30);
    array.DeleteValue(4);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 5, 10 } }));
    // A value at the edge of a run joins the neighbour that holds the new value.
    array.InsertValue(99, 40, 2);
    array.SetValue(5, 40);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 4, 10 }, { 3, 40 } }));
    array.SetValue(5, 10);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 5, 10 }, { 2, 40 } }));
}

TEST(RunArrayTest, SumsAndRunningSumsClampTheirEnds)
{
    CRunArray array(3);
    array.InsertValue(1, 10, 2);
    array.InsertValue(3, 20, 3);
    // The values are 10, 10, 20, 20, 20. A range of 4 to 50 is cut to 4 to 5 and sums to 40; one
    // whose last lies before its first is empty and sums to 0.
    struct Case {
        long first, last, sum;
    } sums[] = { { 2, 5, 70 }, { 0, 99, 80 }, { 2, 3, 30 }, { -4, 1, 10 }, { 4, 50, 40 }, { 3, 2, 0 }, { 1, 0, 0 } };
    for (const Case& c : sums)
        EXPECT_EQ(array.SumRange(c.first, c.last), c.sum) << c.first << ".." << c.last;
    // The answer is the first index whose running sum reaches the target. The running sums are 10,
    // 20, 40, 60, 80, so 25 gives 3, 11 gives 2, and 81 is never reached and gives -1. A target of
    // 0 is reached before the first value and gives 0.
    struct Found {
        long sum, index;
    } found[] = { { 25, 3 }, { 1000, -1 }, { 80, 5 }, { 81, -1 }, { 1, 1 }, { 10, 1 }, { 11, 2 }, { 0, 0 } };
    for (const Found& f : found)
        EXPECT_EQ(array.FindSum(f.sum), f.index) << f.sum;

    long run = 0, start = 0;
    array.FindRun(4, &run, &start);
    // Index 4 is in the second run, and the answer is 1: FindRun numbers runs from 0, while
    // GetItem and DeleteRun number them from 1. The start is the index of a value and counts from
    // 1.
    EXPECT_EQ(run, 1);
    EXPECT_EQ(start, 3);
    for (long outside : { 0L, 6L, -1L }) {
        array.FindRun(outside, &run, &start);
        EXPECT_EQ(run, -1) << outside;
        EXPECT_EQ(start, -1) << outside;
    }

    // A run of negative values never answers an index past its end.
    CRunArray negative;
    negative.InsertValue(1, -1, 2);
    EXPECT_EQ(negative.FindSum(-100), 2);
}

TEST(RunArrayTest, AnEmptyArrayAnswersWithoutReadingAnyRun)
{
    CRunArray array;
    Listener listener;
    listener.DependUpon(&array);
    EXPECT_EQ(array.SumRange(-5, 5), 0);
    // An array with values answers 0 for a target of 0, but an empty one answers -1.
    EXPECT_EQ(array.FindSum(0), -1);
    EXPECT_EQ(array.FindSum(5), -1);
    EXPECT_EQ(array.GetValue(1), 0);
    array.SetValue(1, 4);
    array.DeleteValue(1);
    array.DeleteRun(1);
    array.InsertRun(1, 0, 4);
    long run = 0, start = 0;
    array.FindRun(1, &run, &start);
    EXPECT_EQ(run, -1);
    EXPECT_EQ(listener.Take(), "");
    array.DisposeAll();
    EXPECT_EQ(listener.Take(), " RUN0 0");
}

TEST(RunArrayTest, RunsAreInsertedUnmergedAndDeletedMerging)
{
    CRunArray array;
    array.InsertValue(1, 1, 2);
    array.InsertValue(3, 2, 1);
    // InsertRun takes the count before the value, the reverse of InsertValue.
    array.InsertRun(2, 3, 1);
    array.InsertRun(99, 1, 1);
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 2, 1 }, { 3, 1 }, { 1, 2 }, { 1, 1 } }));
    array.DeleteRun(3);
    // The two runs that the deletion brought together are joined, 3 + 1 = 4; the equal run ahead
    // of them stays apart.
    EXPECT_EQ(Runs(array), (std::vector<RunItem> { { 2, 1 }, { 4, 1 } }));
}

TEST(RunArrayTest, AFailedSplitLeavesTheValuesAsTheyWere)
{
    CRunArray array(1);
    array.InsertValue(1, 10, 6);
    std::vector<RunItem> before = Runs(array);
    // With the budget at what is in use, an allocation beyond it fails, and splitting one run into
    // three needs room for two more.
    toolbox::SetMemoryBudget(toolbox::MemoryInUse());
    long error = 0;
    try {
        array.SetValue(3, 20);
    } catch (const CException& e) {
        error = e.error;
    }
    toolbox::SetMemoryBudget(0);
    EXPECT_EQ(error, memFullErr);
    EXPECT_EQ(Runs(array), before);
    EXPECT_EQ(array.GetNumItems(), 6);
}

TEST(RunArrayTest, AgreesWithAListOfValuesOverRandomOperations)
{
    std::string log = quorvex_test::CommandOutput(
        "python3 '" + quorvex_test::TestDataPath("run_array_model.py") + "' 4000 20261216");
    ASSERT_FALSE(log.empty());
    CRunArray array;
    Listener listener;
    listener.DependUpon(&array);
    std::istringstream lines(log);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A line holds the operation and its operands, then a bar and the expected text. The parts
        // of that text are led by a space, which is why answers and broadcasts are written with
        // one in front. Operands a line lacks stay 0.
        std::istringstream words(line.substr(0, line.find(" |")));
        std::string expected = line.substr(line.find(" |") + 2);
        std::string op;
        long a = 0, b = 0, c = 0;
        words >> op >> a >> b >> c;
        std::ostringstream answer;
        if (op == "insert")
            array.InsertValue(a, b, c);
        else if (op == "set")
            array.SetValue(a, b);
        else if (op == "delete")
            array.DeleteValue(a);
        else if (op == "dispose")
            array.DisposeAll();
        else if (op == "get")
            answer << " " << array.GetValue(a);
        else if (op == "sum")
            answer << " " << array.SumRange(a, b);
        else if (op == "find")
            answer << " " << array.FindSum(a);
        else if (op == "values") {
            answer << " " << array.GetNumItems();
            for (long value : Items(array))
                answer << " " << value;
            ExpectCanonical(array, line);
        } else
            FAIL() << "unknown operation in line " << number << ": " << line;
        // Stops at the first difference, since later lines build on the state reached here.
        ASSERT_EQ(answer.str() + listener.Take(), expected) << "line " << number << ": " << line;
    }
    // Guards against a log cut short, which would otherwise pass.
    EXPECT_EQ(number, 8000);
}

TEST(RunArrayTest, StreamsRunsBigEndianAfterTheNumberOfValues)
{
    CRunArray array(2);
    array.InsertValue(1, 0x01020304, 2);
    array.InsertValue(3, -2, 1);
    Bytes data = Streamed(array);
    // Values 3; block 2; element size 8; 2 runs; the slots; a handle of the slots and the temporary one.
    auto slots = UInt8(array.GetSlots());
    Bytes head = { 0, 0, 0, 3, 0, 2, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, slots, 0, 0, 0, UInt8(8 * (slots + 1)) };
    Bytes runs = { 0, 0, 0, 2, 1, 2, 3, 4, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE };
    ASSERT_EQ(data.size(), head.size() + 8 * (slots + 1));
    EXPECT_EQ(Bytes(data.begin(), data.begin() + long(head.size())), head);
    EXPECT_EQ(Bytes(data.begin() + long(head.size()), data.begin() + long(head.size() + runs.size())), runs);
    EXPECT_EQ(Items(array), (std::vector<long> { 0x01020304, 0x01020304, -2 })) << "the runs are swapped back";
}

TEST(RunArrayTest, StreamRoundTripsAreByteIdentical)
{
    _TCLForceReferenceCRunArray();
    for (int length : { 0, 1, 9, 40 }) {
        CRunArray array(3);
        // Inserting at 1 to 3 keeps breaking into the runs near the front. Counts of 1 and 2
        // alternate, so 9 rounds give 5 + 8 = 13 values.
        for (int n = 0; n < length; ++n)
            array.InsertValue(n % 3 + 1, n / 4, n % 2 + 1);
        Bytes first = Streamed(array, true);
        CRunArray* read = nullptr;
        ReadInto(first, read);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(Items(*read), Items(array)) << length;
        EXPECT_EQ(Streamed(*read, true), first) << length;
        std::unique_ptr<CRunArray> copy(static_cast<CRunArray*>(read->Copy()));
        // Deleted before the copy is compared, so a copy that shared its runs would show.
        delete read;
        EXPECT_EQ(Items(*copy), Items(array)) << length;
    }
}

TEST(RunArrayTest, RunsThatDoNotAddUpFailAndKeepTheArray)
{
    CRunArray source;
    source.InsertValue(1, 4, 3);
    source.InsertValue(4, 5, 1);
    Bytes good = Streamed(source);
    Bytes wrongCount = good;
    // The low byte of the number of values: 9 are announced, while the runs add up to 3 + 1 = 4.
    wrongCount[3] = 9;
    Bytes zeroRun = good;
    // The first run's count (after the values, block, element size, run count, slots and handle size).
    zeroRun[4 + 2 + 4 + 4 + 4 + 4 + 3] = 0;
    Bytes cut(good.begin(), good.end() - 5);
    for (const Bytes& bad : { wrongCount, zeroRun, cut }) {
        CRunArray target;
        target.InsertValue(1, 7, 2);
        // A pointer that is not null makes ReadInto fill the target itself, whose two sevens must
        // survive the refusal.
        CRunArray* into = &target;
        EXPECT_THROW(ReadInto(bad, into), CException);
        EXPECT_EQ(Items(target), (std::vector<long> { 7, 7 }));
        EXPECT_EQ(Runs(target), (std::vector<RunItem> { { 2, 7 } }));
    }
}

} // namespace
