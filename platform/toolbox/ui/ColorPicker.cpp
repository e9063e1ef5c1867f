/*
 * Runs a modal dialog in which a colour is typed as three numbers. GetColor builds the dialog in
 * memory through Items and MakeDialog, fills the fields from the starting colour and loops on
 * ModalDialog until Cancel is hit or OK finds three valid numbers. ReadFields and FieldNumber do
 * the checking, and the caller's colour is written only after the dialog is gone and was accepted.
 */
#include "toolbox/ui/ColorPicker.h"

#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/DialogItemList.h"
#include "toolbox/ui/Dialogs.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using toolbox::DialogItemList;
using toolbox::DialogItemSpec;

// Item numbers are positions in the list Items builds, counted from 1: the buttons are 1 and 2,
// the prompt 3, then each label comes just before its field (4 and 5, 6 and 7, 8 and 9). Adding or
// moving an item there means changing these.
enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kRedField = 5, kGreenField = 7, kBlueField = 9 };

constexpr std::array<DialogItemIndex, 3> kFields = { kRedField, kGreenField, kBlueField };
constexpr SInt16 kWidth = 300;
constexpr SInt16 kHeight = 144;
constexpr Point kStandardPlace = { 80, 120 }; // v, h
constexpr UInt32 kLargestComponent = 65535;
constexpr UInt8 kTitle[] = { 6, 'C', 'o', 'l', 'o', 'u', 'r' };

// Takes the sides as left, top, right, bottom, while Rect stores them as top, left, bottom, right.
DialogItemSpec Item(UInt8 type, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom, const std::string& text = {})
{
    DialogItemSpec spec;
    spec.type = type;
    spec.bounds = Rect { top, left, bottom, right };
    spec.text = text;
    return spec;
}

std::vector<DialogItemSpec> Items(ConstStr255Param prompt)
{
    std::string promptText = prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : "";
    std::vector<DialogItemSpec> items = {
        Item(ctrlItem + btnCtrl, 210, 110, 290, 130, "OK"),
        Item(ctrlItem + btnCtrl, 120, 110, 200, 130, "Cancel"),
        Item(statText | itemDisable, 12, 8, 290, 40, promptText),
    };
    const char* labels[] = { "Red:", "Green:", "Blue:" };
    for (SInt16 row = 0; row < 3; ++row) {
        // Rows start at 44, 64 and 84 and are 16 high, so the last ends at 100, above the buttons
        // at 110.
        SInt16 top = SInt16(44 + 20 * row);
        items.push_back(Item(statText | itemDisable, 12, top, 70, SInt16(top + 16), labels[row]));
        items.push_back(Item(editText, 80, top, 150, SInt16(top + 16)));
    }
    return items;
}

DialogRef MakeDialog(Point where, ConstStr255Param prompt)
{
    std::vector<UInt8> bytes = DialogItemList::Flatten(Items(prompt));
    Handle list = NewHandle(Size(bytes.size()));
    if (!list)
        return nullptr;
    std::memcpy(*list, bytes.data(), bytes.size());
    bool placeItself = (where.h == 0 && where.v == 0) || (where.h == -1 && where.v == -1);
    Point place = placeItself ? kStandardPlace : where;
    Rect bounds = { place.v, place.h, SInt16(place.v + kHeight), SInt16(place.h + kWidth) };
    // WindowRef(-1) puts the new window in front of all others.
    DialogRef dialog = NewColorDialog(nullptr, &bounds, kTitle, true, movableDBoxProc, WindowRef(-1), false, 0, list);
    DisposeHandle(list);
    return dialog;
}

void SetFieldNumber(DialogRef dialog, DialogItemIndex field, UInt16 value)
{
    // At most five digits, since the value is a UInt16, so the text and its length byte fit easily
    // in a Str255.
    std::string digits = std::to_string(value);
    Str255 text;
    text[0] = UInt8(digits.size());
    std::memcpy(text + 1, digits.data(), digits.size());
    DialogItemType type;
    Handle item;
    Rect box;
    GetDialogItem(dialog, field, &type, &item, &box);
    SetDialogItemText(item, text);
}

// The field's whole number when it is one from 0 to 65535 (spaces around it allowed).
std::optional<UInt16> FieldNumber(DialogRef dialog, DialogItemIndex field)
{
    DialogItemType type;
    Handle item;
    Rect box;
    GetDialogItem(dialog, field, &type, &item, &box);
    Str255 text;
    GetDialogItemText(item, text);
    std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    UInt32 value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + UInt32(s[i] - '0');
        // Checking after each digit keeps the sum from overflowing: value is at most 65535 before
        // the next step, which makes at most 655359. For "65536" the last step gives 6553 * 10 +
        // 6, one too many, and the field is refused.
        if (value > kLargestComponent)
            return std::nullopt;
    }
    return UInt16(value);
}

// The colour of the fields, or the first field in error selected and false.
bool ReadFields(DialogRef dialog, RGBColor* colour)
{
    std::array<UInt16, 3> components {};
    for (size_t i = 0; i < kFields.size(); ++i) {
        std::optional<UInt16> value = FieldNumber(dialog, kFields[i]);
        if (!value) {
            SysBeep(1);
            SelectDialogItemText(dialog, kFields[i], 0, 32767);
            return false;
        }
        // Collected apart from colour, so a bad blue field does not leave red and green half
        // written in the caller's colour.
        components[i] = *value;
    }
    *colour = { components[0], components[1], components[2] };
    return true;
}

} // namespace

Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor)
{
    // A null colour pointer, or a dialog that cannot be made, gives the same false as a cancel.
    if (!inColor || !outColor)
        return false;
    DialogRef dialog = MakeDialog(where, prompt);
    if (!dialog)
        return false;
    SetFieldNumber(dialog, kRedField, inColor->red);
    SetFieldNumber(dialog, kGreenField, inColor->green);
    SetFieldNumber(dialog, kBlueField, inColor->blue);
    SelectDialogItemText(dialog, kRedField, 0, 32767);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    RGBColor chosen = *inColor;
    bool accepted = false;
    for (;;) {
        DialogItemIndex hit = 0;
        ModalDialog(nullptr, &hit);
        if (hit == kCancelItem)
            break;
        // When ReadFields fails the loop goes round again with the dialog still open; hits on
        // other items are ignored in the same way.
        if (hit == kOKItem && ReadFields(dialog, &chosen)) {
            accepted = true;
            break;
        }
    }
    DisposeDialog(dialog);
    if (accepted)
        *outColor = chosen;
    return accepted;
}
