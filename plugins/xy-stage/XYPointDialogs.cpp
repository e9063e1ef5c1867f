/*
 * Two modal dialogs share one event loop here: each caller packs its set-up, its OK check and its
 * click handling into a DialogSteps, and RunDialog drives them until the user confirms or cancels.
 * Number fields are parsed and checked before the caller's record is written, so a refused OK
 * leaves it untouched. Colour and style travel through the globals gCurrentPopUpColour and
 * gCurPlotStyle, which are copied into the record on OK. Typed places are limited by asking the
 * module where a move would end, and confirmed placement settings become list entries in a
 * separate call.
 */
#include "XYPointDialogs.h"

#include "CXYStageAutoModule.h"
#include "XYStylePicker.h"
#include "foundation/CArray.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

enum : short { kOKItem = 1, kCancelItem = 2 };
enum : short { kNameItem = 4, kXItem = 6, kYItem = 8, kPointSwatch = 10, kPointPicker = 13, kPointFrame = 14 };
// The two dialogs' item numbers overlap: 4 is the name field in the point dialog and the count
// field here, 14 the frame there and the swatch here. Use each constant only with its own dialog.
enum : short {
    kCountItem = 4,
    kRandomItem = 6,
    kGridItem = 7,
    kWholeTravelItem = 8,
    kWorkingAreaItem = 9,
    kPlacePicker = 11,
    kPlaceSwatch = 14,
    kPlaceFrame = 15,
    kPrefixItem = 16
};
enum : short { kBadXText = 1, kBadYText = 2, kBadCountText = 3 };
enum : short { kMarkerColourTable = 132, kFirstMarkedColour = 2 };
constexpr short kWholeText = 32767;
constexpr size_t kNameLength = 31;
// Beyond any stage's travel in stage units, and still exact as a whole double.
constexpr double kFarAway = 9.0e15;

// Both callers fill this with lambdas that capture their locals by reference, so it is good only
// while the function that filled it is still running.
struct DialogSteps {
    std::function<void(DialogRef)> setUp;
    // OK: whether the dialog may end.
    std::function<bool(DialogRef)> accept;
    // Any item but OK and Cancel.
    std::function<void(DialogRef, DialogItemIndex)> click;
};

// Makes dialogID, sets it up, shows it and hands it the user's item hits until OK is accepted (true) or Cancel is
// hit (false). However it ends, the user items are disposed and the application hears that the dialog is gone.
bool RunDialog(short dialogID, std::initializer_list<DialogItemIndex> userItems, const DialogSteps& steps)
{
    DialogRef dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    if (!dialog) {
        OSErr error = ResError();
        Failure(error ? error : OSErr(resNotFound), 0);
    }
    // Set only after DialogUp has returned, so that the guard sends no DialogDown without its
    // DialogUp, as when setUp throws before that point.
    bool up = false;
    // Runs on OK, on Cancel and on an exception from a step alike. The user items go first because
    // they belong to the dialog, which is destroyed last.
    ScopeGuard close([&] {
        for (DialogItemIndex item : userItems)
            DisposeUserItem(dialog, item);
        ZoomFromDialog(dialog, nullptr);
        if (up)
            gApplication->DialogDown();
        DisposeDialog(dialog);
    });
    StdDialogSetup(dialog);
    steps.setUp(dialog);
    if (gApplication) {
        gApplication->DialogUp();
        up = true;
    }
    ZoomToDialog(dialog, nullptr);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    for (;;) {
        DialogItemIndex hit = 0;
        while (hit <= 0)
            QXModalDialog(nullptr, &hit);
        if (hit == kCancelItem)
            return false;
        if (hit == kOKItem) {
            // When accept returns false the loop simply goes round again, with the dialog still
            // up.
            if (steps.accept(dialog))
                return true;
        } else {
            steps.click(dialog, hit);
        }
    }
}

std::string FieldText(DialogRef dialog, short item)
{
    CBetterString text;
    BetterGetIText(dialog, item, text);
    return std::string(text.View());
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The field's whole text as a finite number; nothing when it holds anything else.
std::optional<double> NumberIn(DialogRef dialog, short item)
{
    const std::string text = FieldText(dialog, item);
    std::string_view number = Trimmed(text);
    // from_chars takes a minus sign but no plus sign, so a leading one is dropped here: "+12.5"
    // parses as 12.5.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end check refuses trailing text: "12.5um" stops after 12.5 and fails. from_chars also
    // accepts "inf" and "nan", which isfinite turns away.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tells the user what the field should hold and puts the cursor back into it.
void Refuse(DialogRef dialog, short item, short message)
{
    StdAlert(kPointDialogTexts, message);
    SelectDialogItemText(dialog, item, 0, kWholeText);
}

void SetName(unsigned char* name, const std::string& text)
{
    // name needs room for 32 bytes, the length byte and up to 31 characters; a text of 40
    // characters is cut to its first 31.
    const size_t length = std::min(text.size(), kNameLength);
    name[0] = UInt8(length);
    std::memcpy(name + 1, text.data(), length);
}

void ShowName(DialogRef dialog, short item, const unsigned char* name)
{
    Str255 text;
    std::memcpy(text, name, size_t(name[0]) + 1);
    BetterSetIText(dialog, item, text);
}

// The colour pop-up under the swatch; the colour chosen becomes the shared one, shown by the swatch and the picker.
void ChooseColour(DialogRef dialog, short swatch, short picker, short* marked)
{
    Rect box = DialogItemBox(dialog, swatch);
    InvertStandardColourSelector(&box);
    Point where = { box.bottom, short(box.left + 1) };
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // LocalToGlobal converts from the current port, so the dialog's port has to be current for
    // that call; the earlier port is put back before the pop-up runs.
    SetPortDialogPort(dialog);
    LocalToGlobal(&where);
    SetPort(savedPort);
    const long choice = PopUpColourPalette(where, kMarkerColourTable, &gCurrentPopUpColour, *marked);
    // A zero high word means that nothing was chosen, and the mark stays where it was; otherwise
    // the low word is the entry to mark next time.
    if (choice >> 16)
        *marked = short(choice & 0xFFFF);
    UpdateDialogItem(dialog, swatch);
    UpdateDialogItem(dialog, picker);
}

void SetRadioPair(DialogRef dialog, short on, short off)
{
    SetItemValue(dialog, on, 1);
    SetItemValue(dialog, off, 0);
}

short PartnerOf(short radio)
{
    switch (radio) {
    case kRandomItem:
        return kGridItem;
    case kGridItem:
        return kRandomItem;
    case kWholeTravelItem:
        return kWorkingAreaItem;
    default:
        return kWholeTravelItem;
    }
}

// The count field as a whole number limited to the most points a placement makes; an empty field is none.
std::optional<SInt16> CountIn(DialogRef dialog)
{
    const std::string text = FieldText(dialog, kCountItem);
    const std::string_view digits = Trimmed(text);
    // all_of is true for an empty range, so an empty field passes and ends as 0. A sign, a decimal
    // point or a space between digits gets the field refused.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros must not count towards the length test: "00012" becomes "12". For "000" or an
    // empty text find_first_not_of gives npos, which min turns into the text's size, leaving an
    // empty view.
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    // Five significant digits mean at least 10000, which is above the limit, so the parse below
    // sees at most four digits and cannot overflow.
    if (significant.size() > 4)
        return SInt16(XYAutoPlaceRec::kMaxCount);
    int count = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), count);
    return SInt16(std::min<int>(count, XYAutoPlaceRec::kMaxCount));
}

// One axis of a typed place: the value in micrometres when a move there stays where it is, else where the move
// would go. below and above are the typed place in stage units rounded down and up, low and high where the
// manager takes them: rounding outwards catches a place a fraction of a unit beyond either limit.
double InsideAxis(double typed, double units, long long below, long long above, SInt32 low, SInt32 high)
{
    if (low > below)
        return double(low) * units;
    // With units of 0.5 and an upper limit of 1000 units, a typed 500.2 is 1000.4 units: below is
    // 1000, above 1001. Rounded down it looks inside, but high comes back as 1000, less than 1001,
    // and the result is 500.0.
    if (high < above)
        return double(high) * units;
    return typed;
}

long long Below(double value)
{
    // The clamp has to come before the cast, because converting a double outside the range of long
    // long is undefined; a typed 1e300 becomes 9.0e15 first.
    return static_cast<long long>(std::floor(std::clamp(value, -kFarAway, kFarAway)));
}

long long Above(double value)
{
    return static_cast<long long>(std::ceil(std::clamp(value, -kFarAway, kFarAway)));
}

} // namespace

void ClampTypedPoint(CXYStageAutoModule& module, double* x, double* y)
{
    const double units = module.GetCoordinateUnits();
    // The negated comparison catches a NaN unit along with zero and negative ones before the
    // divisions below.
    if (!module.GetCurrentDevice() || !(units > 0))
        return;
    const double ux = *x / units, uy = *y / units;
    const XYStagePoint low = module.ClampedTarget(Below(ux), Below(uy));
    const XYStagePoint high = module.ClampedTarget(Above(ux), Above(uy));
    *x = InsideAxis(*x, units, Below(ux), Above(ux), low.x, high.x);
    *y = InsideAxis(*y, units, Below(uy), Above(uy), low.y, high.y);
}

bool DoAddPointDialog(short dialogID, XYPointInfoRec* record, CXYStageAutoModule* module)
{
    short marked = kFirstMarkedColour;
    std::string shownX, shownY;
    DialogSteps steps;
    steps.setUp = [&](DialogRef dialog) {
        SetUniversalUserItem(dialog, kPointFrame, FrameGrayRectUserItem);
        SetUniversalUserItem(dialog, kPointPicker, StylePickerUserItem);
        SetUniversalUserItem(dialog, kPointSwatch, StandardColourUserItem);
        SetFPItem(dialog, kXItem, float(record->x), 1);
        SetFPItem(dialog, kYItem, float(record->y), 1);
        // Read back from the field because accept compares texts to tell an edited field from an
        // untouched one: 12.34 is shown as 12.3, and only a text other than that counts as typed.
        shownX = FieldText(dialog, kXItem);
        shownY = FieldText(dialog, kYItem);
        ShowName(dialog, kNameItem, record->name);
        SelectDialogItemText(dialog, kNameItem, 0, kWholeText);
        gCurrentPopUpColour = record->colour;
        gCurPlotStyle = record->style;
    };
    steps.accept = [&](DialogRef dialog) {
        // A field left as it was shown keeps the record's own value: one decimal must not move an untouched point.
        const bool typedX = FieldText(dialog, kXItem) != shownX, typedY = FieldText(dialog, kYItem) != shownY;
        const std::optional<double> x = typedX ? NumberIn(dialog, kXItem) : record->x;
        if (!x) {
            Refuse(dialog, kXItem, kBadXText);
            return false;
        }
        const std::optional<double> y = typedY ? NumberIn(dialog, kYItem) : record->y;
        if (!y) {
            Refuse(dialog, kYItem, kBadYText);
            return false;
        }
        // ClampTypedPoint works on a pair, so an untouched axis goes through it too, but that
        // result is dropped below and the record's own value is kept.
        double insideX = *x, insideY = *y;
        if (module)
            ClampTypedPoint(*module, &insideX, &insideY);
        record->x = typedX ? insideX : *x;
        record->y = typedY ? insideY : *y;
        record->colour = gCurrentPopUpColour;
        record->style = UInt8(gCurPlotStyle & 0xFF);
        SetName(record->name, FieldText(dialog, kNameItem));
        return true;
    };
    steps.click = [&](DialogRef dialog, DialogItemIndex item) {
        if (item == kPointPicker)
            ClickStylePicker(dialog, item);
        else if (item == kPointSwatch)
            ChooseColour(dialog, kPointSwatch, kPointPicker, &marked);
    };
    return RunDialog(dialogID, { kPointFrame, kPointPicker, kPointSwatch }, steps);
}

bool DoAutoPlaceDialog(short dialogID, XYAutoPlaceRec* settings)
{
    short marked = kFirstMarkedColour;
    NewFieldInfo();
    // This guard outlives the RunDialog call, so the field info is released only after the dialog
    // itself has been disposed of, on an exception as well.
    ScopeGuard fields([] { DisposeFieldInfo(); });
    DialogSteps steps;
    // Unlike the point dialog, this one does not load the record's colour and style into the
    // shared globals: swatch and picker open with the values last used, and those are what OK
    // stores.
    steps.setUp = [&](DialogRef dialog) {
        SetUniversalUserItem(dialog, kPlacePicker, StylePickerUserItem);
        SetUniversalUserItem(dialog, kPlaceFrame, FrameGreyRectWithClip);
        SetUniversalUserItem(dialog, kPlaceSwatch, StandardColourUserItem);
        ShowName(dialog, kPrefixItem, settings->point.name);
        SetEditFieldType(dialog, kCountItem, kFieldDigits);
        SetItemValue(dialog, kCountItem, settings->count);
        SelectDialogItemText(dialog, kCountItem, 0, kWholeText);
        SetRadioPair(dialog, settings->random ? kRandomItem : kGridItem, settings->random ? kGridItem : kRandomItem);
        SetRadioPair(dialog, settings->inWorkingArea ? kWorkingAreaItem : kWholeTravelItem,
            settings->inWorkingArea ? kWholeTravelItem : kWorkingAreaItem);
    };
    steps.accept = [&](DialogRef dialog) {
        const std::optional<SInt16> count = CountIn(dialog);
        if (!count) {
            Refuse(dialog, kCountItem, kBadCountText);
            return false;
        }
        settings->point.colour = gCurrentPopUpColour;
        settings->point.style = UInt8(gCurPlotStyle & 0xFF);
        SetName(settings->point.name, FieldText(dialog, kPrefixItem));
        settings->count = *count;
        // Reading one radio of each pair is enough, since SetRadioPair sets the two to opposite
        // values.
        settings->random = GetItemValue(dialog, kRandomItem) == 1;
        settings->inWorkingArea = GetItemValue(dialog, kWorkingAreaItem) == 1;
        return true;
    };
    steps.click = [&](DialogRef dialog, DialogItemIndex item) {
        switch (item) {
        case kRandomItem:
        case kGridItem:
        case kWholeTravelItem:
        case kWorkingAreaItem:
            SetRadioPair(dialog, item, PartnerOf(item));
            break;
        case kPlacePicker:
            ClickStylePicker(dialog, item);
            break;
        case kPlaceSwatch:
            ChooseColour(dialog, kPlaceSwatch, kPlacePicker, &marked);
            break;
        default:
            break;
        }
    };
    return RunDialog(dialogID, { kPlacePicker, kPlaceFrame, kPlaceSwatch }, steps);
}

void AppendPlacedPoints(CXYStageAutoModule& module, CArray& list, const XYAutoPlaceRec& settings)
{
    XYStagePoint minimum, maximum;
    if (settings.inWorkingArea)
        module.GetWorkingArea(&minimum, &maximum);
    else
        module.GetStageLimits(&minimum, &maximum);
    // LongRect is filled in the order top, left, bottom, right, hence y before x.
    const LongRect area = { minimum.y, minimum.x, maximum.y, maximum.x };
    for (XYPointInfoRec& point : settings.Place(area, module.GetCoordinateUnits()))
        list.Add(&point);
}
