/*
 * Keeps the list of stored stage points and the working area, and carries out the commands that
 * change them. A change to the points follows one path: pointList is altered, sortOrder is reset
 * if the old order may no longer hold, and PointsChanged saves, redraws and broadcasts. Selected
 * rows count from 0 while array items count from 1, hence the row + 1 in the edits. The window's
 * settings travel separately, through ReadSettings and WriteSettings. gStageModule is used without
 * a test, so it must exist whenever these commands run.
 */
#include "CXYStageWindowDirector.h"

#include "CXYStageAutoModule.h"
#include "RouteAnnealing.h"
#include "XYPointDialogs.h"
#include "XYPointNumbering.h"
#include "XYStylePicker.h"
#include "XYWindowSettings.h"
#include "foundation/CArray.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/ColourPopUp.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

enum : short { kDeleteButton = 1, kNameLimit = 31 };

// Returns a copy of the item at a 1-based index; a change to it reaches the list only through
// SetArrayItem.
XYPointInfoRec PointAt(const CArray& points, long index)
{
    XYPointInfoRec record;
    points.GetArrayItem(&record, index);
    return record;
}

LongRect WorkingArea()
{
    XYStagePoint topLeft;
    XYStagePoint bottomRight;
    gStageModule->GetWorkingArea(&topLeft, &bottomRight);
    // LongRect is filled in the order top, left, bottom, right, so y comes before x here, the
    // reverse of XYStagePoint.
    return { topLeft.y, topLeft.x, bottomRight.y, bottomRight.x };
}

void SetWorkingArea(const LongRect& area)
{
    XYStagePoint topLeft = { area.left, area.top };
    XYStagePoint bottomRight = { area.right, area.bottom };
    gStageModule->SetWorkingArea(&topLeft, &bottomRight);
}

} // namespace

CXYStageWindowDirector::CXYStageWindowDirector(CDirectorOwner* owner)
    : CDirector(owner)
    , pointList(new CArray(sizeof(XYPointInfoRec), 3))
{
    Str255 prefix;
    GetIndString(prefix, kTexts, kPlacePrefixText);
    std::memcpy(autoPlace.point.name, prefix, std::min<size_t>(prefix[0], kNameLimit) + 1);
    // The copy above also brought the prefix's own length byte, which may exceed the limit. With a
    // 40-character prefix 32 bytes are copied and the length has to be cut from 40 to 31, or
    // readers would run past the copied text.
    autoPlace.point.name[0] = std::min<UInt8>(prefix[0], kNameLimit);
    // These defaults hold until ReadSettings decodes a stored record.
    autoPlace.count = 12;
    autoPlace.random = true;
    autoPlace.inWorkingArea = true;
}

CXYStageWindowDirector::~CXYStageWindowDirector()
{
    // The settings are written while the map still exists, since TakeMapSettings reads from it. An
    // exception leaving a destructor would end the program, so a failed write is caught here.
    try {
        WriteSettings();
    } catch (const CException&) {
        // The settings stored before stay (the log says so): the window goes all the same, at quit on a full disk.
    }
    ForgetWindowAndPanes();
    // Sent before the list is deleted, so that a listener can still read the points while it
    // reacts.
    BroadcastChange(kDirectorGoing, nullptr);
    delete pointList;
}

CArray* CXYStageWindowDirector::GetPointList()
{
    return pointList;
}

void CXYStageWindowDirector::ReadSettings()
{
    // New points start black whether or not a record was stored: the pickers' shared colour is pale grey until then.
    gCurrentPopUpColour = { 0, 0, 0 };
    ManagerRecord stored(GetPrefResource(XYWindowSettings::kRecordType, kWindowID, kUserPrefLevel));
    XYWindowSettings settings;
    // When the record cannot be decoded, the constructor's values stay in force.
    if (!settings.Decode(stored.Get()))
        return;
    nextPointNumber = settings.nextPointNumber;
    sortOrder = XYSortOrder(settings.sortOrder);
    autoPlace.count = settings.count;
    autoPlace.random = settings.random;
    autoPlace.inWorkingArea = settings.inWorkingArea;
    autoPlace.point.style = settings.style;
    autoPlace.point.colour = settings.colour;
    ShowSettingsOnMap(settings);
}

void CXYStageWindowDirector::WriteSettings()
{
    XYWindowSettings settings;
    TakeMapSettings(settings);
    settings.random = autoPlace.random;
    settings.inWorkingArea = autoPlace.inWorkingArea;
    settings.nextPointNumber = StoredPointNumber(nextPointNumber);
    settings.sortOrder = sortOrder;
    // Of the auto-place values the name is not stored; the constructor takes it from the string
    // resource each time.
    settings.count = autoPlace.count;
    settings.style = autoPlace.point.style;
    settings.colour = autoPlace.point.colour;
    StoreManagerRecord(XYWindowSettings::kRecordType, kWindowID, settings.Encode());
}

// Callers finish their changes to pointList and sortOrder first, because the save and the
// listeners see the state as it is now.
void CXYStageWindowDirector::PointsChanged()
{
    gStageModule->SaveToPrefs(false);
    RedrawMap();
    BroadcastChange(kPointsChanged, nullptr);
}

// If the prefix were "P" and the next number 5, the name would be "P5", or "P6" if a stored point
// already had "P5". The name is cut to 31 bytes behind its length byte. nextPointNumber is not
// advanced here; AddPoint does that once the point is accepted, so a cancelled dialog uses up no
// number.
SInt32 CXYStageWindowDirector::NameNewPoint(XYPointInfoRec& record) const
{
    Str255 prefix;
    GetIndString(prefix, kTexts, kNewPointText);
    const SInt32 number = FreePointNumber(*pointList, prefix, nextPointNumber);
    std::string name(reinterpret_cast<const char*>(prefix + 1), prefix[0]);
    name += std::to_string(number);
    record.name[0] = UInt8(std::min<size_t>(name.size(), kNameLimit));
    std::memcpy(record.name + 1, name.data(), record.name[0]);
    return number;
}

void CXYStageWindowDirector::AddPoint(bool withDialog)
{
    CPlugLoader own(gStageModule);
    XYPointInfoRec record;
    // The position is taken before the dialog opens, so the point starts from where the stage
    // stood when the command was given.
    gStageModule->GetCalibratedLocation(&record.x, &record.y);
    record.style = UInt8(gCurPlotStyle);
    record.colour = gCurrentPopUpColour;
    const SInt32 number = NameNewPoint(record);
    GetIndParamText(kTexts, kAddTitleText, 0, 0, 0);
    if (withDialog && !DoAddPointDialog(kAddDialog, &record))
        return;
    pointList->Add(&record);
    // The new point goes to the end of the list, whatever order the others are in.
    sortOrder = kSortNone;
    nextPointNumber = number + 1;
    PointsChanged();
}

void CXYStageWindowDirector::EditPoint()
{
    const std::vector<long> rows = SelectedRowsFromLast();
    if (rows.empty())
        return;
    // Rows come last to first, so back() is the topmost selected one. With rows 2 and 5 selected
    // the vector is {5, 2}, and row 2, item 3, is edited.
    const long index = rows.back() + 1;
    XYPointInfoRec record = PointAt(*pointList, index);
    GetIndParamText(kTexts, kEditTitleText, 0, 0, 0);
    if (!DoAddPointDialog(kEditDialog, &record))
        return;
    pointList->SetArrayItem(&record, index);
    // The edit may have changed the name or colour the list was sorted by, so the order is no
    // longer claimed.
    sortOrder = kSortNone;
    PointsChanged();
}

void CXYStageWindowDirector::DeleteSelectedPoints()
{
    const std::vector<long> rows = SelectedRowsFromLast();
    if (rows.empty() || CautionAlert(kDeleteAlert, nullptr) != kDeleteButton)
        return;
    SetWatchCursor();
    // Deleting from the last row up keeps the remaining row numbers valid: for {5, 2} item 6 goes,
    // then item 3. The other way round, removing item 3 would move item 6 to 5. The remaining
    // points keep their relative order, so sortOrder stays.
    for (long row : rows)
        pointList->DeleteItem(row + 1);
    if (pointList->GetNumItems() == 0)
        nextPointNumber = 1;
    PointsChanged();
}

void CXYStageWindowDirector::ShowHideSelectedPoints(bool show)
{
    const std::vector<long> rows = SelectedRowsFromLast();
    if (rows.empty())
        return;
    for (long row : rows) {
        XYPointInfoRec record = PointAt(*pointList, row + 1);
        // Only the hidden bit is set or cleared; the other flags are kept.
        record.flags = UInt8(show ? record.flags & ~XYPointInfoRec::kHiddenFlag : record.flags | XYPointInfoRec::kHiddenFlag);
        pointList->SetArrayItem(&record, row + 1);
    }
    PointsChanged();
}

void CXYStageWindowDirector::SetPointSorting(XYSortOrder order)
{
    // Asking for the current order does nothing, so code that has rearranged the list itself must
    // reset sortOrder before calling.
    if (order == sortOrder)
        return;
    SetWatchCursor();
    sortOrder = order;
    SortPointList(*pointList, order);
    // The map depends on the list order only through the route line. The points themselves are
    // unchanged, so the list is saved without the kPointsChanged broadcast.
    if (ShowsRoute())
        RedrawMap();
    gStageModule->SaveToPrefs(false);
}

short CXYStageWindowDirector::FindNearestPoint(XYStagePoint* position)
{
    // Scales the stage position into the units the points are stored in, so that the two can be
    // subtracted.
    const double units = gStageModule->GetCoordinateUnits();
    const double px = position->x * units;
    const double py = position->y * units;
    short nearest = 0;
    float best = 0;
    // The result is a short, so items beyond SHRT_MAX are not searched.
    const long n = std::min<long>(pointList->GetNumItems(), SHRT_MAX);
    for (long index = 1; index <= n; ++index) {
        const XYPointInfoRec record = PointAt(*pointList, index);
        // Fractions of a unit are dropped from each difference: offsets of 3.9 and 3.2 both count
        // as 3. On such a tie the strict comparison below keeps the earlier point.
        const double dx = std::trunc(record.x - px);
        const double dy = std::trunc(record.y - py);
        const float d = float(std::sqrt(dx * dx + dy * dy));
        if (nearest == 0 || d < best) {
            nearest = short(index);
            best = d;
        }
    }
    return nearest;
}

void CXYStageWindowDirector::FindMostEfficientScanPath()
{
    if (pointList->GetNumItems() < kFewestRoutePoints)
        return;
    SetWatchCursor();
    XYStagePoint here;
    gStageModule->GetAbsoluteLocation(&here);
    // The search for a route begins at the stored point nearest the stage.
    AnnealCArray(pointList, FindNearestPoint(&here));
    // Without this reset SetPointSorting would return at once when the list is already sorted by
    // route, and the new route would not be applied.
    sortOrder = kSortNone;
    SetPointSorting(kSortByRoute);
}

void CXYStageWindowDirector::SetWorkingAreaFromStage(long command)
{
    const LongRect current = WorkingArea();
    XYStagePoint here;
    gStageModule->GetAbsoluteLocation(&here);
    XYStagePoint minimum = { current.left, current.top };
    XYStagePoint maximum = { current.right, current.bottom };
    if (command == kMinimumCornerHere) {
        minimum = here;
        // If the new minimum lies past the maximum on either axis, both corners become the present
        // position. With an area from (0, 0) to (100, 100), a stage at (120, 50) gives an empty
        // area at that point, while (20, 30) gives (20, 30) to (100, 100). The maximum corner is
        // handled the same way below.
        if (here.x > maximum.x || here.y > maximum.y)
            maximum = here;
    } else if (command == kMaximumCornerHere) {
        maximum = here;
        if (here.x < minimum.x || here.y < minimum.y)
            minimum = here;
    } else {
        // Any command other than the two corner ones takes the whole travel.
        gStageModule->GetStageLimits(&minimum, &maximum);
    }
    undoWorkArea = current;
    canUndoWorkArea = true;
    gStageModule->SetWorkingArea(&minimum, &maximum);
}

void CXYStageWindowDirector::UndoWorkAreaChange()
{
    if (!canUndoWorkArea)
        return;
    // The saved area is copied out before the current one replaces it, so the two are exchanged
    // and a second undo brings the change back.
    const LongRect previous = undoWorkArea;
    undoWorkArea = WorkingArea();
    SetWorkingArea(previous);
}

bool CXYStageWindowDirector::DoAddPointDialog(short dialogID, XYPointInfoRec* record)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::DoAddPointDialog(dialogID, record, gStageModule);
}

bool CXYStageWindowDirector::DoAutoPlaceDialog(short dialogID, XYAutoPlaceRec* settings)
{
    return ::DoAutoPlaceDialog(dialogID, settings);
}

void CXYStageWindowDirector::AutoPlacePoints()
{
    CPlugLoader own(gStageModule);
    if (!DoAutoPlaceDialog(kPlaceDialog, &autoPlace))
        return;
    // nextPointNumber is left as it is; NameNewPoint looks for a free number when a point is next
    // added by hand.
    AppendPlacedPoints(*gStageModule, *pointList, autoPlace);
    sortOrder = kSortNone;
    PointsChanged();
}
