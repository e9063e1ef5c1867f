#include "CAdvMeasureDirector.h"
#include "CColDef.h"
#include "CColDefList.h"
#include "CDelMeasureTask.h"
#include "CLineMeasure.h"
#include "CMeasureDirector.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "CPointMeasure.h"
#include "CROIMeasure.h"
#include "DirectorFixture.h"

#include "files/CFileFilterManager.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringTable.h"
#include "foundation/CStringVariable.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "support/ExternalTools.h"
#include "support/KillWhileSaving.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CDecorator.h"
#include "views/CWindow.h"
#include "views/DialogUtils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

using namespace measure_test;

namespace {

class DirectorTest : public DirectorFixture { };

} // namespace

TEST_F(DirectorTest, ToolsRecordOnlyWhileRecordingAndTheCaptureButtonAddsTheLastOne)
{
    Line(10);
    EXPECT_EQ(director->CountMeasures(1), 0);
    EXPECT_EQ(director->GetCaptureKind(), OSType(kLineMeasured));
    director->Capture1Measure();
    director->Capture1Measure();
    EXPECT_EQ(Names(1), "1 2 ");
    Line(0);
    director->Capture1Measure();
    EXPECT_EQ(director->CountMeasures(1), 2);
    director->StartRecording();
    PointClick(3);
    PointClick(4);
    Line(5);
    Area(Rect { 2, 2, 6, 8 });
    EXPECT_EQ(Names(3), "1 2 ");
    EXPECT_EQ(Names(1), "1 2 3 ");
    ASSERT_EQ(director->CountMeasures(2), 1);
    auto* roi = static_cast<CROIMeasure*>(director->GetListByTable(2)->NthItem(1));
    EXPECT_EQ(roi->GetAreaRec().pixelDepth, 136);
    EXPECT_EQ(roi->GetAreaRec().perimeter, 20.0f);
    EXPECT_EQ(roi->GetLayer(), layer->GetLayerID());
    director->StopRecording();
    PointClick(5);
    EXPECT_EQ(director->CountMeasures(3), 2);
    director->ClearMeasures(2);
    Area(Rect { 2, 2, 6, 8 });
    director->Capture1Measure();
    EXPECT_EQ(Names(2), "1 ");
}

TEST_F(DirectorTest, QueriesAnswerThroughTheModuleAndFailAsTold)
{
    director->StartRecording();
    Line(3);
    Line(7);
    CFloatVariable result("", kVarOwnedByCaller, 0);
    TExtractMeasureStruct extract { Doc(), 1, "Length", 2, &result };
    EXPECT_EQ(module->DispatchPlugMessage(kMeasureMsgExtract, &extract), noErr);
    EXPECT_EQ(result.GetAsDouble(), 7.0);
    extract.row = 3;
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgExtract, &extract); }), kErrMeasureRow);
    extract.row = 1;
    extract.name = "nothing";
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgExtract, &extract); }), kErrMeasureExtract);
    SInt32 row = 0;
    CFloatVariable seven("", kVarOwnedByCaller, 7.0);
    TFindMeasureStruct find { Doc(), 1, "length", &seven, 1, &row };
    EXPECT_EQ(module->DispatchPlugMessage(kMeasureMsgFind, &find), noErr);
    EXPECT_EQ(row, 2);
    CFloatVariable eight("", kVarOwnedByCaller, 8.0);
    find.value = &eight;
    module->DispatchPlugMessage(kMeasureMsgFind, &find);
    EXPECT_EQ(row, -1);
    find.result = nullptr;
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgFind, &find); }), memFullErr);
    SInt32 count = 0;
    TCountMeasuresStruct counting { Doc(), 1, &count };
    module->DispatchPlugMessage(kMeasureMsgCount, &counting);
    EXPECT_EQ(count, 2);
    counting.table = 4;
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgCount, &counting); }), kErrMeasureTable);
    counting.document = nullptr;
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgCount, &counting); }), memFullErr);
    CStringTable names;
    TColumnNamesStruct columns { Doc(), 3, &names };
    module->DispatchPlugMessage(kMeasureMsgColumnNames, &columns);
    EXPECT_EQ(*names.NthItem(3), "X");
    EXPECT_EQ(ErrorOf([&] { module->DispatchPlugMessage(kMeasureMsgExtract, nullptr); }), memFullErr);
    EXPECT_EQ(ErrorOf([&] { director->ClearMeasures(4); }), kErrMeasureTable);
}

TEST_F(DirectorTest, TheBlockRestoresRowsAndNumberingAndNumbersPastSixteenBitsStayDistinct)
{
    director->StartRecording();
    director->GetListByTable(1)->SetNextMeasure(32766);
    for (short n = 0; n < 3; ++n)
        Line(float(n + 1));
    PointClick(1);
    PointClick(2);
    Handle block = Block();
    // Three counts and the objects: the block's size follows from the measures' own forms.
    EXPECT_GT(GetHandleSize(block), 12);
    director->ClearAllMeasures();
    Read(block);
    EXPECT_EQ(Names(1), "32766 32767 32768 ");
    EXPECT_EQ(Names(3), "1 2 ");
    EXPECT_EQ(director->GetListByTable(1)->PeekNextMeasure(), 32769u);
    EXPECT_FALSE(Doc()->GetChanged());
    DisposeHandle(block);

    // An empty document writes three zero counts.
    director->ClearAllMeasures();
    Handle empty = Block();
    EXPECT_EQ(GetHandleSize(empty), 12);
    DisposeHandle(empty);
}

// After the alert the tables hold what was read before the damage, and a save stores what they hold then.
TEST_F(DirectorTest, ANewerAreaMeasureKeepsTheLinesAlertsAndTheNextSaveStoresTheTables)
{
    director->StartRecording();
    Line(2);
    Line(4);
    Area(Rect { 1, 1, 3, 3 });
    PointClick(1);
    Handle block = Block();
    // The area measure's version byte follows the two lines and its class name.
    std::string bytes(*block, size_t(GetHandleSize(block)));
    const size_t name = bytes.find("CROIMeasure");
    ASSERT_NE(name, std::string::npos);
    (*block)[name + 12] = 4;
    Doc()->SetChanged(true);
    toolbox::ForgetLastAlert();
    toolbox::AnswerNextAlert(1);
    Read(block);
    ASSERT_FALSE(toolbox::LastAlert().itemTexts.empty());
    EXPECT_NE(toolbox::LastAlert().itemTexts[1].find("damaged"), std::string::npos);
    EXPECT_EQ(Names(1), "1 2 ");
    EXPECT_EQ(director->CountMeasures(2), 0);
    EXPECT_EQ(director->CountMeasures(3), 0);
    EXPECT_FALSE(Doc()->GetChanged());
    Line(6);
    EXPECT_EQ(Names(1), "1 2 3 ");
    Handle again = Block();
    DisposeHandle(block);
    Read(again);
    DisposeHandle(again);
    EXPECT_EQ(Names(1), "1 2 3 ");
    EXPECT_EQ(director->CountMeasures(2), 0);
    EXPECT_EQ(director->CountMeasures(3), 0);
}

// Deleting every row restarts the numbering and undoing it gives the numbers back. A clear while the deletion
// is undone deletes the task's measures with the others: neither its redo nor its end touches them again.
TEST_F(DirectorTest, AnUndoneDeletionGivesItsNumbersBackAndLosesItsMeasuresToAClear)
{
    director->StartRecording();
    for (short n = 1; n <= 3; ++n)
        Line(float(n));
    CMeasureList* list = director->GetListByTable(1);
    auto deleteAll = [&] {
        static const unsigned char name[] = { 6, 'D', 'e', 'l', 'e', 't', 'e' };
        auto task = std::make_unique<CDelMeasureTask>(list, name);
        for (long n = list->GetNumItems(); n >= 1; --n)
            task->AddMeasure(n);
        list->SetNextMeasure(1); // as the table does when its last row goes
        return task;
    };
    auto task = deleteAll();
    task->Undo();
    Line(4);
    EXPECT_EQ(Names(1), "3 2 1 4 ");
    task->Redo();
    EXPECT_EQ(Names(1), "4 ");
    task = deleteAll();
    EXPECT_EQ(director->CountMeasures(1), 0);
    task->Undo();
    EXPECT_EQ(Names(1), "4 ");
    director->ClearMeasures(1);
    task->Redo();
    task->Undo();
    EXPECT_EQ(director->CountMeasures(1), 0);
    task.reset(); // the next undoable action drops it
    Line(5);
    EXPECT_EQ(Names(1), "1 ");

    // A clear of all tables, as reading a block or closing the document does.
    Line(6);
    task = deleteAll();
    task->Undo();
    director->ClearAllMeasures();
    task.reset();
    EXPECT_EQ(director->CountMeasures(1), 0);
}

TEST_F(DirectorTest, ExportsReadByPythonCsvKeepTheirColumns)
{
    director->StartRecording();
    Line(3);
    Line(4);
    director->GetListByTable(1)->NthItem(1)->SetName("a;b");
    TMeasurePanelPrefs prefs;
    prefs.tabDelimited = 0;
    prefs.customDelimiter[0] = 1;
    prefs.customDelimiter[1] = ';';
    module->SetPanelPrefs(prefs);
    CMeasureTable* table = director->GetTable(1);
    ASSERT_NE(table, nullptr);
    const std::string path = quorvex_test::TestHome().MakeFolder("export") + "/lines.txt";
    std::ofstream(path) << "old";
    FSRef ref;
    std::ofstream(path + ".x") << "";
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    // The last column hidden: every line ends with the delimiter.
    table->ShowHideCol(short(table->GetColCount() - 1), false);
    director->ExportMeasures(1, MFileSpec(ref));
    const std::string text = quorvex_test::CommandOutput("/usr/bin/python3 -c \"import csv; rows = list(csv.reader("
                                                         "open('"
        + path
        + "', newline=''), delimiter=';')); print(len(rows)); print('|'.join(rows[0])); "
          "print('|'.join(rows[1])); print(len(rows[2]))\"");
    EXPECT_EQ(text, "3\n#|Name|Length|Units|Angle|Layer|\n1|a b|3.000|pixels|90.000|first|\n7\n");
    std::ifstream in(path, std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(raw.find('\r'), std::string::npos);
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 3);

    prefs.customDelimiter[0] = 0;
    module->SetPanelPrefs(prefs);
    EXPECT_EQ(ErrorOf([&] { director->ExportMeasures(1, MFileSpec(ref)); }), paramErr);
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), raw);

    // A file that is not there yet is made, as the save dialog names it; a refused export makes none.
    FSRef folder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(quorvex_test::TestHome().MakeFolder("export").c_str()),
                  &folder, nullptr),
        noErr);
    EXPECT_EQ(ErrorOf([&] { director->ExportMeasures(1, MFileSpec(MFileSpec(folder), "refused.txt")); }), paramErr);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "refused.txt"));
    prefs.customDelimiter[0] = 1;
    module->SetPanelPrefs(prefs);
    director->ExportMeasures(1, MFileSpec(MFileSpec(folder), "new lines.txt"));
    std::ifstream made(std::filesystem::path(path).parent_path() / "new lines.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>()), raw);

    // A value that is missing (the first point of a track has no speed) is written "???".
    PointClick(3);
    prefs.tabDelimited = 1;
    module->SetPanelPrefs(prefs);
    director->ExportMeasures(3, MFileSpec(MFileSpec(folder), "points.txt"));
    const std::string points = std::filesystem::path(path).parent_path() / "points.txt";
    EXPECT_EQ(quorvex_test::CommandOutput("/usr/bin/python3 -c \"import csv; rows = list(csv.reader(open('" + points
                  + "', newline=''), delimiter='\\t')); print(rows[1][rows[0].index('Speed')])\""),
        "???\n");
}

// An area's mean and standard deviation (about the exact mean, over the pixels as a whole population) keep their
// fractions in the table and its export, on an 8-bit layer (the mean turned round from the index) and on a deep one;
// the stored form holds the whole numbers of the area record, so a measure read back shows those.
TEST_F(DirectorTest, AnAreasMeanAndDeviationKeepTheirFractionsWhereverTheTableShowsThem)
{
    {
        CGWLocker lock(layer->GetImage(), false);
        UInt8* row = imageops::RowOf<UInt8>(*layer->GetImage(), 0);
        row[0] = row[1] = 10;
        row[2] = 11;
    }
    director->StartRecording();
    Area(Rect { 0, 0, 1, 3 });
    const Rect bounds { 0, 0, height, width };
    auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    {
        CGWLocker lock(deep, false);
        UInt16* values = imageops::DeepValuesOf(*deep);
        values[0] = values[1] = 553;
        values[2] = 554;
    }
    Doc()->GetLayerManager()->SelectLayer(AddLayer(deep, "deep"));
    Area(Rect { 0, 0, 1, 3 });
    ASSERT_EQ(director->CountMeasures(2), 2);
    TMeasurePanelPrefs prefs;
    prefs.tabDelimited = 1;
    module->SetPanelPrefs(prefs);
    FSRef folder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(quorvex_test::TestHome().MakeFolder("means").c_str()),
                  &folder, nullptr),
        noErr);
    const std::string path = quorvex_test::TestHome().MakeFolder("means") + "/areas.txt";
    const auto exported = [&] {
        std::filesystem::remove(path);
        director->ExportMeasures(2, MFileSpec(MFileSpec(folder), "areas.txt"));
        return quorvex_test::CommandOutput("/usr/bin/python3 -c \"import csv; rows = list(csv.reader(open('" + path
            + "', newline=''), delimiter='\\t')); m, c, d = rows[0].index('Mean'), rows[0].index('Cal. Mean'), "
              "rows[0].index('SD'); print(' '.join(r[m] + '/' + r[c] + '/' + r[d] for r in rows[1:]))\"");
    };
    EXPECT_EQ(exported(), "244.667/10.333/0.471 553.333/553.333/0.471\n");
    auto* shown = static_cast<CROIMeasure*>(director->GetListByTable(2)->NthItem(2));
    EXPECT_EQ(shown->GetAreaRec().meanIntensity, 553);
    EXPECT_EQ(shown->GetAreaRec().standardDeviation, 0);

    Handle block = Block();
    director->ClearAllMeasures();
    Read(block);
    DisposeHandle(block);
    EXPECT_EQ(exported(), "245.000/10.000/0 553.000/553.000/0\n");
}

// The widest mean and deviation a deep layer's area gives (half black, half white: 32767.500 each) fit inside their
// columns as the table draws them: in its cell font, from the text's margin to the column's grid line; so does the
// area of a whole camera frame.
TEST_F(DirectorTest, AnAreasWidestMeanAndDeviationAndAFramesAreaFitTheirColumns)
{
    const Rect bounds { 0, 0, height, width };
    auto* deep = new CDeepGrayGWorld(&bounds, 16, nullptr, 0);
    {
        CGWLocker lock(deep, false);
        UInt16* values = imageops::DeepValuesOf(*deep);
        values[0] = 0;
        values[1] = 65535;
    }
    Doc()->GetLayerManager()->SelectLayer(AddLayer(deep, "deep"));
    director->StartRecording();
    Area(Rect { 0, 0, 1, 2 });
    ASSERT_EQ(director->CountMeasures(2), 1);
    CMeasureTable* table = director->GetTable(2);
    CColDefList* definitions = module->GetColumns(2);
    constexpr short kCellFontSize = 9, kTextMargin = 5;
    TextFont(kFontIDGeneva);
    TextSize(kCellFontSize);
    TextFace(normal);
    int checked = 0;
    for (short c = 0; c < table->GetColCount(); ++c) {
        const std::string name(definitions->NthItem(c + 1)->GetName());
        if (name != "Mean" && name != "SD" && name != "Cal. Mean")
            continue;
        const short column = table->GetTrueColWidth(c);
        Str255 text;
        table->GetCellText(Point { 0, c }, column, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "32767.500") << name;
        EXPECT_LE(kTextMargin + StringWidth(text), column - 1) << name << " is " << column << " pixels wide";
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    // The area of a whole camera frame, 1392 x 1040, as the column writes it.
    for (short c = 0; c < table->GetColCount(); ++c) {
        if (std::string(definitions->NthItem(c + 1)->GetName()) != "Area")
            continue;
        const unsigned char frame[] = "\x0b" "1447680.000";
        EXPECT_LE(kTextMargin + StringWidth(frame), table->GetTrueColWidth(c) - 1);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

// An export to a new name that is killed leaves no file or the whole one, never an empty or partial one.
TEST_F(DirectorTest, AKilledExportToANewNameLeavesNoFileOrTheWholeOne)
{
    director->StartRecording();
    for (short n = 1; n <= 40; ++n)
        Line(float(n));
    const std::string folder = quorvex_test::TestHome().MakeFolder("killed");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    const MFileSpec where(ref);
    director->ExportMeasures(1, MFileSpec(where, "whole.txt"));
    std::ifstream in(folder + "/whole.txt", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    quorvex_test::KillWhileSaving(
        100,
        [&](unsigned i) {
            director->ExportMeasures(1, MFileSpec(where, ("lines-" + std::to_string(i) + ".txt").c_str()));
        },
        [&] {
            quorvex_test::CheckAndClearNewFiles(folder, "lines-", [&](const std::string& path) {
                std::ifstream saved(path, std::ios::binary);
                EXPECT_EQ(std::string((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>()), whole)
                    << path;
            });
        });
}

TEST_F(DirectorTest, DeletingRowsIsUndoneAtTheEndOfTheTable)
{
    director->StartRecording();
    for (short n = 1; n <= 8; ++n)
        Line(float(n));
    CMeasureTable* table = director->GetTable(1);
    ASSERT_NE(table, nullptr);
    Rect third = { 2, 0, 3, 1 };
    Rect seventh = { 6, 0, 7, 1 };
    table->SelectRect(&third, false, false);
    table->SelectRect(&seventh, true, false);
    EXPECT_TRUE(table->IsSelected(Point { 2, 3 }));
    table->DelSelectedMeasures();
    EXPECT_EQ(Names(1), "1 2 4 5 6 8 ");
    EXPECT_TRUE(table->IsRowSelected(2));
    table->DoSort(3, true);
    EXPECT_EQ(Names(1), "8 6 5 4 2 1 ");
    EXPECT_TRUE(table->IsRowSelected(3));
}

// The preference panel in a dialog of its own items (base item 0), as the preferences dialog shows it.
TEST_F(DirectorTest, ThePanelShowsItsRecordAndStoresWhatTheUserLeft)
{
    Rect bounds = { 40, 40, 340, 400 };
    Str255 title = { 0 };
    Handle items = Get1Resource('DITL', kBase);
    ASSERT_NE(items, nullptr);
    DialogRef dialog = NewColorDialog(nullptr, &bounds, title, true, movableDBoxProc, WindowPtr(-1), false, 0, items);
    ASSERT_NE(dialog, nullptr);
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });

    // A record written before the diagonal check box existed (38 bytes) shows it on.
    Handle record = module->InitPrefs();
    SetHandleSize(record, 38);
    (*record)[4] = 0; // the custom delimiter
    module->EnterPrefs(dialog, 0, record);
    EXPECT_EQ(GetItemValue(dialog, 1), 1);
    EXPECT_EQ(GetItemValue(dialog, 2), 0);
    EXPECT_EQ(GetItemValue(dialog, 4), 0);
    EXPECT_EQ(GetItemValue(dialog, 5), 1);
    EXPECT_EQ(GetItemValue(dialog, 7), 1) << "headings";
    EXPECT_EQ(GetItemValue(dialog, 12), 1) << "diagonal steps";
    EXPECT_EQ(GetItemValue(dialog, 14), 1) << "layer times in seconds";
    EXPECT_EQ(GetItemValue(dialog, 3), 3);

    module->DoPrefClick(dialog, 0, 2);
    module->DoPrefClick(dialog, 0, 14);
    module->DoPrefClick(dialog, 0, 4);
    EXPECT_EQ(GetItemValue(dialog, 1), 0);
    EXPECT_EQ(GetItemValue(dialog, 5), 0);
    EXPECT_EQ(GetItemValue(dialog, 14), 0);
    BetterSetIText(dialog, 3, CBetterString("2.9"));
    BetterSetIText(dialog, 6, CBetterString(std::string(40, ';').c_str()));
    module->ExitPrefs(dialog, 0, record);
    ASSERT_EQ(GetHandleSize(record), TMeasurePanelPrefs::kSize);
    const TMeasurePanelPrefs stored = TMeasurePanelPrefs::Read(reinterpret_cast<const UInt8*>(*record), 42);
    EXPECT_EQ(stored.fixedDecimals, 0);
    EXPECT_EQ(stored.precision, 2) << "the whole digits of 2.9";
    EXPECT_EQ(stored.tabDelimited, 1);
    EXPECT_EQ(stored.layerTimeAsShown, 1);
    EXPECT_EQ(stored.diagonalPerimeter, 1);
    EXPECT_EQ(stored.customDelimiter[0], 31) << "clamped to its field";
    DisposeHandle(record);
}

// The window opens clear of the palettes the first time it shows, unless the saved defaults give it a place: then a
// new document's window opens there.
TEST_F(DirectorTest, TheWindowIsPlacedWhenFirstShownUnlessTheSavedDefaultsPlaceIt)
{
    struct PlacingDecorator : CDecorator {
        std::vector<CWindow*> placed;
        void PlaceDocumentWindow(CWindow* window) override { placed.push_back(window); }
    } decorator;
    CDecorator* before = std::exchange(gDecorator, &decorator);
    ScopeGuard restore([before] { gDecorator = before; });
    CWindow* window = director->GetWindow();
    ASSERT_NE(window, nullptr);
    director->StartRecording();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(decorator.placed, std::vector<CWindow*> { window });
    director->StopRecording();

    window->Move(150, 210);
    director->SaveDefaultWindowState();
    auto second = std::make_unique<CAdvMeasureDirector>(Doc());
    ScopeGuard forget([&] { Doc()->RemoveDirector(second.get()); });
    second->SetupDirector();
    second->GetWindow()->Select();
    EXPECT_EQ(decorator.placed.size(), 1u);
    Rect content;
    GetWindowBounds(second->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 150);
    EXPECT_EQ(content.top, 210);
}

// The commands on the current table (its columns, its export) act as soon as the window is in front: its first
// activation gives the keyboard to the area table, or to the first table shown, and a table picked later gets it
// back when the window comes to the front again.
TEST_F(DirectorTest, TheWindowsFirstActivationMakesATableCurrent)
{
    EXPECT_EQ(director->GetCurrentTable(), nullptr);
    director->Activate();
    EXPECT_EQ(director->GetCurrentTable(), director->GetTable(2));
    director->GetTable(3)->BecomeGopher(true);
    director->Deactivate();
    director->Activate();
    EXPECT_EQ(director->GetCurrentTable(), director->GetTable(3));

    auto second = std::make_unique<CAdvMeasureDirector>(Doc());
    ScopeGuard forget([&] { Doc()->RemoveDirector(second.get()); });
    second->SetupDirector();
    second->DoHideTable(2);
    second->Activate();
    EXPECT_EQ(second->GetCurrentTable(), second->GetTable(1));
}

// The values of a measure are in pixels until a calibration is in force, and so is the unit it shows.
TEST_F(DirectorTest, MeasuresAreInPixelsUntilACalibrationIsInForce)
{
    director->StartRecording();
    auto lastUnit = [&] {
        CMeasureList* lines = director->GetListByTable(1);
        CBetterString text;
        lines->NthItem(lines->GetNumItems())->GetUnits(text, Doc());
        return std::string(text.View());
    };
    Line(3);
    EXPECT_EQ(lastUnit(), "pixels");
    calibration->SetCalibration(0.5, 0.5);
    Line(4);
    EXPECT_EQ(lastUnit(), "microns");
    calibration->SetUncalibrated();
    Line(5);
    EXPECT_EQ(lastUnit(), "pixels");
}

// A table's values are read in their unit: the window, as it first opens, shows each table's "Units" column.
TEST_F(DirectorTest, EachTableShowsItsUnitWithoutScrolling)
{
    for (short n = 1; n <= 3; ++n) {
        CMeasureTable* table = director->GetTable(n);
        CColDefList* definitions = module->GetColumns(n);
        LongRect seen;
        table->GetAperture(&seen);
        long right = 0;
        short column = 0;
        for (; column < table->GetColCount(); ++column) {
            if (table->IsColVisible(column))
                right += table->GetTrueColWidth(column);
            if (definitions->NthItem(column + 1)->GetName() == "Units")
                break;
        }
        ASSERT_LT(column, table->GetColCount()) << n;
        EXPECT_LE(right, seen.right - seen.left) << n;
    }
}

// Stored records that are too long, too short or damaged: the private preferences take only a record that fits,
// the window state keeps what it has, and reading the defaults never fails the window.
TEST_F(DirectorTest, DamagedStoredRecordsKeepWhatIsThere)
{
    auto handleOf = [](std::vector<UInt8> bytes) {
        Handle handle = NewHandle(long(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*handle));
        return handle;
    };
    // Private preferences: a longer record is ignored; a shorter one gives what it holds over the defaults.
    TMeasurePrivatePrefs wanted;
    wanted.minObjectArea = 9.5;
    wanted.objectMeasureFlags = 3;
    std::vector<UInt8> longer = wanted.Stored();
    longer.push_back(0);
    std::vector<UInt8> shorter = wanted.Stored();
    shorter.resize(8);
    struct Case {
        std::vector<UInt8> bytes;
        double area;
        UInt16 flags;
    } cases[] = { { longer, 0.0, 0 }, { shorter, 9.5, 0 }, { wanted.Stored(), 9.5, 3 } };
    for (const Case& c : cases) {
        Handle record = handleOf(c.bytes);
        ASSERT_EQ(UpdateOrAddPrefResource('aMSR', kBase, record, kUserPrefLevel), noErr);
        module->ReadPrivatePrefs();
        EXPECT_EQ(module->GetPrivatePrefs().minObjectArea, c.area) << c.bytes.size();
        EXPECT_EQ(module->GetPrivatePrefs().objectMeasureFlags, c.flags) << c.bytes.size();
    }

    // Window state: a split record too short to hold the tables' flags changes nothing; options longer than
    // theirs read as the defaults; a column record whose first name runs past its end fails before any column
    // changes, and read as the stored default it fails nothing.
    Handle split = handleOf({ 0, 0, 0, 0, 0 });
    director->RestoreSplitPositions(split);
    DisposeHandle(split);
    for (short table = 1; table <= 3; ++table)
        EXPECT_TRUE(director->IsTableShown(table)) << table;
    TMeasureDocOptions options;
    options.overlayFlags = TMeasureDocOptions::kShowOverlays;
    std::vector<UInt8> longOptions = options.Stored();
    longOptions.push_back(0);
    Handle optionsRecord = handleOf(longOptions);
    director->RestoreDocOptions(optionsRecord);
    DisposeHandle(optionsRecord);
    TMeasureDocOptions read;
    director->GetDocOptions(&read);
    EXPECT_EQ(read.overlayFlags, TMeasureDocOptions().overlayFlags);
    Handle columns = handleOf({ 0, 0, 0, 2, 0x7F, 0xFF, 0xFF, 0xFF, 'A', 'r', 'e', 'a', 0 });
    CMeasureTable* table = director->GetTable(1);
    std::vector<bool> shown;
    for (short column = 0; column < table->GetColCount(); ++column)
        shown.push_back(table->IsColVisible(column));
    EXPECT_EQ(ErrorOf([&] { director->RestoreColInfo(columns); }), paramErr);
    for (short column = 0; column < table->GetColCount(); ++column)
        EXPECT_EQ(table->IsColVisible(column), shown[size_t(column)]) << column;
    ASSERT_EQ(UpdateOrAddPrefResource('MESc', kBase, columns, kUserPrefLevel), noErr);
    EXPECT_EQ(ErrorOf([&] { director->RestoreDefaultWindowState(); }), 0);
}

TEST_F(DirectorTest, RowsShowTheirLayersNewName)
{
    director->StartRecording();
    Line(3);
    CMeasureTable* table = director->GetTable(1);
    ASSERT_NE(table, nullptr);
    CMeasureList* lines = director->GetListByTable(1);
    short column = 0;
    while (lines->GetColInfo(short(column + 1)) != lines->FindColByName("Layer"))
        ++column;
    auto cell = [&] {
        Str255 text;
        table->GetCellText(Point { 0, column }, 0, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    EXPECT_EQ(cell(), "first");
    layer->SetLayerName(CBetterString("renamed"));
    EXPECT_EQ(cell(), "renamed");
}
