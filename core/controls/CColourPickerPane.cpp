/*
 * Shows a colour swatch and lets a click choose another colour from a pop-up of table entries. The
 * stored colour and the selection belong together: a colour set by code goes through an inverse
 * table to the nearest entry, while a click or a template takes an entry directly. A table held by
 * the pane wins over the resource number. SetColour, SetColourTable and DoClick update this state
 * before they broadcast it.
 */
#include "controls/CColourPickerPane.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/ColourPopUp.h"

TCL_DEFINE_CLASS_INFO(CColourPickerPane)

namespace {

constexpr long kColourChanged = 'cOLR';
constexpr short kDefaultCTabID = 8;
constexpr short kSwatchHeight = 20;
constexpr short kTemplateCTabID = 22;
constexpr short kTemplateSelection = 24;
// Bits per component of the inverse table the matching looks colours up in.
constexpr short kInverseRes = 4;

constexpr short kCoolSide = 16;
constexpr UInt16 kCoolHueStep = 4095;
constexpr UInt16 kCoolTopLightness = 0xEEEE;
constexpr UInt16 kCoolLightnessStep = 3805;

CTabHandle CopyOf(CTabHandle table)
{
    // HandToHand replaces the handle variable with the new copy, so the caller's table stays
    // untouched.
    Handle copy = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&copy));
    return reinterpret_cast<CTabHandle>(copy);
}

} // namespace

CColourPickerPane::CColourPickerPane()
{
    CommonInit();
}

CColourPickerPane::CColourPickerPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    CommonInit();
    SetWantsClicks(true);
}

CColourPickerPane::~CColourPickerPane()
{
    // Passing null frees the held table and returns before any broadcast.
    SetColourTable(nullptr);
    if (inverseTable)
        DisposeHandle(reinterpret_cast<Handle>(inverseTable));
}

void CColourPickerPane::CommonInit()
{
    colour = RGBColor { 0xFFFF, 0xFFFF, 0xFFFF };
    cTabID = kDefaultCTabID;
    selection = 0;
    colourTable = nullptr;
    inverseTable = nullptr;
}

// ---- Colour and table ----------------------------------------------------------------------------------------

void CColourPickerPane::GetColour(RGBColor* out)
{
    *out = colour;
}

void CColourPickerPane::SetColour(const RGBColor* newColour)
{
    colour = *newColour;
    // The match replaces the stored colour, so GetColour may return something other than what was
    // set.
    FindBestRGBMatch(&colour);
    Announce();
    Refresh();
}

void CColourPickerPane::SetCTabID(short id)
{
    cTabID = id;
}

void CColourPickerPane::SetColourTable(CTabHandle table)
{
    // Copied first: table may be the one held.
    CTabHandle copy = table ? CopyOf(table) : nullptr;
    DisposeCTable(colourTable);
    colourTable = copy;
    if (!table)
        return;
    FindBestRGBMatch(&colour);
    Announce();
    Refresh();
}

void CColourPickerPane::Announce()
{
    BroadcastChange(kColourChanged, &colour);
}

ITabHandle CColourPickerPane::InverseOf(CTabHandle table)
{
    // The seed identifies the table's set of colours, so equal seed and resolution mean the
    // inverse table need not be built again.
    if (inverseTable && (**inverseTable).iTabSeed == (**table).ctSeed && (**inverseTable).iTabRes == kInverseRes)
        return inverseTable;
    if (!inverseTable)
        inverseTable = reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab)));
    if (!inverseTable)
        return nullptr;
    // MakeITable resizes the handle itself, so the small first allocation is enough.
    MakeITable(table, inverseTable, kInverseRes);
    if (QDError() != noErr) {
        // After an error the inverse table is dropped, so the next call starts afresh.
        DisposeHandle(reinterpret_cast<Handle>(inverseTable));
        inverseTable = nullptr;
    }
    return inverseTable;
}

void CColourPickerPane::FindBestRGBMatch(RGBColor* match)
{
    CTabHandle table = colourTable;
    CTabHandle loaded = nullptr;
    if (!table) {
        loaded = GetCTable(cTabID);
        if (!loaded)
            return;
        table = loaded;
    }
    ITabHandle inverse = InverseOf(table);
    if (!inverse) {
        // Kept rather than loaded again on every call.
        if (loaded)
            colourTable = loaded;
        return;
    }
    // The top four bits of each component form the index, so the shifts must agree with
    // kInverseRes. Red 0xFFFF, green 0x8000 and blue 0 give 0xF80, cell 3968.
    long cell = (long(match->red >> 12) << 8) | (long(match->green >> 12) << 4) | long(match->blue >> 12);
    short entry = (**inverse).iTTable[cell];
    // ctSize is the last index, not the count. The selection counts from 1, so entry 0 is item 1.
    if (entry <= (**table).ctSize) {
        *match = (**table).ctTable[entry].rgb;
        selection = short(entry + 1);
    }
    if (loaded)
        DisposeCTable(loaded);
}

CTabHandle CColourPickerPane::MakeCoolCTable()
{
    constexpr short kEntries = kCoolSide * kCoolSide;
    // ColorTable declares room for one entry, so the size is the offset of the array plus 256
    // entries.
    auto table = reinterpret_cast<CTabHandle>(
        NewHandleClear(Size(offsetof(ColorTable, ctTable) + kEntries * sizeof(ColorSpec))));
    if (!table)
        return nullptr;
    (**table).ctSeed = GetCTSeed();
    (**table).ctSize = kEntries - 1;
    for (short row = 0; row < kCoolSide; ++row) {
        for (short column = 0; column < kCoolSide; ++column) {
            // Row 2 of column 3 lands at entry 50; neighbours along a row lie 16 entries apart.
            short entry = short(row + kCoolSide * column);
            RGBColor rgb;
            if (column < kCoolSide - 1) {
                // Hue runs from 0 to 61425, stopping short of the full circle so that the first
                // hue does not come twice. Lightness falls from 61166 to 7896.
                HSLColor hsl { UInt16(row * kCoolHueStep), 0xFFFF,
                    UInt16(kCoolTopLightness - column * kCoolLightnessStep) };
                HSL2RGB(&hsl, &rgb);
            } else {
                // The last column runs from white at 65535 down to a dark grey at 4110.
                UInt16 grey = UInt16(0xFFFF - row * kCoolHueStep);
                rgb = RGBColor { grey, grey, grey };
            }
            (**table).ctTable[entry] = ColorSpec { entry, rgb };
        }
    }
    return table;
}

// ---- Drawing and clicks --------------------------------------------------------------------------------------

void CColourPickerPane::DrawSwatch(bool pressed)
{
    Rect swatch;
    FrameToQDR(&frame, &swatch);
    swatch.bottom = short(swatch.top + kSwatchHeight);
    DrawStandardColourSelector(&swatch, &colour, pressed, IsActive() && IsViewEnabled());
}

void CColourPickerPane::Draw(const Rect*)
{
    DrawSwatch(false);
}

void CColourPickerPane::DoClick(Point, short, long)
{
    Prepare(true);
    DrawSwatch(true);
    Rect global;
    FrameToGlobalR(&frame, &global);
    Point where { global.bottom, short(global.left + 1) };
    // The pop-up works on a copy, so a click without a choice leaves the stored colour alone.
    RGBColor chosen = colour;
    long choice = colourTable ? PopUpColourTable(where, colourTable, &chosen, selection)
                              : PopUpColourPalette(where, cTabID, &chosen, selection);
    // The pop-up may have changed the port, so it is prepared again before the swatch is drawn
    // released.
    Prepare(true);
    DrawSwatch(false);
    // The low word is the item and the high word the menu: item 3 of menu 5 is 327683, and the
    // supervisor gets the command -327683.
    short item = short(choice & 0xFFFF);
    if (item <= 0)
        return;
    colour = chosen;
    selection = item;
    Refresh();
    Announce();
    if (itsSupervisor)
        itsSupervisor->DoCommand(-choice);
}

void CColourPickerPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    cTabID = toolbox::LoadSignedBE16(viewTemplate + kTemplateCTabID);
    short chosen = toolbox::LoadSignedBE16(viewTemplate + kTemplateSelection);
    CTabHandle table = GetCTable(cTabID);
    if (!table)
        return;
    // The pane takes a copy, so the loaded table still belongs to this method and is freed at its
    // end.
    SetColourTable(table);
    // The template's item shows its colour, not the nearest match of the white a new pane starts with.
    if (chosen >= 1 && chosen <= (**table).ctSize + 1) {
        selection = chosen;
        colour = (**table).ctTable[chosen - 1].rgb;
    }
    DisposeCTable(table);
}
