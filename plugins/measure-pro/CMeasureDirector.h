#pragma once

// The measurements of one image document: its line, area and point lists, the measurement window that shows
// them side by side, the recording of the measuring tools' records, the table queries, and the state it keeps
// with the document (the measures as a LIFF block, the window state in the document's resources). It lives as
// long as its document; closing its window only hides it.

#include "CMeasureList.h"
#include "MeasureRecordsIO.h"

#include "image/MeasureRecords.h"
#include "views/CDirector.h"

#include <array>
#include <memory>

class CBenchMainDocument;
class CCalibration;
class CClickIconPane;
class CColourPane;
class CColourPickerPane;
class CIconCheckBox;
class CMiniMBarPane;
class CThreadAnimatedIconPane;
class CLayerManager;
class CLineMeasure;
class CLineMeasureList;
class CMeasureTable;
class CPointMeasure;
class CPointMeasureList;
class CROIMeasure;
class CROIMeasureList;
class CSplitter;
class CStringTable;
class CVariable;
class MFileSpec;
struct LiffBlockRecord;
struct LiffResourceRecord;

enum : short { kMeasureBlockTag = 71 };
enum : long { kDocOptionsChanged = 'MDop', kTableBecameCurrent = 'TBLa', kTableChanged = 'TBLb' };

class CMeasureDirector : public CDirector {
public:
    explicit CMeasureDirector(CBenchMainDocument* document);
    ~CMeasureDirector() override;

    virtual void SetupDirector();
    virtual void MakeWindow();
    virtual void SetupWinTitle();
    virtual void StartRecording();
    virtual void StopRecording();
    virtual Boolean IsRecording() const { return recording; }

    // A measure made from a tool's record and appended to its table; null when nothing was added (a line of no
    // length, a region of no area). A full table fails 9803 and keeps nothing.
    virtual CLineMeasure* AddLineMeasure(const LineMeasureRecord* record);
    virtual CROIMeasure* AddROIMeasure(const AreaMeasureRecord* record);
    virtual CPointMeasure* AddPointMeasure(const PointMeasureRecord* record);
    // The last record of each kind, kept for the capture button whether recording or not.
    virtual void StoreLineMeasure(const LineMeasureRecord* record);
    virtual void StoreROIMeasure(const AreaMeasureRecord* record);
    virtual void StorePointMeasure(const PointMeasureRecord* record);
    virtual void EmptyCaptureBuffer();
    // Adds the last measurement taken once more.
    virtual void Capture1Measure();

    // Table 1 lines, 2 areas, 3 points; any other 9802.
    virtual CMeasureList* GetListByTable(short table) const;
    virtual long CountMeasures(short table) const;
    // Row 1-based (9801 outside the table); the named column's value (9800 for no such column).
    virtual void ExtractMeasure(short table, const CBetterString& name, long row, CVariable* result);
    // The 1-based row from start on whose column equals the value, or -1.
    virtual long FindMeasure(short table, const CBetterString& name, CVariable* value, long start);
    virtual void ExtractColumnNames(short table, CStringTable* names);
    virtual void ClearMeasures(short table);
    virtual void ClearAllMeasures();

    // The measures as LIFF block 71, and back; a damaged block keeps what was read before the damage.
    virtual void WriteMeasuresToLiff(LiffBlockRecord* record);
    virtual void ReadMeasuresFromLiff(const LiffBlockRecord* record);
    virtual void WriteResourcesToLiff(const LiffResourceRecord* record);
    virtual void ReadResourcesFromLiff(const LiffResourceRecord* record);
    virtual Handle SaveSplitPositions();
    virtual void RestoreSplitPositions(Handle record);
    virtual Handle SaveColInfo();
    virtual void RestoreColInfo(Handle record);
    virtual Handle SaveDocOptions();
    virtual void RestoreDocOptions(Handle record);
    virtual void SaveDefaultWindowState();
    virtual void RestoreDefaultWindowState();
    // Table 1 to 3 as text, into the file given; any other table does nothing.
    virtual void ExportMeasures(short table, const MFileSpec& file);
    // The same into a file the user picks.
    virtual void ExportMeasures(short table);

    virtual void GetDocOptions(TMeasureDocOptions* options) const { *options = docOptions; }
    virtual void SetDocOptions(const TMeasureDocOptions* options);
    virtual CLayerManager* GetLayerManager() const;
    virtual void RegisterWindow();
    virtual void CalcSplitterMaxMin();
    virtual void CalcWindowMinMax();
    virtual void EnableViewChecks();
    virtual void DoHideTable(short table);
    // The selected areas together become the image's selection (undoably), without being recorded.
    virtual void DoMakeROINow();

    CBenchMainDocument* GetDocument() const { return document; }
    CMeasureTable* GetTable(short table) const;
    CMeasureTable* GetCurrentTable() const { return currentTable; }
    OSType GetCaptureKind() const { return captureKind; }
    Boolean IsRegistered() const { return registered; }
    Boolean IsLoading() const { return loading; }
    Boolean IsTableShown(short table) const;

    // The window's keyboard goes to its tables from the first activation on: the area table, or the first table
    // shown, until the user picks another one. So the commands on the current table (its columns, its export)
    // act as soon as the window is in front.
    void Activate() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void CloseWind(CWindow* window) override;
    Boolean Quit() override;

protected:
    template <class Measure, class Record> Measure* Append(CMeasureList* list, Measure* measure);
    short CurrentLayerID() const;
    SInt16 UnitCode() const;
    void ReadSection(CStream& stream, CMeasureList* list, const std::type_info& kind);
    // Deletes every measure of one table (1 to 3), its pane detached meanwhile, and restarts its numbering.
    void ClearList(short table);
    void MakeToolBar(short width);
    // The visible tables' widths, each with its splitter bar and scroll bar, the narrow ones widened to fill
    // the smallest window.
    short VisibleMaximumWidth();
    void StopIndicator();
    void MakeOverlays();
    void ToggleOverlayFlag(UInt16 flag);
    // The options taken as they are, as when they are read with the document or from the defaults.
    void ApplyDocOptions(const TMeasureDocOptions& options);
    std::array<CMeasureList*, 3> Lists() const;
    bool IsOwnList(const CCollaborator* provider) const;
    // The style dialog of that id (from the resource base), run modally.
    template <class Dialog> void RunStyleDialog(short dialog);
    void UpdateOverlayMenus();

    CBenchMainDocument* document;
    std::unique_ptr<CLineMeasureList> lineList;
    std::unique_ptr<CROIMeasureList> areaList;
    std::unique_ptr<CPointMeasureList> pointList;
    CMeasureTable* tables[3] = {};
    CSplitter* splitter = nullptr;
    CClickIconPane* recordButton = nullptr;
    CClickIconPane* stopButton = nullptr;
    CClickIconPane* captureButton = nullptr;
    CMiniMBarPane* menuBar = nullptr;
    CColourPane* toolBar = nullptr;
    CThreadAnimatedIconPane* indicator = nullptr;
    CIconCheckBox* viewChecks[3] = {};
    CColourPickerPane* colourPicker = nullptr;
    CCalibration* calibration = nullptr;
    OSType captureKind = 0;
    std::unique_ptr<CMeasure> captureBuffer;
    Boolean recording = false;
    Boolean registered = false;
    Boolean loading = false;
    Boolean hidden[3] = {};
    TMeasureDocOptions docOptions;
    CMeasureTable* currentTable = nullptr;
};
