#pragma once

// One table of the measurement window: its rows are the measures of one list, its columns the definitions of
// that kind, with a strip of headings above that sorts on a click. Whole rows are selected; selected rows can be
// deleted (undoably), copied or saved as delimited text, which is the system's measurement text format.

#include "controls/CBetterArrayPane.h"

#include <memory>
#include <string>

class CBenchMainDocument;
class CLayer;
class CLayerManager;
class CMeasure;
class CPaneBorder;
class CPopupEditText;
class CColDefList;
class CMeasureDirector;
class CMeasureList;
class CMeasureOverlay;
class CPanorama;
class CSortHeadingPane;
class MFileSpec;
struct TMeasurePanelPrefs;

enum : long { kSaveTextCommand = 6, kCopyTextCommand = 19 };

class CMeasureTable : public CBetterArrayPane {
public:
    CMeasureTable(CView* enclosure, CMeasureDirector* director, CBenchMainDocument* document, CPanorama* headings,
        CMeasureList* list, CColDefList* definitions);
    ~CMeasureTable() override;

    virtual void InitTableColumns();
    virtual void UpdateHeadingPanes();
    // The rows stop following the list while it changes wholesale, and follow it again.
    void DetachList();
    void AttachList();
    // The list changed behind the table's back: rows counted again and redrawn.
    void RowsChanged();
    CMeasureList* GetList() const { return list; }
    CColDefList* GetColDefs() const { return definitions; }

    // The sort direction command of the window's menu; true when it was this.
    virtual Boolean DoMiniMenuCommand(long command);
    // Sorts on column (1-based), keeping the selected measures selected.
    virtual void DoSort(short column, Boolean reversed);
    virtual void DoSortReversed();
    Boolean IsSortReversed() const { return sortReversed; }
    virtual void DelSelectedMeasures();
    virtual void CopySelectedMeasures();
    // Asks for a file, then saves every row.
    virtual void SaveMeasuresAsText();
    // The save dialog, then the file with its extension "txt", asking before an existing one is replaced; false
    // when the user gave none.
    virtual Boolean PickFileName(MFileSpec& file);
    // Saves every row into the file, replacing it whole: a failure leaves the file as it was.
    virtual void SaveMeasuresAsText(const MFileSpec& file);
    // The rows (selected ones only, when asked) as text: cells separated by the delimiter, lines ended by CR.
    virtual std::string PutMeasuresAsText(Boolean selectedOnly);
    virtual std::string PutMeasureHeadings();
    virtual void SaveVitalColInfo(CStream& stream);
    virtual void RestoreVitalColInfo(CStream& stream);
    virtual short LastVisibleCol();
    // Puts the name editor over the cell and gives it the keyboard; the name it ends with becomes the measure's.
    virtual void DoEditName(Point cell);
    // Redraws the rows measured on that layer.
    virtual void RefreshByLayer(CLayer* layer);
    virtual long GetZoomWidth();
    // The window's current table shows a thick border round its scroll pane; the old border comes back after.
    virtual void MakeCurrent(Boolean becomeCurrent);
    Boolean IsCurrent() const { return current; }
    Boolean IsRowSelected(long row) const;
    // The overlay that draws the selected measures on the image; the table owns it.
    void SetOverlay(CMeasureOverlay* overlay);
    CMeasureOverlay* GetOverlay() const { return overlay.get(); }
    // True while a click in the table is being handled.
    Boolean IsClicking() const { return clicking; }

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void SelectRect(const Rect* cells, Boolean extend, Boolean redraw) override;
    void DeselectRect(const Rect* cells, Boolean redraw) override;
    void GetCellText(Point cell, short width, StringPtr text) override;
    void SetupThemeState() override { }
    // The headings follow the columns sideways.
    void Scroll(long hDelta, long vDelta, Boolean redraw) override;
    void DrawCell(Point cell, const Rect* rect) override;
    // A double click on a cell of a column whose formula is exactly "name" edits that measure's name.
    void DoDblClick(Point cell, short modifiers, long when) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    // The keyboard target shows its overlay; a deactivated table whose window is gone hides it.
    Boolean BecomeGopher(Boolean become) override;
    void Deactivate() override;
    // Steps the overlay's marching ants.
    void Dawdle(SInt32* maxSleep) override;

private:
    std::string Delimiter(const TMeasurePanelPrefs& prefs) const;
    std::string CleanCell(std::string text, const std::string& delimiter) const;
    void CalculateRow(long row);
    // The colour a pixel value of the layer shows in a swatch cell.
    static RGBColor SwatchColour(CLayer* layer, long value);
    void EndNameEditing(const char* text);
    // A definition added, removed or changed (1-based position): only its column follows it, so the widths and
    // the columns the user showed or hid stay; a table out of step with the definitions is laid out afresh.
    void FollowDefinition(long reason, long position);
    // The column takes its definition's width, and is shown unless the definition is marked hidden.
    void ApplyDefinition(short column);

    CMeasureDirector* director;
    CBenchMainDocument* document;
    CPanorama* headings;
    CPopupEditText* nameEditor = nullptr;
    CLayerManager* layerManager = nullptr;
    CMeasure* editedMeasure = nullptr;
    CSortHeadingPane* sortHeading = nullptr;
    CMeasureList* list;
    CColDefList* definitions;
    Boolean sortReversed = false;
    Boolean current = false;
    std::unique_ptr<CPaneBorder> keptBorder;
    long calculatedRow = -1;
    Boolean clicking = false;
    // Made after the table, and it depends on the table: it goes first.
    std::unique_ptr<CMeasureOverlay> overlay;
};
