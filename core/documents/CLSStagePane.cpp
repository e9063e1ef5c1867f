/*
 * Builds one row of selection criteria and converts it to and from a tStageInfo record. The
 * property number decides the rest of the row: changing it deletes the old qualifier pop-up and
 * value controls and makes the set that suits the new one. Controls the present property does not
 * use are null. Menu items become stored codes through tables that are searched in both
 * directions, so a table and its menu must keep the same order. Loading a record sets the property
 * first, because the other controls exist only after that.
 */
#include "documents/CLSStagePane.h"

#include "controls/CDialogText.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CIntegerText.h"
#include "controls/CMicroPopupPane.h"
#include "controls/CNeoArrowButton.h"
#include "controls/CTimeEdit.h"
#include "documents/LayerSelectInfo.h"
#include "views/CWindow.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

enum : short { kPopupWidth = 140, kValueWidth = 145, kPopupHeight = 22, kJoinWidth = 22 };
// The qualifier pop-up begins 7 pixels after the 140 wide property pop-up. The number field ends
// at 300 + 125 = 425 and its arrows begin at 429; the time control ends at 395 and its arrows
// begin at 400.
enum : short { kQualifierH = 147, kValueH = 300, kNumberArrowsH = 429, kTimeArrowsH = 400 };
enum : short { kUpIcon = 352, kUpPressedIcon = 353, kDownPressedIcon = 354 };
// These items must match the places of codes 14 and 15 in the number table, which SetStageParams
// tests for the same purpose.
enum : short { kEvenItem = 7, kOddItem = 8 };

// Entry n - 1 of codes belongs to item n of the menu.
struct QualifierTable {
    short menu;
    std::vector<short> codes;
};

// Codes are shared between menus but items are not: code 4 is item 4 of the name menu and item 1
// of the other three.
const QualifierTable kQualifierTables[]
    = { { CLSStagePane::kNameQualifiers, { 1, 2, 3, 4, 5, 6 } }, { CLSStagePane::kChoiceQualifiers, { 4, 5 } },
          { CLSStagePane::kNumberQualifiers, { 4, 5, 7, 8, 9, 10, 14, 15, 16, 17, 18 } },
          { CLSStagePane::kTimeQualifiers, { 4, 12, 13 } } };

// Item 2 is type 2 but item 3 is type 1. The closing -1 is item 13, so kNoTypeItem has to change
// if the list grows.
constexpr short kItemTypes[] = { 0, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 14, -1 };

// Copying bytes avoids any need for params to be aligned for T. The value is kept in the machine's
// own byte order.
template <class T> void Store(UInt8* params, T value)
{
    std::memcpy(params, &value, sizeof value);
}

// T has to be the type that Store used for the same property, or the wrong number of bytes is
// read.
template <class T> T Load(const UInt8* params)
{
    T value;
    std::memcpy(&value, params, sizeof value);
    return value;
}

} // namespace

// Item 7 of the number menu gives 14. The range test also covers item 0, which GetStageParams
// passes when there is no qualifier pop-up.
short CLSStagePane::QualifierOfItem(short menu, short item)
{
    for (const QualifierTable& table : kQualifierTables) {
        if (table.menu == menu)
            return item >= 1 && item <= short(table.codes.size()) ? table.codes[size_t(item - 1)] : short(0);
    }
    return 0;
}

// Code 12 in the time menu gives item 2. The 0 for an unknown code lets SetStageParams leave the
// pop-up as it is.
short CLSStagePane::ItemOfQualifier(short menu, short qualifier)
{
    for (const QualifierTable& table : kQualifierTables) {
        if (table.menu != menu)
            continue;
        for (size_t n = 0; n < table.codes.size(); ++n) {
            if (table.codes[n] == qualifier)
                return short(n + 1);
        }
    }
    return 0;
}

// Item 12 gives type 14; an item out of range gives -1, the same as the last item.
short CLSStagePane::TypeOfItem(short item)
{
    return item >= 1 && item <= short(std::size(kItemTypes)) ? kItemTypes[item - 1] : short(-1);
}

// Type 3 is not in the list, so it gives item 13, as -1 does.
short CLSStagePane::ItemOfType(short type)
{
    for (short n = 0; n < short(std::size(kItemTypes)); ++n) {
        if (kItemTypes[n] == type)
            return short(n + 1);
    }
    return kNoTypeItem;
}

// Only the two pop-ups that every row has are made here. The property starts at 0, which
// SetProperty does not accept as a choice, so the first valid property differs from it and builds
// the remaining controls.
CLSStagePane::CLSStagePane(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , itsPropertyPopup(nullptr)
    , itsJoinPopup(nullptr)
    , itsQualifierPopup(nullptr)
    , itsValuePopup(nullptr)
    , itsValueText(nullptr)
    , itsArrows(nullptr)
    , itsTimeEdit(nullptr)
    , property(0)
{
    SetWantsClicks(true);
    itsPropertyPopup
        = new (std::nothrow) CFixedWidthPopupPane(kPropertyMenu, this, this, kPopupWidth, kPopupHeight, 0, 2);
    FailIfNull(itsPropertyPopup);
    // The command has the same number as the menu, and DoCommand switches on it.
    itsPropertyPopup->SetClickCmd(kPropertyMenu);
    itsJoinPopup = new (std::nothrow)
        CMicroPopupPane(kJoinMenu, this, this, kJoinWidth, kPopupHeight, short(width - kJoinWidth), 2);
    FailIfNull(itsJoinPopup);
    itsJoinPopup->SetClickCmd(kJoinMenu);
}

short CLSStagePane::GetProperty()
{
    return property;
}

void CLSStagePane::SetProperty(short newProperty)
{
    // Choosing the present property again returns here, so the values already entered in the row
    // are kept.
    if (newProperty < 1 || newProperty > kLastProperty || newProperty == property)
        return;
    // The new number must be stored before InstallQualifierMenus, which picks the controls from
    // it.
    property = newProperty;
    itsPropertyPopup->SetSelectedItem(newProperty, false);
    InstallQualifierMenus();
    Refresh();
}

short CLSStagePane::QualifierMenu() const
{
    switch (property) {
    case 1:
        return kNameQualifiers;
    case 2:
    case 6:
        return kChoiceQualifiers;
    case 3:
        return kTimeQualifiers;
    case 4:
    case 5:
    case 7:
        return kNumberQualifiers;
    // Property 0, a row not yet given a property, has no qualifier menu.
    default:
        return 0;
    }
}

void CLSStagePane::DeleteObjects()
{
    // The field gives up the keyboard before it is deleted, so keys are not sent to a dead object.
    if (itsValueText)
        itsValueText->BecomeGopher(false);
    delete itsQualifierPopup;
    delete itsValuePopup;
    delete itsValueText;
    delete itsArrows;
    delete itsTimeEdit;
    // With the pointers cleared, a second call does nothing harmful, and the methods that test
    // them see that the controls are gone.
    itsQualifierPopup = nullptr;
    itsValuePopup = nullptr;
    itsValueText = nullptr;
    itsArrows = nullptr;
    itsTimeEdit = nullptr;
}

// The number field is 20 pixels narrower than the text field, 125 against 145, to leave room for
// the arrows. Either one becomes the keyboard target at once.
void CLSStagePane::MakeValueText(Boolean integer)
{
    if (integer) {
        // Supervised by the dialog window, which takes the Return and Tab keys the field passes on.
        itsValueText = new CIntegerText(this, GetWindow(), 125, 16, kValueH, 6, sizFIXEDSTICKY, sizFIXEDSTICKY, -1,
            false, false, 12, INT32_MIN, INT32_MAX, 1, false);
    } else {
        itsValueText = new CDialogText(this, GetWindow(), kValueWidth, 16, kValueH, 6, sizFIXEDSTICKY, sizFIXEDSTICKY,
            -1, false, false, 255, false);
    }
    itsValueText->BecomeGopher(true);
}

void CLSStagePane::MakeArrows(short h)
{
    itsArrows = new CNeoArrowButton(this, this, h, 2, kUpIcon, kUpPressedIcon, kDownPressedIcon);
    itsArrows->SetClickCmd(kUpCommand, kDownCommand);
    itsArrows->SetRepeatAccelerator(1);
}

void CLSStagePane::InstallQualifierMenus()
{
    // The old controls go even when the new property turns out to have no menu.
    DeleteObjects();
    short menu = QualifierMenu();
    if (!menu)
        return;
    itsQualifierPopup
        = new (std::nothrow) CFixedWidthPopupPane(menu, this, this, kPopupWidth, kPopupHeight, kQualifierH, 2);
    FailIfNull(itsQualifierPopup);
    itsQualifierPopup->SetClickCmd(menu);
    switch (property) {
    case 1:
        MakeValueText(false);
        break;
    case 2:
    case 6: {
        short values = property == 2 ? kTypeValues : kLockedValues;
        itsValuePopup
            = new (std::nothrow) CFixedWidthPopupPane(values, this, this, kValueWidth, kPopupHeight, kValueH, 2);
        FailIfNull(itsValuePopup);
        itsValuePopup->SetTitleWidth(0);
        itsValuePopup->SetClickCmd(values);
        break;
    }
    case 3:
        itsTimeEdit = new CTimeEdit(this, GetWindow(), 95, 20, kValueH, 5);
        MakeArrows(kTimeArrowsH);
        break;
    // Only properties 4, 5 and 7 get here, since property 0 has already returned for want of a
    // menu.
    default:
        MakeValueText(true);
        MakeArrows(kNumberArrowsH);
        break;
    }
}

// Hiding keeps the field and its number, so the value returns when another qualifier is chosen,
// and GetStageParams stores it even while hidden.
void CLSStagePane::ShowNumberField(Boolean show)
{
    if (!itsValueText)
        return;
    if (!show) {
        itsValueText->Hide();
        if (itsArrows)
            itsArrows->Hide();
        return;
    }
    itsValueText->Show();
    if (itsArrows)
        itsArrows->Show();
    itsValueText->BecomeGopher(true);
    // With the whole number selected, typing replaces it.
    itsValueText->SelectAll(true);
}

// A hidden pop-up keeps its choice, and GetStageParams stores that too for the last row.
void CLSStagePane::HideShowAORMenu(Boolean show)
{
    if (show)
        itsJoinPopup->Show();
    else
        itsJoinPopup->Hide();
}

void CLSStagePane::DoCommand(long command)
{
    switch (command) {
    case kPropertyMenu:
        SetProperty(itsPropertyPopup->GetSelectedItem());
        break;
    case kNumberQualifiers:
        if (itsQualifierPopup) {
            short item = itsQualifierPopup->GetSelectedItem();
            // The tests for even and odd take no number, so the field and its arrows are hidden
            // for them.
            ShowNumberField(item != kEvenItem && item != kOddItem);
        }
        break;
    // kLockedValues has the same number as kUpCommand, so a choice in that pop-up also arrives
    // here. Property 6 has neither a number field nor a time control, and the command then changes
    // nothing.
    case kUpCommand:
    case kDownCommand: {
        Boolean up = command == kUpCommand;
        if (auto* number = dynamic_cast<CIntegerText*>(itsValueText)) {
            number->SetIntValue(number->GetIntValue() + (up ? 1 : -1));
            number->Refresh();
        } else if (itsTimeEdit) {
            itsTimeEdit->IncDecCurEdit(up);
        }
        break;
    }
    default:
        // The other pop-ups' choices are read when the dialog ends.
        break;
    }
}

// Writes only what the present property supplies, so the caller should pass a cleared record. With
// property 0, just the property and the join are set.
void CLSStagePane::GetStageParams(tStageInfo* stage)
{
    stage->property = property;
    // Items count from 1 and the stored join from 0: the first item is stored as 0. SetStageParams
    // adds the 1 back.
    stage->join = SInt16(itsJoinPopup->GetSelectedItem() - 1);
    short menu = QualifierMenu();
    short item = itsQualifierPopup ? itsQualifierPopup->GetSelectedItem() : short(0);
    switch (property) {
    case 1:
        stage->kind = kStageText;
        if (itsQualifierPopup && itsValueText) {
            stage->qualifier = QualifierOfItem(menu, item);
            Str255 text;
            itsValueText->GetTextString(text);
            // The record holds 63 characters of a name: a longer one is cut.
            stage->params[0] = UInt8(std::min<short>(text[0], kLongestStageText));
            // The name is stored as a length byte followed by its characters, so one of 5
            // characters fills 6 bytes of params.
            std::memcpy(stage->params + 1, text + 1, stage->params[0]);
        }
        break;
    case 2:
        stage->qualifier = QualifierOfItem(menu, item);
        stage->kind = kStageShort;
        Store<SInt16>(stage->params, itsValuePopup ? TypeOfItem(itsValuePopup->GetSelectedItem()) : short(-1));
        break;
    case 3: {
        stage->qualifier = QualifierOfItem(menu, item);
        stage->kind = kStageTime;
        long long time = 0;
        if (itsTimeEdit)
            itsTimeEdit->GetTimeValue(&time);
        Store<SInt64>(stage->params, SInt64(time));
        break;
    }
    case 4:
    case 5:
    case 7: {
        stage->qualifier = QualifierOfItem(menu, item);
        stage->kind = kStageLong;
        auto* number = dynamic_cast<CIntegerText*>(itsValueText);
        Store<SInt32>(stage->params, number ? SInt32(number->GetIntValue()) : 0);
        break;
    }
    case 6:
        stage->qualifier = QualifierOfItem(menu, item);
        stage->kind = kStageShort;
        // Property 6 stores a constant 1, matched by item 1 in SetStageParams; what varies in the
        // record is the qualifier.
        Store<SInt16>(stage->params, 1);
        break;
    default:
        break;
    }
}

void CLSStagePane::SetStageParams(const tStageInfo* stage)
{
    // This may replace all the value controls, so the pointers below are tested only after it.
    SetProperty(stage->property);
    itsJoinPopup->SetSelectedItem(short(stage->join + 1), false);
    short menu = QualifierMenu();
    if (itsQualifierPopup) {
        short item = ItemOfQualifier(menu, stage->qualifier);
        if (item > 0)
            itsQualifierPopup->SetSelectedItem(item, false);
    }
    switch (property) {
    case 1:
        if (itsValueText) {
            Str255 text;
            // Limiting the stored length keeps the copy inside the record whatever its first byte
            // says.
            text[0] = UInt8(std::min<short>(stage->params[0], kLongestStageText));
            std::memcpy(text + 1, stage->params + 1, text[0]);
            itsValueText->SetTextString(text);
        }
        break;
    case 2:
        if (itsValuePopup)
            itsValuePopup->SetSelectedItem(ItemOfType(Load<SInt16>(stage->params)), false);
        break;
    case 3:
        if (itsTimeEdit) {
            long long time = Load<SInt64>(stage->params);
            itsTimeEdit->SetTimeValue(&time);
        }
        break;
    case 6:
        if (itsValuePopup)
            itsValuePopup->SetSelectedItem(1, false);
        break;
    default:
        if (auto* number = dynamic_cast<CIntegerText*>(itsValueText))
            number->SetIntValue(Load<SInt32>(stage->params));
        // Does for a loaded record what DoCommand does for a chosen item: codes 14 and 15 are
        // items 7 and 8.
        if (stage->qualifier == 14 || stage->qualifier == 15)
            ShowNumberField(false);
        break;
    }
}
