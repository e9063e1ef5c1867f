/*
 * Collects a document's measurements in three lists and shows them in a window of three tables
 * with overlays on the image. The calibration reports each measurement to ProviderChanged, which
 * keeps a copy for the capture button and adds a row while recording. SetupDirector must follow
 * construction, as it makes the window, tables and overlays. Measures are saved as a block of the
 * document's file, window state as resources or preferences. Methods count tables from 1 (lines,
 * areas, points), while the member arrays count from 0.
 */
#include "CMeasureDirector.h"

#include "CLineFeedbackDlg.h"
#include "CLineMeasure.h"
#include "CLineMeasureList.h"
#include "CLineMeasureOverlay.h"
#include "CMeasureTable.h"
#include "CMeasurements.h"
#include "CPointFeedbackDlg.h"
#include "CPointMeasure.h"
#include "CPointMeasureList.h"
#include "CPointMeasureOverlay.h"
#include "CROIFeedbackDlg.h"
#include "CROIMeasure.h"
#include "CROIMeasureList.h"
#include "CROIMeasureOverlay.h"
#include "shared/analysis/CROIStats.h"
#include "shared/entry/HandleWriting.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CClickIconPane.h"
#include "controls/CColourPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CIconCheckBox.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CSplitter.h"
#include "controls/CStaticText.h"
#include "controls/CThreadAnimatedIconPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "views/BusyCursors.h"
#include "views/CBartender.h"
#include "views/CGenericWindowSaver.h"
#include "views/CPanorama.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

namespace {

constexpr ResType kSplitType = 'MESs';
constexpr ResType kColumnsType = 'MESc';
constexpr ResType kOptionsType = 'MESd';
constexpr long kSplitSize = 12;
constexpr long kTables = 3;
constexpr short kMenuBarHeight = 16;
constexpr short kToolBarHeight = 30;
constexpr short kTablesTop = kMenuBarHeight + kToolBarHeight;
constexpr short kMenuTexts = 5; // the module's string list of menu texts
constexpr short kShowHideTexts = 8; // its first item of the tables' hide and show texts
constexpr short kHeadingStripHeight = 18;
constexpr short kIndicatorFrames = 2;
constexpr short kTableFont = 3, kTableFontSize = 9;
constexpr long kIndicatorDelay = 400; // milliseconds a frame
constexpr short kIndicatorIcon = 5, kViewCheckIcon = 11; // from the resource base
constexpr short kCaptions[] = { 1, 3, 6 }; // the tables' names in the module's string list
constexpr short kSmallestWidth = 455, kSmallestHeight = 150, kLargestHeight = 5000;
constexpr short kSmallestZoomedTable = 64, kZoomExtra = 36;
constexpr long kOverlayColourChosen = 'cOLR';
constexpr short kAnnotationName = 5; // item of the module's string list
constexpr SInt16 kPixelUnit = 2; // the unit code of pixels, an item of the unit names
constexpr short kHideOverlaysText = 6, kShowOverlaysText = 7; // items of the menu texts
// The style dialogs, from the resource base.
constexpr short kAreaStyleDialog = 2, kLineStyleDialog = 3, kPointStyleDialog = 4;

// Replaces the resource of that type and id in the current resource file by the handle, which it then owns.
void UpdateResource(ResType type, short id, Handle data)
{
    if (Handle old = Get1Resource(type, id)) {
        // The old handle must leave the resource map before it can be disposed of as an ordinary
        // handle.
        RemoveResource(old);
        DisposeHandle(old);
    }
    // From here the resource map owns the handle. If adding fails, ownership has not passed on, so
    // the handle is disposed of here.
    AddResource(data, type, id, reinterpret_cast<ConstStr255Param>("\0"));
    if (ResError() != noErr) {
        DisposeHandle(data);
        return;
    }
    WriteResource(data);
}

} // namespace

CMeasureDirector::CMeasureDirector(CBenchMainDocument* imageDocument)
    : CDirector(imageDocument)
    , document(imageDocument)
{
    // The lists are made here and not with the window, so measures can be added, read and counted
    // before SetupDirector has run. Resource ids and column sets follow the table order.
    lineList = std::make_unique<CLineMeasureList>(document, gRB, gMeasurements->GetColumns(1));
    areaList = std::make_unique<CROIMeasureList>(document, short(gRB + 1), gMeasurements->GetColumns(2));
    pointList = std::make_unique<CPointMeasureList>(document, short(gRB + 2), gMeasurements->GetColumns(3));
    // A new document starts with the module's preferences; saved defaults or the document's own
    // resources may replace them later.
    const TMeasurePrivatePrefs& prefs = gMeasurements->GetPrivatePrefs();
    docOptions.overlayFlags = prefs.overlayFlags;
    docOptions.areaTagPosition = prefs.areaTagPosition;
    docOptions.areaStyle = prefs.areaStyle;
    docOptions.overlayColour = prefs.overlayColour;
    // Whatever adds, removes or moves a measure changes what the document saves, whether a table shows the
    // list at the time or not.
    for (CMeasureList* list : Lists())
        DependUpon(list);
}

CMeasureDirector::~CMeasureDirector()
{
    // The animation ends before the window that holds its pane is deleted.
    if (indicator && recording)
        indicator->Stop();
    // The tables are views of the window: they go first, while the lists they show are still there.
    if (itsWindow) {
        CWindow* window = itsWindow;
        ForgetWindow(window);
        delete window;
    }
    // The tables went with the window. Their pointers are cleared because ClearAllMeasures below
    // would otherwise call DetachList on deleted tables.
    for (CMeasureTable*& table : tables)
        table = nullptr;
    splitter = nullptr;
    // The dependency ends before the lists are cleared, so that a report of a deleted row cannot
    // reach ProviderChanged and mark the document changed.
    for (CMeasureList* list : Lists())
        CancelDependency(list);
    ClearAllMeasures();
}

void CMeasureDirector::SetupDirector()
{
    calibration = document->GetCalibration();
    if (calibration)
        DependUpon(calibration);
    DependUpon(document);
    // The order matters: the overlays are attached to the tables that MakeWindow creates, and the
    // saved state is applied to the splitter, tables and window once they exist.
    MakeWindow();
    MakeOverlays();
    RestoreDefaultWindowState();
}

void CMeasureDirector::MakeOverlays()
{
    // Without a panorama the tables have no overlays, which is why the code that uses GetOverlay
    // tests for null.
    CLayerPanorama* panorama = document->GetPanorama();
    if (!panorama)
        return;
    for (short n = 0; n < kTables; ++n) {
        if (!tables[n])
            continue;
        CMeasureOverlay* overlay = nullptr;
        if (n == 0)
            overlay = new CLineMeasureOverlay(panorama, tables[n], this);
        else if (n == 1)
            overlay = new CROIMeasureOverlay(panorama, tables[n], this);
        else
            overlay = new CPointMeasureOverlay(panorama, tables[n], this);
        overlay->Hide();
        tables[n]->SetOverlay(overlay);
    }
}

void CMeasureDirector::MakeWindow()
{
    auto* window = new CDirectedPluginWindow(gRB, false, this);
    itsWindow = window;
    // Where no saved state puts it, it opens clear of the palettes.
    window->PlaceWhenShown();
    if (gMeasurements->GetPlugIn())
        window->SetPlugIn(gMeasurements->GetPlugIn());
    SetupWinTitle();
    LongRect interior;
    window->GetInterior(&interior);
    const short width = short(interior.right - interior.left);
    const short height = short(interior.bottom - interior.top);
    MakeToolBar(width);
    // The splitter starts below the menu bar and the tool bar, at 16 + 30 = 46, and fills the rest
    // of the window.
    splitter = new CSplitter(
        window, this, width, short(height - kTablesTop), 0, kTablesTop, sizELASTIC, sizELASTIC, false, 0, 3);
    CMeasureList* lists[] = { lineList.get(), areaList.get(), pointList.get() };
    const short paneWidth = short(width / 3);
    for (short n = 1; n <= kTables; ++n) {
        CPane* pane = splitter->GetNthPane(n);
        // Three panes have two dividers, so the last pane sets none. A window 600 wide puts them
        // at 200 and 400.
        if (n < kTables)
            splitter->SetSplitPosition(short(paneWidth * n), false, n);
        auto* headingStrip = new CPanorama(pane, this, paneWidth, kHeadingStripHeight, 0, 0, sizELASTIC, sizFIXEDTOP);
        // Its headings take clicks, which only reach them through it.
        headingStrip->SetWantsClicks(true);
        // The table's scroller gets what the heading strip leaves: in a window 300 high that is
        // 300 - 46 - 18 = 236.
        auto* scroller = new CBetterScrollPane(pane, this, paneWidth, short(height - kTablesTop - kHeadingStripHeight),
            0, kHeadingStripHeight, sizELASTIC, sizELASTIC, true, true, false);
        tables[n - 1]
            = new CMeasureTable(scroller, this, document, headingStrip, lists[n - 1], gMeasurements->GetColumns(n));
        scroller->InstallPanorama(tables[n - 1]);
        tables[n - 1]->FitToEnclosure(true, true);
        const Pattern grid = { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
        tables[n - 1]->SetRowBorders(1, patCopy, &grid);
        tables[n - 1]->SetColBorders(1, patCopy, &grid);
    }
    // The panes are sized once, after both dividers have been placed and the panes filled.
    splitter->SizeSplitPanes(false);
}

void CMeasureDirector::MakeToolBar(short width)
{
    menuBar = new CMiniMBarPane(itsWindow, this, width, kMenuBarHeight, 0, 0, gRB, true);
    toolBar = new CColourPane(itsWindow, this, width, kToolBarHeight, 0, kMenuBarHeight, sizELASTIC, sizFIXEDTOP, true);
    // Its buttons and checks take clicks, which only reach them through it.
    toolBar->SetWantsClicks(true);
    recordButton = new CClickIconPane(toolBar, this, 8, 5, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + 1), 0);
    stopButton = new CClickIconPane(toolBar, this, 32, 5, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + 7), 0);
    captureButton = new CClickIconPane(toolBar, this, 64, 5, sizFIXEDLEFT, sizFIXEDTOP, short(gRB + 14), 0);
    // Recording is off at first, so the stop button shows as pressed; StartRecording and
    // StopRecording keep the two buttons opposite.
    stopButton->SetValue(true, false);
    indicator = new CThreadAnimatedIconPane(toolBar, this, 16, 16, 92, 7, sizFIXEDLEFT, sizFIXEDTOP,
        short(gRB + kIndicatorIcon), kIndicatorFrames, kIndicatorDelay);
    // The last frame is the idle picture, and StopIndicator returns to it.
    indicator->SetFrame(kIndicatorFrames - 1);
    for (short n = 0; n < kTables; ++n) {
        // The checks start at 124, 220 and 316. The last caption ends at 316 + 40 + 54 = 410, just
        // before the colour picker at 420, so a wider step would make them overlap.
        const short left = short(124 + 96 * n);
        viewChecks[n]
            = new CIconCheckBox(toolBar, this, 38, 20, left, 5, true, checkBoxProc, short(gRB + kViewCheckIcon + n));
        viewChecks[n]->SetValue(1);
        // A click sends the same command as the menu item, so both ways of hiding a table end in
        // DoHideTable.
        viewChecks[n]->SetClickCmd(gRB + kHideLinesCommand + n);
        auto* caption = new CStaticText(toolBar, this, 54, 14, short(left + 40), 8, sizFIXEDLEFT, sizFIXEDTOP, -1);
        Str255 text;
        GetIndString(text, gRB, kCaptions[n]);
        // A Pascal string keeps its length in the first byte and its text after that.
        caption->SetTextPtr(reinterpret_cast<const char*>(text + 1), text[0]);
        caption->SetFontNumber(kTableFont);
        caption->SetFontSize(kTableFontSize);
    }
    colourPicker = new CColourPickerPane(toolBar, this, 24, 20, 420, 5, sizFIXEDLEFT, sizFIXEDTOP);
    colourPicker->SetColour(&docOptions.overlayColour);
}

void CMeasureDirector::SetupWinTitle()
{
    if (!itsWindow)
        return;
    CBetterString title(document->GetName());
    title += " ";
    title += gMeasurements->WindowTitle();
    Str255 text;
    title.GetPStr(text);
    itsWindow->SetTitle(text);
}

void CMeasureDirector::StartRecording()
{
    // The animation starts only on the change to recording; a second click on the button does not
    // start it again.
    if (indicator && !recording)
        indicator->Start();
    recording = true;
    if (recordButton)
        recordButton->SetValue(true, false);
    if (stopButton)
        stopButton->SetValue(false, false);
    // The window comes to the front only until it has been registered. Later recordings leave the
    // window order alone.
    if (!registered && itsWindow)
        itsWindow->Select();
    RegisterWindow();
}

void CMeasureDirector::StopRecording()
{
    if (recording)
        StopIndicator();
    recording = false;
    if (recordButton)
        recordButton->SetValue(false, false);
    if (stopButton)
        stopButton->SetValue(true, false);
}

void CMeasureDirector::StopIndicator()
{
    if (!indicator)
        return;
    indicator->Stop();
    // Stopping may leave either frame showing, so the idle one is set and redrawn.
    indicator->SetFrame(kIndicatorFrames - 1);
    indicator->Refresh();
}

void CMeasureDirector::RegisterWindow()
{
    // Several paths ask for this, such as recording, loaded measures or a restored visible window;
    // the flag keeps the window from being registered twice.
    if (registered || !itsWindow)
        return;
    gMeasurements->RegisterWindow(itsWindow);
    registered = true;
}

short CMeasureDirector::CurrentLayerID() const
{
    CLayer* layer = document->GetLayerManager() ? document->GetLayerManager()->GetTopLayer() : nullptr;
    // With no layer the result is -1, which CMeasure::FindLayer takes as no layer.
    return layer ? short(layer->GetLayerID()) : -1;
}

SInt16 CMeasureDirector::UnitCode() const
{
    // Without a calibration in force the values are in pixels, whatever unit the calibration keeps for later.
    return calibration && calibration->IsCalibrated() ? calibration->GetUnits() : kPixelUnit;
}

template <class Measure, class Record> Measure* CMeasureDirector::Append(CMeasureList* list, Measure* measure)
{
    // The measure is held here while the list adds it, so a failing Add does not leak it.
    // Afterwards the list holds it, and the pointer returned is only for looking at.
    std::unique_ptr<Measure> owned(measure);
    list->Add(owned.get());
    return owned.release();
}

CLineMeasure* CMeasureDirector::AddLineMeasure(const LineMeasureRecord* record)
{
    // A line without length makes no row, and the test comes before a number is asked for. Callers
    // must expect null.
    if (record->length == 0)
        return nullptr;
    auto* line = new CLineMeasure(lineList->GetNextMeasure(), CurrentLayerID(), UnitCode(), record);
    return Append<CLineMeasure, LineMeasureRecord>(lineList.get(), line);
}

CPointMeasure* CMeasureDirector::AddPointMeasure(const PointMeasureRecord* record)
{
    // Points have no size to test, so each one becomes a row.
    auto* point = new CPointMeasure(pointList->GetNextMeasure(), CurrentLayerID(), UnitCode(), record, calibration);
    return Append<CPointMeasure, PointMeasureRecord>(pointList.get(), point);
}

CROIMeasure* CMeasureDirector::AddROIMeasure(const AreaMeasureRecord* record)
{
    if (record->area == 0)
        return nullptr;
    double sx, sy;
    PixelSizeOf(calibration, &sx, &sy);
    // Held by a smart pointer because the statistics below can fail before the list takes the
    // measure over.
    auto roi = std::make_unique<CROIMeasure>(areaList->GetNextMeasure(), CurrentLayerID(), UnitCode(), record, sx, sy);
    CLayer* layer = document->GetLayerManager() ? document->GetLayerManager()->GetTopLayer() : nullptr;
    // Statistics need pixels and an outline. Without a top layer or a region the row keeps only
    // the values from the record and its pixel size.
    if (layer && record->region) {
        CROIStats stats(record->region, layer, calibration);
        stats.CalcStats(false, false);
        stats.CalcPerimeter(gMeasurements->GetPanelPrefs().diagonalPerimeter);
        roi->TakeStatistics(stats);
        roi->CalcCOG();
    }
    return Append<CROIMeasure, AreaMeasureRecord>(areaList.get(), roi.release());
}

void CMeasureDirector::EmptyCaptureBuffer()
{
    // Buffer and kind are emptied together. If making the new measure then fails, the kind is 0
    // and Capture1Measure does nothing instead of casting a missing measure.
    captureBuffer.reset();
    captureKind = 0;
}

void CMeasureDirector::StoreLineMeasure(const LineMeasureRecord* record)
{
    EmptyCaptureBuffer();
    // The buffered measure only keeps a copy of the record, so number, layer and unit are
    // placeholders. The real ones are set by AddLineMeasure at the moment of capture.
    captureBuffer = std::make_unique<CLineMeasure>(kNoMeasureNumber, -1, -1, record);
    captureKind = kLineMeasured;
}

void CMeasureDirector::StoreROIMeasure(const AreaMeasureRecord* record)
{
    EmptyCaptureBuffer();
    // A pixel size of 1 will do here, since AddROIMeasure takes only the record and works out the
    // real size itself.
    captureBuffer = std::make_unique<CROIMeasure>(kNoMeasureNumber, -1, -1, record, 1.0, 1.0);
    captureKind = kAreaMeasured;
}

void CMeasureDirector::StorePointMeasure(const PointMeasureRecord* record)
{
    EmptyCaptureBuffer();
    captureBuffer = std::make_unique<CPointMeasure>(kNoMeasureNumber, -1, -1, record, nullptr);
    captureKind = kPointMeasured;
}

void CMeasureDirector::Capture1Measure()
{
    // The kind tells which class the buffer holds, which makes the static casts below valid. The
    // buffer is not emptied, so a second click adds the same measurement as another row.
    switch (captureKind) {
    case kLineMeasured:
        AddLineMeasure(&static_cast<CLineMeasure*>(captureBuffer.get())->GetLineRec());
        break;
    case kAreaMeasured:
        AddROIMeasure(&static_cast<CROIMeasure*>(captureBuffer.get())->GetAreaRec());
        break;
    case kPointMeasured:
        AddPointMeasure(&static_cast<CPointMeasure*>(captureBuffer.get())->GetPointRec());
        break;
    default:
        break;
    }
}

std::array<CMeasureList*, 3> CMeasureDirector::Lists() const
{
    // This order fixes the table numbers as well as the order of the sections in the saved block;
    // changing it would make stored blocks unreadable.
    return { lineList.get(), areaList.get(), pointList.get() };
}

CMeasureList* CMeasureDirector::GetListByTable(short table) const
{
    const auto lists = Lists();
    // A number outside 1 to 3 fails here, whereas GetTable answers null for it.
    if (table < 1 || table > kTables || !lists[table - 1])
        Failure(kErrMeasureTable, 0);
    return lists[table - 1];
}

CMeasureTable* CMeasureDirector::GetTable(short table) const
{
    return table >= 1 && table <= kTables ? tables[table - 1] : nullptr;
}

long CMeasureDirector::CountMeasures(short table) const
{
    return GetListByTable(table)->GetNumItems();
}

void CMeasureDirector::ExtractMeasure(short table, const CBetterString& name, long row, CVariable* result)
{
    CMeasureList* list = GetListByTable(table);
    if (row < 1 || row > list->GetNumItems())
        Failure(kErrMeasureRow, 0);
    // Rows count from 1 for callers and from 0 in this call. The row's values must be loaded
    // before a column can be asked for by name.
    list->CalculateRow(row - 1);
    list->GetColVarByName(name, result);
}

long CMeasureDirector::FindMeasure(short table, const CBetterString& name, CVariable* value, long start)
{
    // Callers count from 1 and the list from 0: a start of 1 searches from row 0, and a hit in row
    // 4 comes back as 5. No hit stays -1.
    const long row = GetListByTable(table)->FindMeasure(name, value, start - 1);
    return row < 0 ? -1 : row + 1;
}

void CMeasureDirector::ExtractColumnNames(short table, CStringTable* names)
{
    GetListByTable(table)->GetColNames(names);
}

void CMeasureDirector::ClearMeasures(short table)
{
    // Called only for its check of the table number, which must pass before the number is used as
    // an index below.
    GetListByTable(table);
    // With a window the table must exist too; before there is one, the list is cleared on its own.
    if (itsWindow && !tables[table - 1])
        Failure(kErrMeasureTable, 0);
    ClearList(table);
}

void CMeasureDirector::ClearAllMeasures()
{
    for (short table = 1; table <= kTables; ++table)
        ClearList(table);
}

void CMeasureDirector::ClearList(short table)
{
    CMeasureTable* shown = tables[table - 1];
    // The table lets go of its list while the rows are deleted, so it cannot draw or select a
    // measure that is gone. During destruction the pointer is null and only the list is cleared.
    if (shown)
        shown->DetachList();
    GetListByTable(table)->ClearMeasures();
    if (shown)
        shown->AttachList();
}

// ---- Persistence ----------------------------------------------------------------------------------------

void CMeasureDirector::WriteMeasuresToLiff(LiffBlockRecord* record)
{
    Handle data = HandleWrittenBy([this](CStream& stream) {
        // Each list is written as a 32-bit count followed by its measures, empty lists as a count
        // of 0. ReadMeasuresFromLiff reads the three sections back in this order.
        for (CMeasureList* list : Lists()) {
            stream.PutLong(SInt32(list->GetNumItems()));
            for (long n = 1; n <= list->GetNumItems(); ++n)
                PutObject(stream, list->NthItem(n));
        }
    });
    record->block.tag = kMeasureBlockTag;
    record->block.subID = 0;
    record->block.data = data;
}

void CMeasureDirector::ReadSection(CStream& stream, CMeasureList* list, const std::type_info& kind)
{
    const UInt32 count = UInt32(stream.GetLong());
    UInt32 largest = 0;
    for (UInt32 n = 0; n < count; ++n) {
        CMeasure* measure = nullptr;
        GetObject(stream, measure);
        // The class must match exactly. ProviderChanged, the tables and the overlays rely on each
        // list holding one kind, so a stray measure is deleted and the reading stops.
        if (!measure || typeid(*measure) != kind) {
            delete measure;
            Failure(memFullErr, 0);
        }
        // The measure stays owned here until the list has taken it, as in Append.
        std::unique_ptr<CMeasure> owned(measure);
        list->Add(measure);
        owned.release();
        // The mark for no number is the largest 32-bit value; counted in, it would win and make
        // the next number wrap round to 0.
        if (measure->GetNumber() != kNoMeasureNumber)
            largest = std::max(largest, measure->GetNumber());
    }
    // Numbers 3 and 7 make the next one 8; an empty section starts again at 1.
    list->SetNextMeasure(largest + 1);
}

void CMeasureDirector::ReadMeasuresFromLiff(const LiffBlockRecord* record)
{
    // A block with another tag or sub id, or one without data, leaves the present measures as they
    // are.
    if (record->block.tag != kMeasureBlockTag || record->block.subID != 0 || !record->block.data)
        return;
    ClearAllMeasures();
    // While this is set, added rows do not mark the document changed and table reports do not
    // recalculate the window limits. The guard resets it if an exception leaves this method.
    loading = true;
    ScopeGuard loaded([this] { loading = false; });
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record->block.data));
        FailIfNull(stream.get());
        // Restricts the classes the stream may create to the three kinds of measure.
        stream->SetAllowedClasses({ &typeid(CLineMeasure), &typeid(CROIMeasure), &typeid(CPointMeasure) });
        // The sections must be read in the order in which WriteMeasuresToLiff stored them. Rows
        // read before a failure stay in their lists.
        ReadSection(*stream, lineList.get(), typeid(CLineMeasure));
        ReadSection(*stream, areaList.get(), typeid(CROIMeasure));
        ReadSection(*stream, pointList.get(), typeid(CPointMeasure));
        stream->Close();
    } catch (const CException&) {
        // Numbers go on after the largest read anywhere, so that no number is handed out twice. The next save
        // stores what the tables hold, as the alert says.
        for (CMeasureList* list : Lists()) {
            UInt32 largest = 0;
            for (long n = 1; n <= list->GetNumItems(); ++n)
                largest = std::max(largest, list->NthItem(n)->GetNumber());
            list->SetNextMeasure(largest + 1);
        }
        gMeasurements->AlertDamagedBlock();
    }
    // Reading is not a change to save, yet the clearing above ran before loading was set and may
    // have marked the document.
    document->SetChanged(false);
    for (CMeasureTable* table : tables)
        if (table)
            table->RowsChanged();
    // Only a document that brought measures with it gets its window registered here.
    if (CountMeasures(1) + CountMeasures(2) + CountMeasures(3) > 0)
        RegisterWindow();
    loading = false;
    // The limits were held back during loading and are worked out once for the final rows.
    CalcSplitterMaxMin();
}

void CMeasureDirector::WriteResourcesToLiff(const LiffResourceRecord* record)
{
    if (record->resFile == -1)
        return;
    const ResFileRefNum saved = CurResFile();
    // Get1Resource and AddResource work on the current resource file, so it is switched for this
    // method and put back on each way out.
    ScopeGuard restore([saved] { UseResFile(saved); });
    UseResFile(record->resFile);
    try {
        // Each Save method returns a new handle, and UpdateResource takes charge of it.
        UpdateResource(kSplitType, gRB, SaveSplitPositions());
        UpdateResource(kColumnsType, gRB, SaveColInfo());
        UpdateResource(kOptionsType, gRB, SaveDocOptions());
        if (itsWindow)
            CGenericWindowSaver().SaveWindow(itsWindow, gRB);
    } catch (const CException&) {
        // The document's file is written all the same.
    }
}

void CMeasureDirector::ReadResourcesFromLiff(const LiffResourceRecord* record)
{
    if (record->resFile == -1)
        return;
    const ResFileRefNum saved = CurResFile();
    ScopeGuard restore([saved] { UseResFile(saved); });
    UseResFile(record->resFile);
    try {
        // Each record is optional, and a missing one leaves its part of the window as it is.
        if (Handle split = Get1Resource(kSplitType, gRB)) {
            RestoreSplitPositions(split);
            // These handles belong to the resource map and are released; the copies in
            // RestoreDefaultWindowState are disposed of instead.
            ReleaseResource(split);
        }
        if (Handle columns = Get1Resource(kColumnsType, gRB)) {
            RestoreColInfo(columns);
            ReleaseResource(columns);
        }
        if (Handle options = Get1Resource(kOptionsType, gRB)) {
            RestoreDocOptions(options);
            ReleaseResource(options);
        }
        if (itsWindow) {
            CGenericWindowSaver().RestoreWindow(itsWindow, gRB);
            // The saved window may have been open, in which case it counts as in use and is
            // registered.
            if (itsWindow->IsVisible())
                RegisterWindow();
        }
    } catch (const CException&) {
        // A window state that cannot be read leaves the one there is.
    }
}

Handle CMeasureDirector::SaveSplitPositions()
{
    std::vector<UInt8> record(kSplitSize, 0);
    if (splitter) {
        for (short n = 0; n < 2; ++n) {
            const short position = splitter->GetSplitPosition(short(n + 1));
            // Bytes 0 to 3 hold the two divider positions, high byte first: 300 is stored as 1 and
            // 44. Bytes 4 to 6 tell which tables are shown, and the rest stay 0.
            record[size_t(2 * n)] = UInt8(UInt16(position) >> 8);
            record[size_t(2 * n + 1)] = UInt8(position);
        }
    }
    for (short table = 1; table <= kTables; ++table)
        record[size_t(3 + table)] = IsTableShown(table) ? 1 : 0;
    return HandleOfRecord(record);
}

void CMeasureDirector::RestoreSplitPositions(Handle handle)
{
    const long size = GetHandleSize(handle);
    // The last byte read is byte 6, so 7 bytes are enough and a shorter record is ignored.
    if (size < 7)
        return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*handle);
    // DoHideTable switches between shown and hidden, so it is called only where the stored state
    // differs from the present one.
    for (short table = 1; table <= kTables; ++table)
        if ((bytes[3 + table] != 0) != IsTableShown(table))
            DoHideTable(table);
    if (!splitter)
        return;
    for (short n = 0; n < 2; ++n) {
        // Bytes 1 and 44 give 256 + 44 = 300. A stored 0, as written when there was no splitter,
        // fails the test below and moves nothing.
        const short position = short(UInt16(bytes[2 * n] << 8 | bytes[2 * n + 1]));
        // A position that does not fit the window keeps the one there is.
        if (position > 0 && position < 5000)
            splitter->SetSplitPosition(position, false, short(n + 1));
    }
}

Handle CMeasureDirector::SaveColInfo()
{
    Handle data = NewHandle(0);
    FailIfNull(data);
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(data));
    // The tables write one after another without a mark between them, so RestoreColInfo must go
    // through them in the same order.
    for (CMeasureTable* table : tables)
        if (table)
            table->SaveVitalColInfo(*stream);
    stream->Close();
    return data;
}

void CMeasureDirector::RestoreColInfo(Handle record)
{
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record));
    FailIfNull(stream.get());
    for (CMeasureTable* table : tables)
        if (table)
            table->RestoreVitalColInfo(*stream);
}

Handle CMeasureDirector::SaveDocOptions()
{
    return HandleOfRecord(docOptions.Stored());
}

void CMeasureDirector::RestoreDocOptions(Handle record)
{
    TMeasureDocOptions options
        = TMeasureDocOptions::Read(reinterpret_cast<const UInt8*>(*record), GetHandleSize(record));
    ApplyDocOptions(options);
}

// The options are compared in their stored form, so only a difference that would reach the file
// marks the document. Restoring goes through ApplyDocOptions directly and leaves the mark alone.
void CMeasureDirector::SetDocOptions(const TMeasureDocOptions* options)
{
    // The options are kept with the document: other ones are a change to save.
    if (options->Stored() != docOptions.Stored())
        SetChanged(true);
    ApplyDocOptions(*options);
}

void CMeasureDirector::ApplyDocOptions(const TMeasureDocOptions& options)
{
    docOptions = options;
    // Dependents learn of new options only from this report, so options should not be put in place
    // without it.
    BroadcastChange(kDocOptionsChanged, &docOptions);
}

void CMeasureDirector::SaveDefaultWindowState()
{
    // The three records are built before the first is written, so a failure while building leaves
    // the stored defaults untouched.
    const struct {
        ResType type;
        Handle data;
    } records[]
        = { { kSplitType, SaveSplitPositions() }, { kColumnsType, SaveColInfo() }, { kOptionsType, SaveDocOptions() } };
    for (const auto& record : records) {
        const SInt32 error = UpdateOrAddPrefResource(record.type, gRB, record.data, kUserPrefLevel);
        if (error != noErr) {
            DisposeHandle(record.data);
            Failure(short(error), 0);
        }
    }
    if (itsWindow)
        CPrefsWindowSaver().SaveWindow(itsWindow, gRB);
}

void CMeasureDirector::RestoreDefaultWindowState()
{
    if (Handle split = GetPrefResource(kSplitType, gRB, kUserPrefLevel)) {
        RestoreSplitPositions(split);
        DisposeHandle(split);
    }
    if (Handle columns = GetPrefResource(kColumnsType, gRB, kUserPrefLevel)) {
        // Caught here so that the handle is still disposed of and the options and window are
        // restored even after a bad column record.
        try {
            RestoreColInfo(columns);
        } catch (const CException&) {
            // Damaged defaults: the built-in columns stay.
        }
        DisposeHandle(columns);
    }
    if (Handle options = GetPrefResource(kOptionsType, gRB, kUserPrefLevel)) {
        RestoreDocOptions(options);
        DisposeHandle(options);
    }
    if (itsWindow)
        CPrefsWindowSaver().RestoreWindow(itsWindow, gRB);
}

void CMeasureDirector::ExportMeasures(short table, const MFileSpec& file)
{
    // A table number out of range, or a table not made yet, exports nothing and raises no failure.
    if (CMeasureTable* shown = GetTable(table))
        shown->SaveMeasuresAsText(file);
}

void CMeasureDirector::ExportMeasures(short table)
{
    if (CMeasureTable* shown = GetTable(table))
        shown->SaveMeasuresAsText();
}

CLayerManager* CMeasureDirector::GetLayerManager() const
{
    return document->GetLayerManager();
}

// ---- Changes and commands -------------------------------------------------------------------------------

bool CMeasureDirector::IsOwnList(const CCollaborator* provider) const
{
    const auto lists = Lists();
    return std::find(lists.begin(), lists.end(), provider) != lists.end();
}

void CMeasureDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (IsOwnList(provider)) {
        // Only changes to the rows count, and not while a block is being read. Other reports from
        // the lists end here too.
        if (!loading
            && (reason == kArrayItemInserted || reason == kArrayItemDeleted || reason == kArrayItemMoved
                || reason == kArrayItemReplaced))
            SetChanged(true);
        return;
    }
    if (provider == calibration && calibration) {
        switch (reason) {
        case kLineMeasured:
            // The measurement is kept whether or not recording is on, which lets the capture
            // button add it afterwards.
            StoreLineMeasure(static_cast<const LineMeasureRecord*>(info));
            if (recording)
                AddLineMeasure(static_cast<const LineMeasureRecord*>(info));
            return;
        case kAreaMeasured:
            StoreROIMeasure(static_cast<const AreaMeasureRecord*>(info));
            if (recording)
                AddROIMeasure(static_cast<const AreaMeasureRecord*>(info));
            return;
        case kPointMeasured:
            StorePointMeasure(static_cast<const PointMeasureRecord*>(info));
            if (recording)
                AddPointMeasure(static_cast<const PointMeasureRecord*>(info));
            return;
        default:
            break;
        }
    }
    if (reason == kClickIconClicked) {
        if (provider == recordButton)
            StartRecording();
        else if (provider == stopButton)
            StopRecording();
        else if (provider == captureButton)
            Capture1Measure();
        return;
    }
    if (reason == kTableChanged) {
        // ReadMeasuresFromLiff does this itself once the loading is over.
        if (!loading)
            CalcSplitterMaxMin();
        return;
    }
    if (reason == kOverlayColourChosen && provider == colourPicker) {
        colourPicker->GetColour(&docOptions.overlayColour);
        SetDocOptions(&docOptions);
        return;
    }
    if (reason == kDocumentNamed && provider == document) {
        SetupWinTitle();
        return;
    }
    if (reason == kBecameGopher) {
        // The table that takes the keyboard becomes the current one. The others are told they are
        // not, and their overlays are hidden, so the image does not show several tables' measures
        // at once. A provider that is no table goes on to the base class.
        for (CMeasureTable* table : tables)
            if (table && provider == table) {
                currentTable = table;
                // It gets the keyboard back when the window comes to the front again.
                itsGopher = table;
                for (CMeasureTable* other : tables) {
                    if (!other)
                        continue;
                    other->MakeCurrent(other == table);
                    if (other != table && other->GetOverlay())
                        other->GetOverlay()->Hide();
                }
                BroadcastChange(kTableBecameCurrent, table);
                return;
            }
    }
    CDirector::ProviderChanged(provider, reason, info);
}

void CMeasureDirector::Activate()
{
    // Before any table has been current, the first one shown takes the keyboard, tried in the
    // order areas, lines, points. The choice must be made before the base class activates.
    if (!currentTable && itsGopher == this) {
        for (short table : { 2, 1, 3 })
            if (tables[table - 1] && IsTableShown(table)) {
                itsGopher = tables[table - 1];
                break;
            }
    }
    CDirector::Activate();
}

Boolean CMeasureDirector::IsTableShown(short table) const
{
    if (splitter)
        return splitter->IsSplitPaneVisible(table);
    // Before there is a splitter, the flags that DoHideTable sets hold the state.
    return !hidden[table - 1];
}

void CMeasureDirector::DoHideTable(short table)
{
    // Switches the table between shown and hidden. Without a splitter only the flag changes.
    if (!splitter) {
        hidden[table - 1] = !hidden[table - 1];
        return;
    }
    CIconCheckBox* check = viewChecks[table - 1];
    if (!splitter->IsSplitPaneVisible(table)) {
        splitter->ShowSplitPane(table);
        // The command may come from the menu or a restored state rather than from the check
        // itself, so the check is set to match.
        if (check)
            check->SetValue(1);
        if (tables[table - 1])
            tables[table - 1]->BecomeGopher(true);
    } else {
        splitter->HideSplitPane(table);
        if (check)
            check->SetValue(0);
        // A hidden table must not keep the keyboard, so the first other table shown takes over and
        // becomes current through ProviderChanged.
        if (tables[table - 1] && (currentTable == tables[table - 1] || gGopher == tables[table - 1])) {
            for (short other = 1; other <= kTables; ++other)
                if (other != table && splitter->IsSplitPaneVisible(other) && tables[other - 1]) {
                    tables[other - 1]->BecomeGopher(true);
                    break;
                }
        }
    }
    // Showing or hiding a pane changes how wide the window may be and which check must be locked.
    CalcSplitterMaxMin();
    EnableViewChecks();
}

void CMeasureDirector::EnableViewChecks()
{
    short on = 0;
    for (CIconCheckBox* check : viewChecks)
        on += check && check->GetValue() ? 1 : 0;
    // The last table shown cannot be hidden.
    for (CIconCheckBox* check : viewChecks) {
        if (!check)
            continue;
        // With a single check left on, that one is disabled; once a second table is shown, each
        // check works again.
        if (on == 1 && check->GetValue())
            check->Deactivate();
        else
            check->Activate();
    }
}

short CMeasureDirector::VisibleMaximumWidth()
{
    // Needs a splitter, which both callers test for first.
    short sum = 0;
    for (short n = 1; n <= kTables; ++n)
        if (splitter->IsSplitPaneVisible(n))
            sum = short(sum + splitter->GetAdjMaxSplit(n));
    return sum;
}

void CMeasureDirector::CalcSplitterMaxMin()
{
    if (!splitter || !tables[0] || !tables[1] || !tables[2])
        return;
    // A table may be no wider than its columns need. The cap keeps the value within a short.
    for (short n = 1; n <= kTables; ++n)
        splitter->SetMaximumSplits(n, short(std::min<long>(tables[n - 1]->GetZoomWidth(), kLargestHeight)));
    const short visible = splitter->CountVisPanes();
    const short sum = VisibleMaximumWidth();
    if (visible > 0 && sum < kSmallestWidth) {
        // When the shown tables together are narrower than the smallest window, the shortfall is
        // shared out. Two tables with a sum of 300 get (455 - 300) / 2 = 77 more each.
        const short extra = short((kSmallestWidth - sum) / visible);
        for (short n = 1; n <= kTables; ++n)
            if (splitter->IsSplitPaneVisible(n))
                splitter->SetMaximumSplits(n, short(splitter->GetMaximumSplits(n) + extra));
    }
    CalcWindowMinMax();
}

void CMeasureDirector::CalcWindowMinMax()
{
    if (!itsWindow || !splitter)
        return;
    const short widest = std::max(VisibleMaximumWidth(), kSmallestWidth);
    // The rectangle holds sizes and not a place: top and left are the smallest height and width,
    // bottom and right the largest.
    Rect limits { kSmallestHeight, kSmallestWidth, kLargestHeight, widest };
    itsWindow->SetSizeRect(&limits);
    LongRect interior;
    itsWindow->GetInterior(&interior);
    // A window wider than the new limit, for instance after a table was hidden, is narrowed at
    // once.
    if (interior.right - interior.left > widest)
        itsWindow->ChangeSize(widest, short(interior.bottom - interior.top));
    long tallest = 0;
    for (short n = 1; n <= kTables; ++n)
        if (splitter->IsSplitPaneVisible(n) && tables[n - 1])
            tallest = std::max(tallest, long(tables[n - 1]->GetRowCount()) * tables[n - 1]->GetDefRowHeight());
    // The tallest table shown sets the zoomed height: 20 rows of 12 give 240 + 46 + 18 + 36 = 340.
    // An empty table counts as 64, and the cap keeps the sum within a short.
    const long height = std::min<long>(
        std::max<long>(tallest, kSmallestZoomedTable) + kTablesTop + kHeadingStripHeight + kZoomExtra, kLargestHeight);
    // Only the right and bottom edges change, so the zoomed window keeps its top left corner.
    Rect standard;
    GetWindowStandardState(itsWindow->GetMacWindow(), &standard);
    standard.right = short(standard.left + widest);
    standard.bottom = short(standard.top + height);
    itsWindow->SetStdState(&standard);
}

void CMeasureDirector::DoCommand(long command)
{
    // The current table has the first say, so a command it handles never gets to the cases below.
    if (currentTable && currentTable->DoMiniMenuCommand(command))
        return;
    // From the window's own menu: the current table saves itself as text, as on Save As while it has the keyboard.
    if (command == kSaveTextCommand && currentTable) {
        currentTable->DoCommand(command);
        return;
    }
    // The module's own commands are numbered from its resource base; the save and close commands
    // are compared unshifted.
    const long n = command - gRB;
    switch (n) {
    case kHideLinesCommand:
    case kHideAreasCommand:
    case kHidePointsCommand:
        // The table number comes from the distance to the first hide command, so the three
        // commands must follow each other in table order.
        DoHideTable(short(n - kHideLinesCommand + 1));
        return;
    case kSaveDefaultsCommand:
        SaveDefaultWindowState();
        return;
    case kShowOverlaysCommand:
    case kSelectLayerCommand:
    case kCurrentLayerOnlyCommand:
        // The distance to the first of these commands picks the flag: 0 gives 1, 1 gives 2 and 2
        // gives 4. Commands and flag bits must keep the same order.
        ToggleOverlayFlag(UInt16(1 << (n - kShowOverlaysCommand)));
        return;
    case kAreaStyleCommand:
        RunStyleDialog<CROIFeedbackDlg>(kAreaStyleDialog);
        return;
    case kLineStyleCommand:
        RunStyleDialog<CLineFeedbackDlg>(kLineStyleDialog);
        return;
    case kPointStyleCommand:
        RunStyleDialog<CPointFeedbackDlg>(kPointStyleDialog);
        return;
    case kAnnotationCommand:
        // The annotation is made from the overlay, so the current table's overlay must be showing.
        if (currentTable && currentTable->GetOverlay() && currentTable->GetOverlay()->IsShown()) {
            Str255 name;
            GetIndString(name, gRB, kAnnotationName);
            currentTable->GetOverlay()->MakeAnnotationLayer(name);
        }
        return;
    case kMakeSelectionCommand:
        // Only areas can become a selection, so this needs the area table to be current.
        if (currentTable && currentTable == tables[1])
            DoMakeROINow();
        return;
    default:
        break;
    }
    if (command == kCloseCommand && itsWindow) {
        CloseWind(itsWindow);
        return;
    }
    // What neither the table nor this director handles goes on to the module.
    gMeasurements->DoCommand(command);
}

void CMeasureDirector::UpdateMenus()
{
    CDirector::UpdateMenus();
    gMeasurements->EnableCommand(kCloseCommand);
    if (!gBartender)
        return;
    // The window's own menu: the last table shown cannot be hidden.
    short shown = 0;
    for (short table = 1; table <= kTables; ++table)
        shown = short(shown + (IsTableShown(table) ? 1 : 0));
    for (short table = 1; table <= kTables; ++table) {
        const long command = gRB + kHideLinesCommand + table - 1;
        Str255 text;
        // The list holds a hide and a show text for each table. Table 2 takes item 8 + 2 = 10
        // while it is shown and item 11 while it is hidden.
        GetIndString(
            text, short(gRB + kMenuTexts), short(kShowHideTexts + 2 * (table - 1) + (IsTableShown(table) ? 0 : 1)));
        gBartender->SetCmdText(command, text);
        if (shown > 1 || !IsTableShown(table))
            gBartender->EnableCmd(command);
    }
    gBartender->EnableCmd(gRB + kSaveDefaultsCommand);
    UpdateOverlayMenus();
    if (currentTable) {
        // Saving as text needs at least one row.
        if (currentTable->GetRowCount() > 0)
            gBartender->EnableCmd(kSaveTextCommand);
        gBartender->EnableCmd(gRB + kSortReversedCommand);
        gBartender->CheckMarkCmd(gRB + kSortReversedCommand, currentTable->IsSortReversed());
    }
}

void CMeasureDirector::UpdateOverlayMenus()
{
    Str255 text;
    // The text names what the command will do, so it offers to hide the overlays while they are
    // on.
    GetIndString(text, short(gRB + kMenuTexts),
        (docOptions.overlayFlags & TMeasureDocOptions::kShowOverlays) ? kHideOverlaysText : kShowOverlaysText);
    gBartender->SetCmdText(gRB + kShowOverlaysCommand, text);
    for (long n : { kShowOverlaysCommand, kSelectLayerCommand, kCurrentLayerOnlyCommand, kAreaStyleCommand,
             kLineStyleCommand, kPointStyleCommand })
        gBartender->EnableCmd(gRB + n);
    gBartender->CheckMarkCmd(
        gRB + kSelectLayerCommand, (docOptions.overlayFlags & TMeasureDocOptions::kSelectLayer) != 0);
    gBartender->CheckMarkCmd(
        gRB + kCurrentLayerOnlyCommand, (docOptions.overlayFlags & TMeasureDocOptions::kCurrentLayerOnly) != 0);
    // The two commands below work on selected rows, so without a selection they are not enabled
    // here. The caller has already made sure that there is a gBartender.
    if (!currentTable || !currentTable->GetSelection() || EmptyRgn(currentTable->GetSelection()))
        return;
    if (currentTable->GetOverlay() && currentTable->GetOverlay()->IsShown())
        gBartender->EnableCmd(gRB + kAnnotationCommand);
    if (currentTable == tables[1])
        gBartender->EnableCmd(gRB + kMakeSelectionCommand);
}

template <class Dialog> void CMeasureDirector::RunStyleDialog(short dialog)
{
    // Declared before the dialog so that it outlasts it: it is in force while the dialog is built,
    // run and destroyed.
    CPlugLoader own(gMeasurements);
    Dialog director(short(gRB + dialog), this);
    director.DoModalDialog(kOKCommand);
}

void CMeasureDirector::ToggleOverlayFlag(UInt16 flag)
{
    // The change is made in a copy, because SetDocOptions compares the new options with those in
    // force to see whether there is something to save.
    TMeasureDocOptions options = docOptions;
    options.overlayFlags = UInt16(options.overlayFlags ^ flag);
    SetDocOptions(&options);
}

void CMeasureDirector::DoMakeROINow()
{
    // The cast gives null for a missing overlay, and then nothing happens.
    if (auto* overlay = tables[1] ? dynamic_cast<CROIMeasureOverlay*>(tables[1]->GetOverlay()) : nullptr)
        overlay->MakeSelectionNow();
}

void CMeasureDirector::CloseWind(CWindow* window)
{
    // The window is only hidden. Its tables and measures live on until the director is destroyed,
    // so opening it again shows the same rows.
    if (window)
        window->Hide();
    Deactivate();
}

Boolean CMeasureDirector::Quit()
{
    // The document decides whether quitting may go on, as the measures are saved with it.
    return document->Quit();
}
