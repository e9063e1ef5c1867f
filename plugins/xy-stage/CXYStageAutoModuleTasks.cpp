// The stage tasks of the older module protocol: move the stage (to a position in micrometres, to the n-th stored
// point, to the stored point chosen in the set-up panel or to the one a parameter names) and read its position;
// and the stored-point operations that the tasks, the palette and the points window share.

#include "CXYStageAutoModule.h"
#include "XYMoveTaskRec.h"
#include "XYPointInfoRec.h"
#include "automation/CParamList.h"
#include "foundation/CArray.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Fonts.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Item numbers within the task's part of the dialog; the click handler compares them with itemHit
// minus firstItem.
enum : short {
    kAbsoluteRadio = 2,
    kAbsoluteText = 3,
    kIndexRadio = 7,
    kChosenRadio = 9,
    kPointsPopup = 10,
    kNamedRadio = 11
};
enum : short { kMenuItemLimit = 32000 };
enum : long { kWaitUntilArrived = 1 };
// Stage units on each axis, so at 0.1 micrometres per unit a point within 10 micrometres counts as
// near.
constexpr double kNearUnits = 100;
constexpr unsigned char kCheckMark = 0xC3;

XYPointInfoRec PointAt(const CArray& points, long n)
{
    XYPointInfoRec point;
    points.GetArrayItem(&point, n);
    return point;
}

// The first byte of a Pascal string is its length and the text follows it, with no terminator to
// rely on.
std::string PString(const unsigned char* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The move task numbers its parameters 1 for the index, 2 for the name, and 3 and 4 for X and Y.
// One that is absent ends the task with an error, so callers need not test for null.
CVariable* RequiredVariable(const taskExecuteRec* task, short id)
{
    CVariable* variable = task->params ? task->params->ExtractVariable(id) : nullptr;
    if (!variable)
        Failure(memFullErr, 0);
    return variable;
}

// A point number given as a number: truncated; one outside a 16-bit count (or not a number) is 0, out of range.
short PointNumber(double value)
{
    const double whole = std::trunc(value);
    // 3.9 gives 3 and 0.5 gives 0. NaN fails the first comparison and also gives 0, which
    // GoToNthListedPosition refuses.
    return whole >= 1 && whole <= 32767 ? short(whole) : 0;
}

// A running task must not guess where to move, so an unusable record is an error here, whereas the
// set-up panel replaces it with the defaults.
XYMoveTaskRec ReadTask(Handle data)
{
    XYMoveTaskRec task;
    if (!XYMoveTaskRec::Read(data, &task) || !task.IsUsable())
        Failure(CXYStageAutoModule::kErrNotStageTask, 0);
    return task;
}

bool Outside(double value, SInt32 low, SInt32 high)
{
    // Written as a negation so that NaN, which fails both comparisons, counts as outside.
    return !(value >= low && value <= high);
}

} // namespace

short CXYStageAutoModule::FindPointIndexByName(ConstStr255Param name)
{
    CArray* points = GetPointsList();
    // An empty name is never searched for, so a point stored without a name cannot be matched by a
    // blank parameter.
    if (!name || name[0] == 0 || !points)
        return 0;
    for (long n = 1; n <= points->GetNumItems() && n <= 32767; ++n) {
        const XYPointInfoRec point = PointAt(*points, n);
        // Case and accents are ignored, and of several points with equal names the first one is
        // found.
        if (EqualString(name, point.name, false, false))
            return short(n);
    }
    return 0;
}

void CXYStageAutoModule::GoToNthListedPosition(short n, long wait)
{
    CArray* points = GetPointsList();
    if (!points || points->GetNumItems() == 0)
        Failure(kErrNoStoredPoints, 0);
    // An empty list and a bad number raise different errors, so the list is tested first. The
    // upper limit follows the list as it is now, not as it was when the task was set up.
    if (n < 1 || n > points->GetNumItems())
        Failure(kErrPointOutOfRange, 0);
    const XYPointInfoRec point = PointAt(*points, n);
    // Points are stored in micrometres, so the conversion uses the scale of the current stage and
    // the target is clamped like that of any other move.
    SetCalibratedLocation(point.x, point.y, wait);
}

// Item n of the menu is point n of the list, and the panel relies on this when it uses the popup's
// value as a point number.
void CXYStageAutoModule::BuildMenuOfAvailablePositions(MenuRef menu, bool mark)
{
    if (!menu)
        Failure(memFullErr, 0);
    if (UInt16 count = CountMenuItems(menu))
        DeleteMenuItems(menu, 1, count);
    CArray* points = GetPointsList();
    const long count = points ? points->GetNumItems() : 0;
    long listed = 0;
    const unsigned char placeholder[] = { 1, 'x' };
    for (long n = 1; n <= count; ++n) {
        // AppendMenu gives characters such as '/' and ';' a special meaning. A plain one-letter
        // item is added first and the name is set afterwards, so a point called "A/B" appears as
        // written.
        AppendMenu(menu, placeholder);
        // The list is cut at this item, which shows dots and cannot be chosen. It is not counted
        // in listed, so the marking below leaves it alone.
        if (n == kMenuItemLimit) {
            const unsigned char more[] = { 3, '.', '.', '.' };
            SetMenuItemText(menu, short(n), more);
            DisableMenuItem(menu, MenuItemIndex(n));
            break;
        }
        SetMenuItemText(menu, short(n), PointAt(*points, n).name);
        listed = n;
    }
    if (!mark)
        return;
    const double units = GetCoordinateUnits();
    for (long n = 1; n <= listed; ++n) {
        const XYPointInfoRec point = PointAt(*points, n);
        // Truncated the same way as in StageUnits, so a point counts as the current position when
        // a move to it would end on the same units. At 0.5 micrometres per unit, 1234.8 gives
        // 2469.6 and then 2469.
        const double px = std::trunc(point.x / units);
        const double py = std::trunc(point.y / units);
        Style style = 0;
        // A point beyond the travel cannot be chosen. One within the travel but outside the
        // working area stays available and is shown in italics.
        if (Outside(px, itsStageMin.x, itsStageMax.x) || Outside(py, itsStageMin.y, itsStageMax.y))
            DisableMenuItem(menu, MenuItemIndex(n));
        else if (Outside(px, itsLeft, itsRight) || Outside(py, itsTop, itsBottom))
            style |= italic;
        // The exact position gets the check mark and an underline; a point that is merely near on
        // both axes gets a dash.
        if (px == itsLocation.x && py == itsLocation.y) {
            SetItemMark(menu, short(n), kCheckMark);
            style |= underline;
        } else if (std::fabs(px - itsLocation.x) <= kNearUnits && std::fabs(py - itsLocation.y) <= kNearUnits) {
            SetItemMark(menu, short(n), '-');
        }
        if (style)
            SetItemStyle(menu, short(n), style);
    }
}

void CXYStageAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (setup && setup->settings)
        DisposeHandle(setup->settings);
    CAutoModule::AutoSetupDefaultState(setup);
    // Of the tasks here, only the move task is given a settings record.
    if (setup && setup->header[0] == GetResBase() + kMoveTask)
        setup->settings = XYMoveTaskRec::NewRecord();
}

void CXYStageAutoModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog || setup->header[0] != GetResBase() + kMoveTask)
        return;
    XYMoveTaskRec task;
    // A record that is missing or cannot be used is replaced by the defaults, so the panel opens
    // with valid contents.
    if (!XYMoveTaskRec::Read(setup->settings, &task) || !task.IsUsable()) {
        AutoSetupDefaultState(setup);
        XYMoveTaskRec::Read(setup->settings, &task);
    }
    if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, short(setup->firstItem + kPointsPopup))) {
        BuildMenuOfAvailablePositions(menu, false);
        if (ControlRef popup = SetupPanelControl(setup, kPointsPopup)) {
            SetControlMaximum(popup, SInt16(CountMenuItems(menu)));
            const short found = FindPointIndexByName(task.name);
            // The name is preferred because points may have been added or removed since the task
            // was set up; the stored number serves when the name is no longer listed.
            SetControlValue(popup, found != 0 ? found : task.listItem);
        }
    }
    SetupTaskDialogForMode(setup->dialog, task.mode, setup);
    // While the panel is open, listItem holds the mode selected so far and mode keeps the accepted
    // one. AutoAcceptSetupPanel copies it across and gives listItem back its meaning as a point
    // number.
    task.listItem = task.mode;
    task.Write(setup->settings);
}

void CXYStageAutoModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != GetResBase() + kMoveTask)
        return;
    XYMoveTaskRec task;
    if (!XYMoveTaskRec::Read(setup->settings, &task))
        return;
    // This field holds the pending mode while the panel is open, so a click on any other item
    // leaves it as it is and the method returns below without writing.
    short mode = task.listItem;
    switch (setup->itemHit - setup->firstItem) {
    case kAbsoluteRadio:
        mode = XYMoveTaskRec::kAbsolute;
        break;
    case kIndexRadio:
        mode = XYMoveTaskRec::kIndex;
        break;
    case kChosenRadio:
        mode = XYMoveTaskRec::kChosen;
        break;
    case kNamedRadio:
        mode = XYMoveTaskRec::kNamed;
        break;
    default:
        break;
    }
    if (mode == task.listItem)
        return;
    SetupTaskDialogForMode(setup->dialog, mode, setup);
    task.listItem = mode;
    task.Write(setup->settings);
}

void CXYStageAutoModule::SetupTaskDialogForMode(DialogRef dialog, short mode, taskSetupRec* setup)
{
    if (!dialog || !setup)
        return;
    const std::pair<short, short> radios[]
        = { { kAbsoluteRadio, XYMoveTaskRec::kAbsolute }, { kIndexRadio, XYMoveTaskRec::kIndex },
              { kChosenRadio, XYMoveTaskRec::kChosen }, { kNamedRadio, XYMoveTaskRec::kNamed } };
    // The four buttons are set together, so exactly the one that belongs to the mode is on.
    for (auto [item, itsMode] : radios) {
        if (ControlRef radio = SetupPanelControl(setup, item))
            SetControlValue(radio, mode == itsMode ? 1 : 0);
    }
    if (CParamList* params = setup->params) {
        // Only the parameters that the mode reads can be edited: 1 for the index, 2 for the name,
        // 3 and 4 for the coordinates.
        params->EnableParam(dialog, 1, mode == XYMoveTaskRec::kIndex);
        params->EnableParam(dialog, 2, mode == XYMoveTaskRec::kNamed);
        params->EnableParam(dialog, 3, mode == XYMoveTaskRec::kAbsolute);
        params->EnableParam(dialog, 4, mode == XYMoveTaskRec::kAbsolute);
    }
    // The range 0 to 32767 selects the whole X field, so typing replaces its contents.
    if (mode == XYMoveTaskRec::kAbsolute)
        SelectDialogItemText(dialog, short(setup->firstItem + kAbsoluteText), 0, 32767);
    // For the Control Manager, 255 makes a control inactive and 0 makes it active again.
    if (ControlRef popup = SetupPanelControl(setup, kPointsPopup))
        HiliteControl(popup, mode == XYMoveTaskRec::kChosen ? 0 : 255);
}

void CXYStageAutoModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != GetResBase() + kMoveTask)
        return;
    XYMoveTaskRec task;
    if (!XYMoveTaskRec::Read(setup->settings, &task))
        return;
    // The pending mode becomes the accepted one first, because listItem may be overwritten with a
    // point number further down.
    task.mode = task.listItem;
    if (task.mode == XYMoveTaskRec::kChosen) {
        ControlRef popup = SetupPanelControl(setup, kPointsPopup);
        const long n = popup ? GetControlValue(popup) : 0;
        CArray* points = GetPointsList();
        if (!points || n < 1 || n > points->GetNumItems()) {
            // With no valid choice the number falls back to 1 and the name in the record stays as
            // it was.
            task.listItem = 1;
        } else {
            const XYPointInfoRec point = PointAt(*points, n);
            // Name and number are both kept: the task runs by name, and the number is the fallback
            // for the panel and the description.
            std::memcpy(task.name, point.name, sizeof task.name);
            task.listItem = short(n);
        }
    }
    task.Write(setup->settings);
}

// Task numbers count from the module's resource base; a number that belongs to neither task is
// ignored.
void CXYStageAutoModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    if (task->taskNumber == GetResBase() + kMoveTask)
        AutoDoMove(task);
    else if (task->taskNumber == GetResBase() + kGetPositionTask)
        AutoDoGetPosition(task);
}

// Every mode ends in SetCalibratedLocation, either directly or through a stored point, and waits
// for arrival so that the next task finds the stage in place.
void CXYStageAutoModule::AutoDoMove(taskExecuteRec* task)
{
    const XYMoveTaskRec data = ReadTask(task->settings);
    switch (data.mode) {
    case XYMoveTaskRec::kIndex:
        GoToNthListedPosition(PointNumber(RequiredVariable(task, 1)->GetAsDouble()), kWaitUntilArrived);
        break;
    case XYMoveTaskRec::kAbsolute: {
        CVariable* x = RequiredVariable(task, 3);
        CVariable* y = RequiredVariable(task, 4);
        // Both variables are fetched before this call, so a missing Y stops the task before the
        // stage moves in X.
        SetCalibratedLocation(x->GetAsDouble(), y->GetAsDouble(), kWaitUntilArrived);
        break;
    }
    case XYMoveTaskRec::kChosen:
    case XYMoveTaskRec::kNamed: {
        short n = 0;
        if (data.mode == XYMoveTaskRec::kChosen) {
            // The chosen point is looked up by its stored name, so the task still finds it after
            // its place in the list has changed.
            n = FindPointIndexByName(data.name);
        } else {
            Str255 name;
            CBetterString(RequiredVariable(task, 2)->GetAsCString()).GetPStr(name);
            n = FindPointIndexByName(name);
        }
        // Tested here so that an unknown name raises its own error and not the one for a number
        // out of range.
        if (n == 0)
            Failure(kErrNoPointNamed, 0);
        GoToNthListedPosition(n, kWaitUntilArrived);
        break;
    }
    default:
        return;
    }
    // The stage may have stopped short of the target, so the stored position is read back from it
    // after the move.
    ReadAbsoluteLocation();
}

void CXYStageAutoModule::AutoDoGetPosition(taskExecuteRec* task)
{
    double x = 0;
    double y = 0;
    // The values come from the stored location; the stage itself is not asked.
    GetCalibratedLocation(&x, &y);
    if (!task->params)
        return;
    // Unlike the move task, this one passes over a missing parameter, so a caller may ask for X or
    // Y alone.
    if (CVariable* variable = task->params->ExtractVariable(1))
        *variable = x;
    if (CVariable* variable = task->params->ExtractVariable(2))
        *variable = y;
}

// Builds the sentence for the accepted mode. A record that cannot be read leaves only the opening
// words.
std::string CXYStageAutoModule::MoveDescription(const taskSetupRec* setup)
{
    std::string text = "Move the X-Y Stage to ";
    XYMoveTaskRec task;
    if (!XYMoveTaskRec::Read(setup->settings, &task))
        return text;
    std::string mode;
    switch (task.mode) {
    case XYMoveTaskRec::kIndex:
        mode = "the index position \"%1\"";
        ReplaceFirst(mode, "%1", ParameterText(setup->params, 1, ""));
        break;
    case XYMoveTaskRec::kAbsolute:
        mode = "the absolute position X = %1, Y = %2";
        ReplaceFirst(mode, "%1", ParameterText(setup->params, 3, "0.0"));
        ReplaceFirst(mode, "%2", ParameterText(setup->params, 4, "0.0"));
        break;
    case XYMoveTaskRec::kChosen: {
        std::string name;
        // The stored name is shown while a point still has it. Otherwise the number is limited to
        // the list, so item 7 of a list that has shrunk to 4 shows point 4. With no points the
        // quotes stay empty.
        if (FindPointIndexByName(task.name) != 0) {
            name = PString(task.name);
        } else if (CArray* points = GetPointsList(); points && points->GetNumItems() > 0 && task.listItem >= 1) {
            name = PString(PointAt(*points, std::min<long>(task.listItem, points->GetNumItems())).name);
        }
        mode = "the position \"%1\"";
        ReplaceFirst(mode, "%1", name);
        break;
    }
    case XYMoveTaskRec::kNamed:
        mode = "the position named \"%1\"";
        ReplaceFirst(mode, "%1", ParameterText(setup->params, 2, ""));
        break;
    default:
        break;
    }
    return text + mode;
}

void CXYStageAutoModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    std::string text;
    if (setup->header[0] == GetResBase() + kGetPositionTask) {
        text = "Get the current position of the X-Y stage. Put the X position into \"%1\" and put the Y position "
               "into \"%2\".";
        for (short id : { short(1), short(2) }) {
            const std::string name = ParameterText(setup->params, id, "");
            // A parameter with no text is shown as None, so the sentence never has empty quotes.
            ReplaceFirst(text, id == 1 ? "%1" : "%2", name.empty() ? "None" : name);
        }
    } else if (setup->header[0] == GetResBase() + kMoveTask) {
        text = MoveDescription(setup);
    } else {
        // The description of any other task is left untouched.
        return;
    }
    *setup->description = text.c_str();
}
