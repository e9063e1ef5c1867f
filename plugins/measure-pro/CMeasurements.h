#pragma once

// The measurement plug-in's module: it gives every image document a measurement director as soon as the document
// exists, holds the column definitions that all documents share (built-in ones from its resources, custom ones from
// the preferences), its panel and private preferences, its menu commands, and answers the LIFF block messages and
// the table queries of other modules.

#include "CColDefList.h"
#include "MeasureRecordsIO.h"

#include "automation/CAutoModule.h"
#include "foundation/CClassRegistry.h"

#include <memory>

class CBenchMainDocument;
class CMeasureDirector;
class CStringTable;
class CVariable;

enum : short {
    kMeasureMsgExtract = 9800,
    kMeasureMsgFind = 9801,
    kMeasureMsgColumnNames = 9802,
    kMeasureMsgCount = 9803
};
// Commands, counted from the resource base.
enum : short {
    kShowWindowCommand = 1,
    kRecordCommand = 2,
    kHideLinesCommand = 20,
    kHideAreasCommand = 21,
    kHidePointsCommand = 22,
    kSaveDefaultsCommand = 23,
    kSortReversedCommand = 24,
    kROIToBinaryCommand = 75,
    kShowOverlaysCommand = 80,
    kSelectLayerCommand = 81,
    kCurrentLayerOnlyCommand = 82,
    kAreaStyleCommand = 83,
    kAnnotationCommand = 84,
    kMakeSelectionCommand = 85,
    kLineStyleCommand = 86,
    kPointStyleCommand = 87
};
enum : long { kCloseCommand = 4, kPrefsChanged = 'MPup' };
// The alert text of a damaged measurement block, counted from the resource base.
enum : short { kDamagedBlockText = 10 };

struct TExtractMeasureStruct {
    CBenchMainDocument* document;
    SInt16 table;
    CBetterString name;
    SInt32 row;
    CVariable* result;
};
struct TFindMeasureStruct {
    CBenchMainDocument* document;
    SInt16 table;
    CBetterString name;
    CVariable* value;
    SInt32 start;
    SInt32* result;
};
struct TColumnNamesStruct {
    CBenchMainDocument* document;
    SInt16 table;
    CStringTable* names;
};
struct TCountMeasuresStruct {
    CBenchMainDocument* document;
    SInt16 table;
    SInt32* result;
};

class CMeasurements : public CAutoModule {
public:
    explicit CMeasurements(CPlugIn* plugIn);
    ~CMeasurements() override;
    CMeasurements(const CMeasurements&) = delete;
    CMeasurements& operator=(const CMeasurements&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void AppStartingUp() override;
    void MakeMenus() override;
    Boolean DoMenuCommand(short, short) override { return false; }
    void Close() override { }
    Handle InitPrefs() override;
    // The panel's items, counted from base: the number format, the export's delimiter and headings, diagonal
    // steps in perimeters and the export's layer times.
    void EnterPrefs(DialogRef dialog, short base, Handle prefs) override;
    void ExitPrefs(DialogRef dialog, short base, Handle prefs) override;
    void DoPrefClick(DialogRef dialog, short base, short item) override;
    void PrefsUpdated(Handle prefs) override;
    void Idle() override { }
    short DispatchPlugMessage(short message, void* data) override;

    virtual void SetupFloatFormat();
    virtual void ReadPrivatePrefs();
    const TMeasurePrivatePrefs& GetPrivatePrefs() const { return privatePrefs; }
    virtual void SetPrivatePrefs(const TMeasurePrivatePrefs* prefs);
    virtual void ReadPanelPrefs();
    const TMeasurePanelPrefs& GetPanelPrefs() const { return panelPrefs; }
    // For the export and the tests: the panel preferences in force until the next reading.
    void SetPanelPrefs(const TMeasurePanelPrefs& prefs);
    // The document's measurement director, or null.
    virtual CMeasureDirector* GetMeasureFromImageDoc(CBenchMainDocument* document) const;
    virtual void ReadColDefs();
    virtual void SaveCustomColDefs();
    virtual CMeasureDirector* MakeMeasureDirector(CBenchMainDocument* document);
    virtual void HandleExtractMeasure(TExtractMeasureStruct* query);
    virtual void HandleFindMeasure(TFindMeasureStruct* query);
    virtual void HandleExtractColNames(TColumnNamesStruct* query);
    virtual void HandleCountMeasures(TCountMeasuresStruct* query);
    // Hands the module's automation tasks to the runner.
    virtual void RegisterAutomatorTasks();
    // A new 1-bit layer holding the front document's selection; nothing without a selection.
    virtual void DoROIToBinary();

    // Table 1 lines, 2 areas, 3 points.
    CColDefList* GetColumns(short table) const { return columns[table - 1].get(); }
    CMeasureDirector* GetCurrentDirector() const { return currentDirector; }
    // The measurement window's title after the document's name.
    CBetterString WindowTitle() const;
    void AlertDamagedBlock();
    Boolean IsDisabled() const { return disabled; }
    // True while an automation task runs: measuring then shows no progress.
    Boolean IsAutomating() const { return automating; }
    void SetAutomating(Boolean on) { automating = on; }
    // The panes the module's dialogs make by name.
    CClassRegistry* GetClassRegistry() { return &registry; }

private:
    CMeasureDirector* DirectorOf(CBenchMainDocument* document) const;
    void ReadCustomColumns();

    CMeasureDirector* currentDirector = nullptr;
    TMeasurePanelPrefs panelPrefs;
    TMeasurePrivatePrefs privatePrefs;
    std::unique_ptr<CColDefList> columns[3];
    Boolean disabled = false;
    Boolean automating = false;
    CClassRegistry registry;
};

extern CMeasurements* gMeasurements;
extern short gRB;
