#pragma once

// The stage points window: the user's list of stored stage positions beside a map of the stage's travel. The
// director owns the point list, adds, edits, hides, shows, sorts and deletes points, places many at once, orders
// them along a short route from the point nearest the stage, moves the stage with the arrow keys, sets the working
// area from where the stage stands (with one level of undo) and keeps its own settings ('XYMG'). The stage manager
// makes it once at start-up, reads its list and tells it of every position, travel and working-area change.

#include "XYAutoPlaceRec.h"
#include "XYPointSorting.h"
#include "foundation/LongCoordinates.h"
#include "shared/devices/CStageDevice.h"
#include "views/CDirector.h"

#include <vector>

class CArray;
class CColourTextPane;
class CPane;
class CMiniMBarPane;
class CXYMapPane;
class CXYPointArrayPane;
class CXYStageAutoModule;
struct XYWindowSettings;

class CXYStageWindowDirector : public CDirector {
public:
    enum : long { kPointsChanged = 'plup', kDirectorGoing = 'pluq' };
    enum : long {
        kClear = 21,
        kCalibrate = 11701,
        kSafeMoves = 11703,
        kAddPoint = 11741,
        kDeletePoints = 11742,
        kAutoPlace = 11743,
        kSortByNameCommand = 11746,
        kSortByColourCommand = 11750,
        kMinimumCornerHere = 11751,
        kMaximumCornerHere = 11752,
        kWholeRange = 11753,
        kIntoWorkingArea = 11754,
        kEditPoint = 11755,
        kToggleGrid = 11756,
        kRestrictMoves = 11757,
        kUndoWorkArea = 11758,
        kShowPoints = 11760,
        kHidePoints = 11761,
        kRoute = 11762,
        kToggleRoute = 11763,
        kFollowStage = 11764,
        // The item that opens the stored positions.
        kGoToPosition = 11765
    };
    enum : short { kWindowID = 11700, kTexts = 11700, kAddDialog = 11704, kEditDialog = 11705, kPlaceDialog = 11706,
        kDeleteAlert = 11701, kPositionsMenu = 11706, kSortMenu = 11704, kAreaMenu = 11705 };
    enum : short { kNewPointText = 7, kAddTitleText = 10, kEditTitleText = 11, kPlacePrefixText = 12,
        kShowGridText = 13, kHideGridText = 14, kShowRouteText = 15, kHideRouteText = 16 };
    // The fewest points a route can be found through.
    enum : long { kFewestRoutePoints = 4 };

    explicit CXYStageWindowDirector(CDirectorOwner* owner);
    // Stores the settings and the window's place, hides and deletes the window, and tells the manager it is going.
    ~CXYStageWindowDirector() override;

    virtual void MakeXYStageWindow(short resBase);
    virtual void RestoreWindowState();
    // Brings the window to the front; shown for the first time without a stored place, it opens clear of the palettes.
    virtual void ShowWindow();
    virtual CArray* GetPointList();
    virtual void UpdateXYPosition();
    virtual void UndoWorkAreaChange();
    virtual void AddPoint(bool withDialog);
    virtual void EditPoint();
    virtual void AutoPlacePoints();
    virtual void DeleteSelectedPoints();
    virtual bool DoAddPointDialog(short dialogID, XYPointInfoRec* record);
    virtual void SetPointSorting(XYSortOrder order);
    virtual bool DoAutoPlaceDialog(short dialogID, XYAutoPlaceRec* settings);
    virtual void ShowHideSelectedPoints(bool show);
    virtual void FindMostEfficientScanPath();
    // The 1-based number of the stored point nearest to position (stage units), 0 for an empty list.
    virtual short FindNearestPoint(XYStagePoint* position);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoKeyDown(char key, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char key, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void CloseWind(CWindow* window) override;

    // The working-area commands: minimum corner here, maximum corner here, the whole travel.
    void SetWorkingAreaFromStage(long command);
    XYSortOrder GetSortOrder() const { return sortOrder; }
    SInt32 GetNextPointNumber() const { return nextPointNumber; }
    const XYAutoPlaceRec& GetAutoPlace() const { return autoPlace; }
    CXYMapPane* GetMapPane() const { return mapPane; }
    CXYPointArrayPane* GetListPane() const { return pointListPane; }
    CMiniMBarPane* GetMenuBar() const { return menuBar; }

protected:
    void MakeListSide(CPane* side);
    void MakeMapSide(CPane* side);
    // Saves the window's place and deletes it with its panes.
    void ForgetWindowAndPanes();
    bool ShowsRoute() const;
    void ShowSettingsOnMap(const XYWindowSettings& settings);
    void TakeMapSettings(XYWindowSettings& settings) const;
    // The 0-based rows selected in the list, from the last to the first.
    std::vector<long> SelectedRowsFromLast() const;
    // After a change of the points: store the list, redraw the map, tell the manager.
    void PointsChanged();
    void RedrawMap();
    void SetMapRectangles();
    void ReadSettings();
    void WriteSettings();
    // Names the record with the new-point prefix and a free number; returns the number.
    SInt32 NameNewPoint(XYPointInfoRec& record) const;
    void MoveStageByKey(char key);
    bool DoAreaOrSortCommand(long command);
    void EnableCommands();

    CMiniMBarPane* menuBar = nullptr;
    CXYPointArrayPane* pointListPane = nullptr;
    CXYMapPane* mapPane = nullptr;
    CColourTextPane* statusPane = nullptr;
    CArray* pointList = nullptr;
    // The number the next added point is named with, unless a stored point carries it (then the next free one).
    SInt32 nextPointNumber = 1;
    XYSortOrder sortOrder = kSortNone;
    XYAutoPlaceRec autoPlace;
    LongRect undoWorkArea = { 0, 0, 0, 0 };
    // A working-area command has run, so that undo has an area to go back to (even a zero-size one).
    bool canUndoWorkArea = false;
    short resourceBase = kWindowID;
};
