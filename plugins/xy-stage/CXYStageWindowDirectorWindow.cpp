// The points window itself: its panes, its keys, its menu bar's commands and their state, and what it shows of the
// manager's changes.

#include "CXYStageWindowDirector.h"

#include "CXYMapPane.h"
#include "CXYPointArrayPane.h"
#include "CXYStageAutoModule.h"
#include "XYWindowSettings.h"
#include "controls/CColourTextPane.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CSplitter.h"
#include "foundation/CArray.h"
#include "foundation/Failure.h"
#include "plugin-host/CDirectedPluginWindow.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CPaneBorder.h"
#include "views/CPrefsWindowSaver.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

namespace {

enum : short { kMenuBarHeight = 16, kStatusHeight = 15, kListWidth = 100, kSmallestList = 50, kLargestList = 200,
    kSmallestMap = 100, kMapMargin = 50, kMapStep = 10 };
enum : long { kMenuBarBorder = 8, kStatusBorder = 2 };
enum : char { kDeleteKey = 8, kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31, kSpace = 32 };

// LongRect sides are 32-bit while the pane constructors used below take short sizes, so the result
// is narrowed here and is right only up to 32767.
short Width(const LongRect& r)
{
    return short(r.right - r.left);
}

short Height(const LongRect& r)
{
    return short(r.bottom - r.top);
}

} // namespace

// Builds the window from the outside in: menu bar, splitter, then the list and map sides inside
// the splitter's two panes. The order matters at the end, since SetMapRectangles does nothing
// until MakeMapSide has set mapPane, and the map settings likewise only reach a map that exists.
void CXYStageWindowDirector::MakeXYStageWindow(short resBase)
{
    resourceBase = resBase;
    auto* window = new CDirectedPluginWindow(resBase, false, this);
    itsWindow = window;
    window->SetPlugIn(gStageModule->GetPlugIn());
    LongRect interior;
    window->GetInterior(&interior);
    menuBar = new CMiniMBarPane(window, this, Width(interior), kMenuBarHeight, 0, 0, short(resBase + 1), true);
    menuBar->FitToEnclosure(true, false);
    menuBar->SetBorder(new CPaneBorder(kMenuBarBorder));
    // EnableCommands only sets the mark of the current sort order and never removes the previous
    // one, so the menu bar has to clear this menu's marks before each update.
    menuBar->SetUnchecking(kSortMenu, true);
    menuBar->SetUnchecking(kAreaMenu, true);
    // The items of this menu are built at run time and are not enabled one by one, so they are
    // kept out of the automatic dimming.
    menuBar->SetDimOption(kPositionsMenu, dimNONE);
    // The splitter starts one pixel below the menu bar and takes the remaining height: an interior
    // 300 high gives it 283 pixels from 17 downwards.
    auto* splitter = new CSplitter(window, this, Width(interior), short(Height(interior) - kMenuBarHeight - 1), 0,
        kMenuBarHeight + 1, sizELASTIC, sizELASTIC, false, 0, 2);
    splitter->SetSplitPosition(kListWidth, false, 1);
    // Pane 1 holds the list and pane 2 the map. The list may be dragged to between 50 and 200
    // pixels, and the map keeps at least 100.
    splitter->SetMinimumSplits(1, kSmallestList);
    splitter->SetMaximumSplits(1, kLargestList);
    splitter->SetMinimumSplits(2, kSmallestMap);
    MakeListSide(splitter->GetNthPane(1));
    MakeMapSide(splitter->GetNthPane(2));
    SetMapRectangles();
    gStageModule->RegisterWindow(window);
    DependUpon(gStageModule);
    ReadSettings();
}

// Stacks the scrolling list above a status line of fixed height. The scroller gets the side's
// height less kStatusHeight and the status pane starts exactly there, so both must keep using the
// same constant.
void CXYStageWindowDirector::MakeListSide(CPane* side)
{
    LongRect frame;
    side->GetFrame(&frame);
    auto* scroller = new CScrollPane(side, this, Width(frame), short(Height(frame) - kStatusHeight), 0, 0,
        sizELASTIC, sizELASTIC, false, true, false);
    pointListPane = new CXYPointArrayPane(scroller, this, short(Width(frame) - 15), short(Height(frame) - kStatusHeight),
        0, 0, sizELASTIC, sizELASTIC);
    pointListPane->FitToEnclosure(true, true);
    scroller->InstallPanorama(pointListPane);
    pointListPane->SetArray(pointList, false);
    pointListPane->SetDblClickCmd(kEditPoint);
    // The list becomes the gopher, the pane that is offered keystrokes first.
    itsGopher = pointListPane;
    statusPane = new CColourTextPane(side, this, Width(frame), kStatusHeight, 0, short(Height(frame) - kStatusHeight),
        sizELASTIC, sizFIXEDBOTTOM, false);
    statusPane->SetBorder(new CPaneBorder(kStatusBorder));
}

void CXYStageWindowDirector::MakeMapSide(CPane* side)
{
    LongRect frame;
    side->GetFrame(&frame);
    // One pixel wider than the side and shifted left by one: for a side 200 wide the scroller runs
    // from -1 to 200, which puts its left edge just outside the visible part.
    auto* scroller = new CScrollPane(side, this, short(Width(frame) + 1), Height(frame), -1, 0, sizELASTIC, sizELASTIC,
        true, true, true);
    mapPane = new CXYMapPane(scroller, this, Width(frame), Height(frame), 0, 0, sizELASTIC, sizELASTIC);
    mapPane->FitToEnclosure(true, true);
    scroller->InstallPanorama(mapPane);
    scroller->SetSteps(kMapStep, kMapStep);
    mapPane->SetCanBeGopher(true);
    mapPane->SetMargin(kMapMargin);
}

// The place is saved first, while the window still exists. The pane pointers are cleared before
// the delete because the other methods take a null pointer to mean there is no window, so a call
// that arrives during or after destruction does nothing. A second call returns at once if
// itsWindow is null.
void CXYStageWindowDirector::ForgetWindowAndPanes()
{
    if (!itsWindow)
        return;
    CPrefsWindowSaver().SaveWindow(itsWindow, resourceBase);
    // The local copy keeps the window reachable for the final delete, whatever ForgetWindow does
    // to the member.
    CWindow* window = itsWindow;
    window->Hide();
    ForgetWindow(window);
    menuBar = nullptr;
    pointListPane = nullptr;
    mapPane = nullptr;
    statusPane = nullptr;
    delete window;
}

void CXYStageWindowDirector::RestoreWindowState()
{
    if (!itsWindow)
        return;
    // Without a stored place it opens clear of the palettes, once they are out.
    itsWindow->PlaceWhenShown();
    CPrefsWindowSaver().RestoreWindow(itsWindow, resourceBase);
}

void CXYStageWindowDirector::ShowWindow()
{
    if (itsWindow)
        itsWindow->Select();
}

// Reads the stage's absolute position from the module and hands it to the map; without a map the
// stage is not even asked.
void CXYStageWindowDirector::UpdateXYPosition()
{
    if (!mapPane)
        return;
    XYStagePoint here;
    gStageModule->GetAbsoluteLocation(&here);
    mapPane->UpdateCursorPosition(&here);
}

void CXYStageWindowDirector::SetMapRectangles()
{
    if (!mapPane)
        return;
    mapPane->TakeTravelRange();
    mapPane->TakeWorkingArea();
}

void CXYStageWindowDirector::RedrawMap()
{
    if (mapPane)
        mapPane->Redraw();
}

bool CXYStageWindowDirector::ShowsRoute() const
{
    return mapPane && mapPane->GetShowPath();
}

// The grid and route flags are set before the redraw so that it already draws with them.
// TakeMapSettings is the way back and leaves the settings as they were when there is no map.
void CXYStageWindowDirector::ShowSettingsOnMap(const XYWindowSettings& settings)
{
    if (!mapPane)
        return;
    mapPane->SetGridVisible(settings.gridVisible);
    mapPane->SetShowPath(settings.showPath);
    mapPane->Redraw();
    mapPane->SetFollowStage(settings.followStage);
}

void CXYStageWindowDirector::TakeMapSettings(XYWindowSettings& settings) const
{
    if (!mapPane)
        return;
    settings.gridVisible = mapPane->GetGridVisible();
    settings.showPath = mapPane->GetShowPath();
    settings.followStage = mapPane->GetFollowStage();
}

// Lists the selected rows, counted from 0, with the highest first: rows 1 and 3 give 3, 1. Going
// down means a caller can delete them in this order without shifting the rows still to come.
// UpdateMenus also relies on front being the highest and back the lowest.
std::vector<long> CXYStageWindowDirector::SelectedRowsFromLast() const
{
    std::vector<long> rows;
    if (!pointListPane)
        return rows;
    for (long row = pointList->GetNumItems() - 1; row >= 0; --row) {
        // Point stores v before h, so the row comes first and the column is 0.
        if (pointListPane->IsSelected(Point { short(row), 0 }))
            rows.push_back(row);
    }
    return rows;
}

// Only the manager's travel and working-area changes concern the window; nothing goes on to the base.
void CXYStageWindowDirector::ProviderChanged(CCollaborator*, long reason, void*)
{
    // Either reason makes the map fetch both rectangles again, and the redraw follows so that it
    // uses the new ones.
    if (reason == CXYStageAutoModule::kStageLimitsChanged || reason == CXYStageAutoModule::kWorkingAreaChanged) {
        SetMapRectangles();
        RedrawMap();
    }
}

// Works from the position the stage has now and shifts one coordinate by a single stage unit. Up
// lowers y because y grows downwards on the stage.
void CXYStageWindowDirector::MoveStageByKey(char key)
{
    XYStagePoint here;
    gStageModule->GetAbsoluteLocation(&here);
    switch (key) {
    case kLeftArrow:
        --here.x;
        break;
    case kRightArrow:
        ++here.x;
        break;
    case kUpArrow:
        --here.y;
        break;
    case kDownArrow:
        ++here.y;
        break;
    case kSpace:
        // Space stores a point and leaves the coordinates as read, so the call at the end names
        // the position the stage already had.
        AddPoint(false);
        break;
    default:
        break;
    }
    gStageModule->SetAbsoluteLocation(&here, 1);
}

void CXYStageWindowDirector::DoKeyDown(char key, UInt8, EventRecord*)
{
    // Delete goes through DoCommand, so the key and the menu item share one path.
    if (key == kDeleteKey)
        DoCommand(kDeletePoints);
    else
        MoveStageByKey(key);
}

// Only the arrows repeat while held. Repeating space would keep storing points and repeating
// delete would keep removing them. The range test relies on the four arrow codes, 28 to 31, being
// consecutive.
void CXYStageWindowDirector::DoAutoKey(char key, UInt8, EventRecord*)
{
    if (key >= kLeftArrow && key <= kDownArrow)
        MoveStageByKey(key);
}

// Handles the commands that come in consecutive runs and returns true when it took one, which lets
// DoCommand skip its switch.
bool CXYStageWindowDirector::DoAreaOrSortCommand(long command)
{
    if (command >= kSortByNameCommand && command <= kSortByColourCommand) {
        // The distance from the first sort command is carried over to the sort orders, so both
        // enumerations must list the same criteria in the same order. EnableCommands does the
        // reverse to find the item to mark.
        SetPointSorting(XYSortOrder(kSortByName + (command - kSortByNameCommand)));
        return true;
    }
    if (command >= kMinimumCornerHere && command <= kWholeRange) {
        SetWorkingAreaFromStage(command);
        return true;
    }
    return false;
}

void CXYStageWindowDirector::DoCommand(long command)
{
    CPlugLoader own(gStageModule);
    // A menu item without a command number arrives as a negative value with the menu in the high
    // word and the item in the low word. Item 3 of a menu numbered 500 comes as -32768003; negated
    // and shifted by 16 it gives 500, and its low 16 bits give 3.
    if (command < 0 && (-command) >> 16 == kPositionsMenu) {
        gStageModule->GoToNthListedPosition(short(-command & 0xFFFF), 0);
        return;
    }
    if (DoAreaOrSortCommand(command))
        return;
    switch (command) {
    // The general Clear command and the window's own delete command do the same; UpdateMenus
    // enables both under the same condition.
    case kClear:
    case kDeletePoints:
        DeleteSelectedPoints();
        break;
    case kCalibrate:
        gStageModule->Calibrate();
        break;
    case kSafeMoves:
        gStageModule->SetSafeMoves(!gStageModule->GetSafeMoves());
        break;
    case kAddPoint:
        AddPoint(true);
        break;
    case kAutoPlace:
        AutoPlacePoints();
        break;
    case kIntoWorkingArea:
        gStageModule->MoveStageWithinWorkingArea();
        break;
    case kEditPoint:
        EditPoint();
        break;
    case kToggleGrid:
        if (mapPane)
            mapPane->SetGridVisible(!mapPane->GetGridVisible());
        break;
    case kRestrictMoves:
        gStageModule->SetRestrict(!gStageModule->GetRestrict());
        break;
    case kUndoWorkArea:
        UndoWorkAreaChange();
        break;
    case kShowPoints:
    case kHidePoints:
        ShowHideSelectedPoints(command == kShowPoints);
        break;
    case kRoute:
        FindMostEfficientScanPath();
        break;
    case kToggleRoute:
        if (mapPane) {
            mapPane->SetShowPath(!mapPane->GetShowPath());
            mapPane->Redraw();
        }
        break;
    case kFollowStage:
        if (mapPane) {
            mapPane->SetFollowStage(!mapPane->GetFollowStage());
            // Turning following on passes the current position to the map at once, without waiting
            // for the next update.
            if (mapPane->GetFollowStage())
                UpdateXYPosition();
        }
        break;
    default:
        CDirector::DoCommand(command);
        break;
    }
}

// Only enables, and never disables: a command whose condition fails here stays as it was before
// the call.
void CXYStageWindowDirector::EnableCommands()
{
    for (long command : { long(kAddPoint), long(kAutoPlace), long(kMinimumCornerHere), long(kMaximumCornerHere),
             long(kWholeRange), long(kToggleGrid), long(kRestrictMoves), long(kRoute), long(kToggleRoute),
             long(kFollowStage), long(kCalibrate) })
        menuBar->EnableCmd(command);
    for (long command = kSortByNameCommand; command <= kSortByColourCommand; ++command)
        menuBar->EnableCmd(command);
    if (canUndoWorkArea)
        menuBar->EnableCmd(kUndoWorkArea);
    if (!gStageModule->StageInWorkingArea())
        menuBar->EnableCmd(kIntoWorkingArea);
    if (gStageModule->GetFocusPresent()) {
        menuBar->EnableCmd(kSafeMoves);
        menuBar->CheckMarkCmd(kSafeMoves, gStageModule->GetSafeMoves());
    }
    // The route order has no command in the sort range, so the route command carries its mark. An
    // order outside both cases marks nothing.
    if (sortOrder >= kSortByName && sortOrder <= kSortByColour)
        menuBar->CheckMarkCmd(kSortByNameCommand + (sortOrder - kSortByName), true);
    else if (sortOrder == kSortByRoute)
        menuBar->CheckMarkCmd(kRoute, true);
}

void CXYStageWindowDirector::UpdateMenus()
{
    CPlugLoader own(gStageModule);
    if (menuBar) {
        EnableCommands();
        const std::vector<long> rows = SelectedRowsFromLast();
        if (!rows.empty()) {
            // Clear is enabled only in the application's menu bar, and only when that is a
            // different object from this window's bar.
            if (gBartender && gBartender != menuBar)
                gBartender->EnableCmd(kClear);
            for (long command : { long(kDeletePoints), long(kShowPoints), long(kHidePoints) })
                menuBar->EnableCmd(command);
            // The rows are in falling order without duplicates, so first and last are equal only
            // when a single row is selected: 4 alone passes, 4, 1 does not. Editing needs exactly
            // one point.
            if (rows.front() == rows.back())
                menuBar->EnableCmd(kEditPoint);
        }
        Str255 text;
        // The text names what the command will do next, so a visible grid gets the hide text.
        // Without a map the show text is used.
        GetIndString(text, kTexts, mapPane && mapPane->GetGridVisible() ? kHideGridText : kShowGridText);
        menuBar->SetCmdText(kToggleGrid, text);
        GetIndString(text, kTexts, mapPane && mapPane->GetShowPath() ? kHideRouteText : kShowRouteText);
        menuBar->SetCmdText(kToggleRoute, text);
        menuBar->CheckMarkCmd(kRestrictMoves, gStageModule->GetRestrict());
        menuBar->CheckMarkCmd(kFollowStage, mapPane && mapPane->GetFollowStage());
        if (MenuHandle positions = menuBar->GetRealMenu(kPositionsMenu)) {
            // Rebuilt at each menu update, so the items follow points that were added, removed or
            // renamed since.
            gStageModule->BuildMenuOfAvailablePositions(positions, true);
            if (pointList->GetNumItems() > 0)
                menuBar->EnableCmd(kGoToPosition);
        }
    }
    CDirector::UpdateMenus();
}

// Closing only hides the window. The panes live on with their state until ForgetWindowAndPanes
// deletes them, and other windows are ignored.
void CXYStageWindowDirector::CloseWind(CWindow* window)
{
    if (window && window == itsWindow)
        window->Hide();
}
