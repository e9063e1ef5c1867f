/*
 * Checks the columns and lists behind the measurement tables: how column definitions are named and
 * stored, how formulas are worked out row by row, how rows are sorted, searched and numbered, and
 * how point speeds are found. A column holds the value of one row at a time, so CalculateRow has
 * to run for a row before its cell text or variable is read, and a formula can see what an earlier
 * row left behind. The sorting tests work out the expected order separately, from whole rows.
 */
#include "CColInfo.h"
#include "CLineMeasure.h"
#include "CLineMeasureList.h"
#include "CPointMeasure.h"
#include "CPointMeasureList.h"
#include "CROIMeasure.h"
#include "CROIMeasureList.h"
#include "MeasureClasses.h"
#include "MeasureFixture.h"

#include "foundation/CFloatVariable.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/StreamMakers.h"
#include "imageops/ArraySort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace measure_test;

namespace {

// The caller must free the definition or add it to a list whose DisposeItems frees it. The
// variable name is set without a list of columns to compare with, so a clash with another column
// is not noticed here.
CColDef* NewColumn(
    const char* name, const char* expression, const char* variable = "", short type = kNumberColumn, short flags = 0)
{
    auto* definition = new CColDef;
    definition->SetName(name);
    definition->SetExpression(expression);
    EXPECT_TRUE(definition->SetVarName(variable, nullptr));
    definition->SetType(type);
    definition->SetFlags(flags);
    return definition;
}

class MeasureListTest : public MeasureFixture {
protected:
    void TearDown() override
    {
        // Measures go first, then their list, and only then the document and column definitions
        // the list was built on, which the base class frees.
        for (auto* list : lists) {
            list->DisposeItems();
            delete list;
        }
        MeasureFixture::TearDown();
    }
    // The kind picks both the resource number and the built-in columns, so it has to suit the list
    // type: 0 for lines, 1 for areas, 2 for points. The tests add their custom columns before this
    // call.
    template <class List> List* Make(int kind)
    {
        auto* list = new List(Doc(), short(kBase + kind), BuiltInColumns(kind));
        lists.push_back(list);
        return list;
    }
    CLineMeasure* AddLine(CMeasureList* list, float length, const char* name = "")
    {
        // The length is set apart from the end points, which are the same for each line: from 0,0
        // to 10 pixels to the right, hence the angle of 90 that the cells show.
        LineMeasureRecord record {};
        record.end = { 0, 10 };
        record.length = length;
        auto* line = new CLineMeasure(list->GetNextMeasure(), -1, 1, &record);
        line->SetName(name);
        list->Add(line);
        return line;
    }
    CROIMeasure* AddArea(CMeasureList* list, float area, const char* name)
    {
        AreaMeasureRecord record {};
        record.area = area;
        auto* roi = new CROIMeasure(list->GetNextMeasure(), -1, 1, &record, 1, 1);
        roi->SetName(name);
        list->Add(roi);
        return roi;
    }
    std::string Cells(CMeasureList* list, const char* name)
    {
        // The cells as the table shows them.
        CColInfo* column = list->FindColByName(name);
        // GetColInfo counts from 1 and GetColText from 0, hence the index + 1. The loop has no end
        // of its own: it relies on FindColByName throwing for an unknown name.
        short index = 0;
        while (list->GetColInfo(short(index + 1)) != column)
            ++index;
        std::string all;
        CBetterString text;
        // The columns keep the last row's values when this loop ends, and the next call starts
        // from them.
        for (long row = 0; row < list->GetNumItems(); ++row) {
            list->CalculateRow(row);
            list->GetColText(index, 0, text);
            all += std::string(text.View()) + " ";
        }
        return all;
    }
    std::vector<CMeasureList*> lists;
};

} // namespace

TEST(ColumnDefinition, VariableNamesAreRefusedWhenTakenOrStartingWithADigit)
{
    CColDefList list;
    CColDef* a = NewColumn("A", "", "x2");
    list.Add(a);
    CColDef* b = NewColumn("B", "");
    list.Add(b);
    // A column may be given the name it already has; only another column's use of it counts as
    // taken. Case matters, so X2 is free beside x2.
    EXPECT_TRUE(a->SetVarName("x2", &list));
    EXPECT_FALSE(b->SetVarName("x2", &list));
    EXPECT_TRUE(b->SetVarName("X2", &list));
    EXPECT_FALSE(b->SetVarName("2x", &list));
    EXPECT_EQ(b->GetVarName(), "X2");
    EXPECT_TRUE(b->SetVarName("", &list));
    CBetterString text;
    std::unique_ptr<CColDef>(NewColumn("Ratio", "a / b", "r"))->GetDescription(text);
    EXPECT_EQ(text, "Ratio (r = a / b)");
    list.DisposeItems();
}

TEST(ColumnDefinition, StreamFormRoundTripsAndANewerVersionIsRefused)
{
    ForceMeasureReferences();
    std::unique_ptr<CColDef> column(NewColumn("Ratio", "a / b", "r", kTextColumn, kColumnHidden));
    column->SetWidth(77);
    Handle handle = NewHandle(0);
    {
        std::unique_ptr<CHandleStream> out(NewBetterOutputHandleStream(handle));
        PutObject(*out, column.get());
        out->Close();
    }
    // The stream opens with the class name and its closing zero, eight bytes together. The byte
    // after them, at index 8, is set to 2 further down, and the same stream is then refused.
    EXPECT_EQ(std::string(*handle, 8), std::string("CColDef", 8));
    CColDef* back = nullptr;
    {
        std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(handle));
        GetObject(*in, back);
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "Ratio");
    EXPECT_EQ(back->GetExpression(), "a / b");
    EXPECT_EQ(back->GetVarName(), "r");
    EXPECT_EQ(back->GetType(), kTextColumn);
    EXPECT_EQ(back->GetWidth(), 77);
    EXPECT_EQ(back->GetFlags(), kColumnHidden);
    EXPECT_EQ(back->GetTitleHelp(), 66);
    delete back;
    (*handle)[8] = 2;
    std::unique_ptr<CHandleStream> in(NewBetterInputHandleStream(handle));
    EXPECT_EQ(ErrorOf([&] { GetObject(*in, back); }), 134);
    DisposeHandle(handle);
}

TEST(ColumnDefinition, ResourceRecordsReadLongNamesAndRefuseTruncatedOnes)
{
    std::vector<unsigned char> bytes;
    // 200 does not fit a signed byte, so the length has to be read as unsigned. Each of the three
    // texts is a length byte followed by its characters without a closing zero.
    bytes.push_back(200);
    bytes.insert(bytes.end(), 200, 'n');
    for (const char* text : { "area", "a" }) {
        bytes.push_back(UInt8(std::strlen(text)));
        bytes.insert(bytes.end(), text, text + std::strlen(text));
    }
    // Four 16-bit numbers, high byte first: width 100, then 5, content help 6 and flags 2.
    bytes.insert(bytes.end(), { 0, 100, 0, 5, 0, 6, 0, 2 });
    const unsigned char* cursor = bytes.data();
    CColDef column(cursor, bytes.data() + bytes.size());
    // The constructor moves the cursor past what it read, 201 + 5 + 2 + 8 = 216 bytes, which lets
    // records be read one after another.
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    EXPECT_EQ(column.GetName().length(), 200);
    EXPECT_EQ(column.GetExpression(), "area");
    EXPECT_EQ(column.GetVarName(), "a");
    EXPECT_EQ(column.GetWidth(), 100);
    EXPECT_EQ(column.GetContentHelp(), 6);
    EXPECT_EQ(column.GetFlags(), kColumnInteger);
    // The cursor has to go back to the start, as the first read moved it. With the last byte cut
    // off, the flags are incomplete.
    cursor = bytes.data();
    EXPECT_EQ(ErrorOf([&] { CColDef cut(cursor, bytes.data() + bytes.size() - 1); }), paramErr);
}

TEST_F(MeasureListTest, CustomColumnsEvaluateLeftToRightOverTheBaseVariables)
{
    CColDefList* columns = BuiltInColumns(0);
    columns->Add(NewColumn("Early", "late + 0"));
    columns->Add(NewColumn("Double", "length * 2", "d"));
    columns->Add(NewColumn("Plus", "d + 1"));
    columns->Add(NewColumn("Label", "name", "t", kTextColumn));
    columns->Add(NewColumn("Again", "t", "", kTextColumn));
    columns->Add(NewColumn("Late", "number", "late"));
    auto* lines = Make<CLineMeasureList>(0);
    AddLine(lines, 2.5f, "first");
    AddLine(lines, 4.0f, "second");
    EXPECT_EQ(Cells(lines, "double"), "5.000 8.000 ");
    EXPECT_EQ(Cells(lines, "Plus"), "6.000 9.000 ");
    EXPECT_EQ(Cells(lines, "Again"), "first second ");
    // The column to the right still holds the row before's value.
    EXPECT_EQ(Cells(lines, "Early"), "2.000 1.000 ");
    EXPECT_EQ(Cells(lines, "Angle"), "90.000 90.000 ");
    EXPECT_EQ(ErrorOf([&] { Cells(lines, "nothing"); }), kErrMeasureExtract);
}

TEST_F(MeasureListTest, SortingIsStableBothWaysAndByText)
{
    auto* areas = Make<CROIMeasureList>(1);
    const float values[] = { 3, 1, 2, 1 };
    const char* names[] = { "a", "b", "c", "d" };
    for (int n = 0; n < 4; ++n)
        AddArea(areas, values[n], names[n]);
    // Column 3 is the area, counted from 1. The equal areas of b and d keep their order in both
    // directions, so the reversed result is a c b d and not the mirror image a c d b.
    areas->SortOnCol(3, false);
    EXPECT_EQ(Cells(areas, "name"), "b d c a ");
    areas->SortOnCol(3, true);
    EXPECT_EQ(Cells(areas, "name"), "a c b d ");
    areas->SortOnCol(2, false);
    EXPECT_EQ(Cells(areas, "name"), "a b c d ");
    EXPECT_EQ(ErrorOf([&] { areas->SortOnCol(99, false); }), memFullErr);
}

// A sort computes only the columns its column needs; the order is the one whole rows give, also for a formula
// naming a column to its right, which reads the row before's value.
TEST_F(MeasureListTest, SortingByAFormulaGivesTheOrderOfWholeRows)
{
    CColDefList* columns = BuiltInColumns(0);
    // With the rows in their first order and Late left at 6 by the pass before, Early is 6 * 10 -
    // 3 = 57 for p, 1 * 10 - 1 = 9 for q, then 18, 29, 35 and 48, so p sorts last.
    columns->Add(NewColumn("Early", "late * 10 - length"));
    columns->Add(NewColumn("Double", "length * 2", "d"));
    columns->Add(NewColumn("Falling", "0 - d"));
    columns->Add(NewColumn("Label", "name", "", kTextColumn));
    columns->Add(NewColumn("Late", "number", "late"));
    auto* lines = Make<CLineMeasureList>(0);
    const float lengths[] = { 3, 1, 2, 1, 5, 2 };
    const char* names[] = { "p", "q", "r", "s", "t", "u" };
    for (int n = 0; n < 6; ++n)
        AddLine(lines, lengths[n], names[n]);
    for (const char* column : { "Early", "Falling", "Double", "Label" })
        for (bool reverse : { false, true }) {
            SCOPED_TRACE(std::string(column) + (reverse ? " reversed" : ""));
            // Whole rows, twice: the second pass starts from the state the first left, as the sort will.
            std::vector<std::pair<std::string, std::string>> rows;
            for (int pass = 0; pass < 2; ++pass) {
                rows.clear();
                for (long row = 0; row < lines->GetNumItems(); ++row) {
                    lines->CalculateRow(row);
                    CColInfo* info = lines->FindColByName(column);
                    CStringVariable value("", kVarOwnedByCaller, CBetterString());
                    value = *info->GetVar();
                    rows.emplace_back(std::string(value.GetAsCString().View()),
                        std::string(lines->NthItem(row + 1)->GetName().View()));
                }
            }
            // Numbers must be compared as numbers: as text, 10 would come before 9.
            const bool numbers = std::string(column) != "Label";
            // For the reversed order the comparison is turned round, not the result, so that equal
            // values keep the order they had.
            std::stable_sort(rows.begin(), rows.end(), [&](auto& a, auto& b) {
                if (numbers)
                    return reverse ? std::stod(a.first) > std::stod(b.first) : std::stod(a.first) < std::stod(b.first);
                return reverse ? a.first > b.first : a.first < b.first;
            });
            std::string expected;
            for (auto& row : rows)
                expected += row.second + " ";
            short index = 1;
            while (lines->GetColInfo(index) != lines->FindColByName(column))
                ++index;
            lines->SortOnCol(index, reverse);
            EXPECT_EQ(Cells(lines, "name"), expected);
        }
}

// The order a sort gave when it copied each row's value and ran the core's array sort on the copies with
// a three-way comparison of the variables: equal values, and NaN, which compares neither way, stay where that
// sort's merges leave them; rows without a value follow in their order.
std::vector<CMeasure*> OrderByTheArraySort(CMeasureList* list, CColInfo* column, bool reverse)
{
    // Owns a copy of one row's value, since the column's own variable is overwritten when the next
    // row is calculated.
    struct Key {
        std::unique_ptr<CVariable> value;
        CMeasure* measure;
    };
    std::vector<Key> keys;
    std::vector<CMeasure*> missing;
    for (long row = 0; row < list->GetNumItems(); ++row) {
        list->CalculateRow(row);
        if (CVariable* value = column->GetVar()) {
            keys.push_back(
                { std::unique_ptr<CVariable>(column->MakeColVar(CBetterString(), nullptr)), list->NthItem(row + 1) });
            *keys.back().value = *value;
        } else {
            missing.push_back(list->NthItem(row + 1));
        }
    }
    // The array points into keys, so it is filled only once keys has stopped growing; another
    // push_back could move the entries.
    CPtrArray<Key> array;
    for (Key& key : keys)
        array.Add(&key);
    ArraySort(
        &array,
        [](void* a, void* b, long reversed) -> short {
            const CVariable* left = static_cast<Key*>(a)->value.get();
            const CVariable* right = static_cast<Key*>(b)->value.get();
            if (reversed)
                std::swap(left, right);
            return *left < *right ? -1 : *left > *right ? 1 : 0;
        },
        reverse ? 1 : 0);
    std::vector<CMeasure*> order;
    for (long n = 1; n <= array.GetNumItems(); ++n)
        order.push_back(array.NthItem(n)->measure);
    order.insert(order.end(), missing.begin(), missing.end());
    return order;
}

// Many equal values, 0 and -0, infinities, NaN (or none, which the sort orders another way), text, and rows
// without a value, both ways: the order is the one the array sort gave.
TEST_F(MeasureListTest, SortingKeepsTheArraySortsOrderOfTiesNaNAndMissingValues)
{
    const Rect bounds { 0, 0, height, width };
    CLayer* bright = AddLayer(new CGWorld(&bounds, 32, nullptr, 0), "bright");
    CLayer* dim = AddLayer(new CGWorld(&bounds, 32, nullptr, 0), "dim");
    bright->AttachUserData(new CFloatVariable(CBetterString("exposure"), 1, 1.0));
    dim->AttachUserData(new CFloatVariable(CBetterString("exposure"), 1, 0.5));
    CColDefList* columns = BuiltInColumns(1);
    // Rows on neither layer have no exposure, and the column no value.
    columns->Add(NewColumn("Exposed", "exposure * 2"));
    auto* areas = Make<CROIMeasureList>(1);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const float values[] = { 3, 1, 2, 0, -0.0f, kInfinity, -kInfinity, 1e-30f, -5, kNaN };
    const char* names[] = { "b", "a", "c", "ab", "B" };
    const SInt16 layers[] = { SInt16(bright->GetLayerID()), SInt16(dim->GetLayerID()), -1 };
    // The fixed seed gives the same rows on each run. With 700 rows over ten areas, five names and
    // three layers, ties are plentiful in each sorted column.
    std::mt19937 random(11);
    for (int row = 0; row < 700; ++row) {
        AreaMeasureRecord record {};
        record.area = values[random() % std::size(values)];
        auto* roi = new CROIMeasure(areas->GetNextMeasure(), layers[random() % 3], 1, &record, 1, 1);
        roi->SetName(names[random() % std::size(names)]);
        areas->Add(roi);
    }
    // The NaN round has to come first, because the second round overwrites the NaN areas in the
    // list itself, with a 7 that is not among the values above.
    for (bool withNaN : { true, false }) {
        if (!withNaN)
            for (long n = 1; n <= areas->GetNumItems(); ++n)
                if (auto* roi = static_cast<CROIMeasure*>(areas->NthItem(n)); std::isnan(roi->GetAreaRec().area))
                    roi->GetAreaRec().area = 7;
        for (const char* name : { "Area", "Name", "Exposed" })
            for (bool reverse : { false, true }) {
                SCOPED_TRACE(std::string(name) + (reverse ? " reversed" : "") + (withNaN ? " with NaN" : ""));
                CColInfo* column = areas->FindColByName(name);
                short index = 1;
                while (areas->GetColInfo(index) != column)
                    ++index;
                // The expected order is taken before SortOnCol, since ties depend on the order the
                // rows have at this moment, which the sort changes.
                const std::vector<CMeasure*> expected = OrderByTheArraySort(areas, column, reverse);
                areas->SortOnCol(index, reverse);
                std::vector<CMeasure*> order;
                for (long n = 1; n <= areas->GetNumItems(); ++n)
                    order.push_back(areas->NthItem(n));
                EXPECT_TRUE(order == expected);
                for (long n = 1; n <= areas->GetNumItems(); ++n)
                    ASSERT_EQ(areas->Offset(order[size_t(n - 1)]), n - 1)
                        << "the list finds each measure at its new place";
            }
    }
}

TEST_F(MeasureListTest, FindingByNameAndValue)
{
    auto* areas = Make<CROIMeasureList>(1);
    AddArea(areas, 5, "five");
    AddArea(areas, 6, "six");
    ASSERT_NE(areas->FindColByName("AREA"), nullptr);
    EXPECT_EQ(areas->FindColByName("AREA")->GetName(), "Area");
    CFloatVariable six("", kVarOwnedByCaller, 6.0);
    // The last argument is the row to start from, counted from 0 like the result. Starting at 2 is
    // past both rows and gives -1; a negative start counts as the beginning.
    EXPECT_EQ(areas->FindMeasure("Area", &six, 0), 1);
    EXPECT_EQ(areas->FindMeasure("Area", &six, 2), -1);
    EXPECT_EQ(areas->FindMeasure("Area", &six, -4), 1);
    EXPECT_EQ(ErrorOf([&] { areas->FindMeasure("Area", nullptr, 0); }), memFullErr);
    CStringTable names;
    areas->GetColNames(&names);
    EXPECT_EQ(names.GetNumItems(), areas->CountColumns());
    EXPECT_EQ(*names.NthItem(3), "Area");
}

TEST_F(MeasureListTest, CellTextsFollowTheColumnsFormat)
{
    CColDefList* columns = BuiltInColumns(0);
    columns->Add(NewColumn("Whole", "length", "", kNumberColumn, kColumnInteger));
    columns->Add(NewColumn("Broken", "length +"));
    auto* lines = Make<CLineMeasureList>(0);
    AddLine(lines, 2.7f);
    lines->CalculateRow(0);
    CBetterString text;
    // Cell columns count from 0, so the last two definitions are at the number of items less 2 and
    // less 1. The integer format rounds 2.7 to 3 and does not cut it to 2.
    lines->GetColText(short(columns->GetNumItems() - 2), 0, text);
    EXPECT_EQ(text, "3");
    lines->GetColText(short(columns->GetNumItems() - 1), 0, text);
    // A formula that cannot be worked out gives question marks in the cell, not an error, and so
    // does a column number out of range.
    EXPECT_EQ(text, "???");
    lines->GetColText(99, 0, text);
    EXPECT_EQ(text, "???");
}

TEST_F(MeasureListTest, NumbersPassSixteenBitsAndTheListRefusesItsThirtyTwoThousandAndFirstMeasure)
{
    auto* lines = Make<CLineMeasureList>(0);
    lines->SetNextMeasure(32767);
    EXPECT_EQ(lines->GetNextMeasure(), 32767u);
    EXPECT_EQ(lines->GetNextMeasure(), 32768u);
    EXPECT_EQ(lines->PeekNextMeasure(), 32769u);
    // The numbers go on through 65535 to 65536, which would be 0 if they were kept in 16 bits.
    lines->SetNextMeasure(65534);
    EXPECT_EQ(lines->GetNextMeasure(), 65534u);
    EXPECT_EQ(lines->GetNextMeasure(), 65535u);
    EXPECT_EQ(lines->GetNextMeasure(), 65536u);
    for (long n = 0; n < kMostMeasures; ++n)
        AddLine(lines, 1.0f);
    LineMeasureRecord record {};
    // The list does not take over a measure it refuses, so the test keeps ownership of this one.
    auto extra = std::make_unique<CLineMeasure>(1, -1, 1, &record);
    EXPECT_EQ(ErrorOf([&] { lines->Add(extra.get()); }), kErrMeasureInsert);
    EXPECT_EQ(lines->GetNumItems(), kMostMeasures);
}

TEST_F(MeasureListTest, TrackSpeedComesFromTheNearestEarlierLayerOfTheTrack)
{
    const Rect bounds { 0, 0, height, width };
    CLayer* layers[4];
    for (CLayer*& layer : layers)
        layer = AddLayer(new CGWorld(&bounds, 32, nullptr, 0));
    // Order the layers by position: first, second, third, fourth.
    std::sort(std::begin(layers), std::end(layers), [&](CLayer* a, CLayer* b) {
        return Doc()->GetLayerManager()->GetLayerPosition(a) < Doc()->GetLayerManager()->GetLayerPosition(b);
    });
    const double seconds[] = { 0, 1, 2, 3 };
    SInt64 start = 0;
    layers[0]->GetTimeStamp()->GetRelativeMicroseconds(start, CTimeStamp(SInt64(0)));
    for (int n = 0; n < 4; ++n)
        layers[n]->GetTimeStamp()->SetMicroseconds(start + SInt64(seconds[n] * 1e6));
    auto* points = Make<CPointMeasureList>(2);
    auto add = [&](CLayer* layer, short h, short v) {
        // The record takes the vertical coordinate first, so h and v change places.
        PointMeasureRecord record { { v, h }, 1, 0 };
        auto* point = new CPointMeasure(
            points->GetNextMeasure(), SInt16(layer->GetLayerID()), 1, &record, Doc()->GetCalibration());
        points->Add(point);
        return point;
    };
    CPointMeasure* first = add(layers[0], 0, 0);
    CPointMeasure* second = add(layers[1], 3, 4);
    CPointMeasure* fourth = add(layers[3], 9, 12);
    EXPECT_EQ(points->FindPreviousPoint(first), nullptr);
    EXPECT_EQ(points->FindPreviousPoint(second), first);
    EXPECT_EQ(points->FindPreviousPoint(fourth), second);
    EXPECT_NEAR(points->CalculateSpeed(second, first), 5.0, 1e-9);
    // From 3,4 to 9,12 is a distance of 10 in 2 seconds, again 5: the time between the two layers
    // counts, not the number of points.
    EXPECT_NEAR(points->CalculateSpeed(fourth, second), 5.0, 1e-9);
    EXPECT_EQ(Cells(points, "Speed"), "??? 5.000 5.000 ");
    CPointMeasure* third = add(layers[2], 6, 8);
    EXPECT_EQ(points->FindPreviousPoint(fourth), third);
    // This point shares its layer with second, and a point on the same layer is not an earlier
    // one.
    CPointMeasure* twin = add(layers[1], 30, 40);
    EXPECT_NE(points->FindPreviousPoint(twin), second);
}
