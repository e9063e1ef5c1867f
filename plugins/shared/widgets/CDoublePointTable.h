#pragma once

// The table of a calibration step's sample points: one row per point, column 0 its x and column 1 its y. A value
// not entered yet is not-a-number. The table always holds at least one point (an empty one when nothing else), and
// tells its supervisor and dependants when the points change and whether a point may be added or removed.

#include "shared/widgets/CValidatedTextTable.h"

#include "image/CDoublePoint.h"

// Broadcasts of the point table, all without data.
enum : long {
    kPointsChanged = 'TbDC',
    kPointMayBeAdded = 'EAdB',
    kNoPointMayBeAdded = 'DAdB',
    kPointMayBeRemoved = 'ERmB'
};

class CDoublePointTable : public CValidatedTextTable {
public:
    CDoublePointTable();
    CDoublePointTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    double GetCellValue(Point cell) override;
    void SetCellValue(Point cell, double value) override;

    // An empty point at the end, made the current row.
    virtual void AddPoint();
    virtual void RemoveCurrentPoint();
    virtual void CopyList(const CDoublePointList* points);
    virtual void UpdateNumberOfRows();
    virtual CDoublePoint GetSelectedPoint();
    // True when every point has both coordinates.
    virtual bool IsOKToAddPoint();
    virtual void HandleDataChanged();

    CDoublePoint& GetNthPoint(int n);
    const CDoublePoint& GetNthPoint(int n) const;
    const CDoublePointList& GetPointList() const { return points; }

protected:
    bool CanStoreInto(Point cell) override;

private:
    void ResetToOneEmptyPoint();
    bool HasPoint(int n) const;

    CDoublePointList points;
};

TCL_DECLARE_CLASS_INFO(CDoublePointTable)
