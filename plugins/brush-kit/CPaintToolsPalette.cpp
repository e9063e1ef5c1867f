/*
 * Builds the paint palette at fixed positions and splits its commands between the paint module and
 * the base palette. The constructor sets the icon and title, places the tool bar, then makes the
 * option panes from the table of places, giving each a four-character ID and hiding it. The IDs
 * are how the rest of the kit reaches a pane: the text tool looks up 'TXTX' and 'FILL', so both
 * sides must agree on them. Several places overlap, so panes that share a spot are not meant to be
 * visible together.
 */
#include "CPaintToolsPalette.h"

#include "CAirbrushPickerPane.h"
#include "CArrowHeadsPane.h"
#include "CBrushPickerPane.h"
#include "CColourSelectorPane.h"
#include "CFillSelectorPane.h"
#include "CLineSelectorPane.h"
#include "CPaintToolsModule.h"
#include "CPolyPickerPane.h"
#include "CRRPickerPane.h"
#include "CStampToolPane.h"
#include "CTextPickerPane.h"

#include "controls/CBetterCheckBox.h"
#include "controls/CColourTextPane.h"
#include "controls/CToolBarPane.h"
#include "foundation/CBetterString.h"
#include "plugin-host/CPlugLoader.h"
#include "views/C3DPaneBorder.h"
#include "views/CPaneBorder.h"

namespace {

constexpr long kSignature = 'pTOL';
// Added to the module's resource base to find its string list; the three title numbers that follow
// are positions in that list.
constexpr short kPaletteTexts = 1;
constexpr short kTitleText = 1;
constexpr short kStampTextTitle = 4;
constexpr short kTransparentLayerTitle = 5;
constexpr long kTransparentLayerCommand = 'TrLr';
constexpr short kPanesLeft = 122;

// The position comes before the size here, while the pane constructors take the size first, so the
// fields change order at each call.
struct PanePlace {
    OSType id;
    short h, v, width, height;
};

// The back swatch first, so that the fore swatch lies over it.
constexpr PanePlace kColourPanes[] = { { 'BACK', kPanesLeft + 16, 20, 28, 28 }, { 'FORE', kPanesLeft, 4, 28, 28 },
    { 'LINE', kPanesLeft + 50, 4, 24, 24 } };
constexpr PanePlace kFillPane { 'FILL', 4, 100, 70, 40 };
constexpr PanePlace kBrushPane { 'BRSH', 80, 100, 110, 70 };
constexpr PanePlace kLinePane { 'LPIK', 4, 100, 70, 80 };
constexpr PanePlace kAirbrushPane { 'AIRB', 80, 100, 110, 70 };
constexpr PanePlace kArrowPane { 'ARRO', 80, 100, 50, 77 };
constexpr PanePlace kCornerPane { 'RRRR', 80, 100, 50, 50 };
constexpr PanePlace kPolygonPane { 'POLY', 80, 100, 50, 77 };
constexpr PanePlace kStampPane { 'STMP', 4, 100, 151, 84 };
constexpr PanePlace kTextPane { 'TXTX', 4, 100, 100, 84 };
// The density-calibration stamp's text colour and its box for a transparent layer.
constexpr PanePlace kStampTextLabel { 'CLBL', 9, 113, 53, 12 };
constexpr PanePlace kStampTextColour { 'FGCL', 64, 108, 45, 24 };
constexpr PanePlace kTransparentLayerBox { 'MLCB', 9, 144, 126, 12 };
constexpr short kToolBarBorder = 207;
constexpr short kPaletteFont = 3, kPaletteSize = 9;

// Hands back the pane it was given, so that a pane can be made, given its ID and hidden in one
// expression.
template <class P> P* Hidden(P* pane, OSType id)
{
    pane->SetID(long(id));
    pane->Hide();
    return pane;
}

// An option pane framed on all four sides with a one-pixel shadow.
template <class P> P* Bordered(P* pane, OSType id)
{
    auto* border = new CPaneBorder(CPaneBorder::kFramed);
    border->SetShadow(1, 1, 1, 1);
    pane->SetBorder(border);
    return Hidden(pane, id);
}

} // namespace

CPaintToolsPalette::CPaintToolsPalette(CPaletteDock* dock, CPaintToolsModule* module)
    : CPIPalette(dock, module)
{
    SetSignature(kSignature);
    SetIcon(module->GetResBase());
    SetWantsServices(false, false);
    CPlugLoader own(module);
    Str255 title;
    CBetterString(short(module->GetResBase() + kPaletteTexts), kTitleText).GetPStr(title);
    SetPaletteTitle(title);

    CPane* main = GetMainPane();
    itsToolBar = new CToolBarPane(main, this, module->GetResBase());
    itsToolBar->SetBorder(new C3DPaneBorder(kToolBarBorder));
    itsToolBar->Place(4, 4, false);
    // The table's order decides which swatch lies on top: across, back covers 138 to 166 and fore
    // 122 to 150, and down, 20 to 48 and 4 to 32, so they share a 12-pixel square.
    for (const PanePlace& p : kColourPanes)
        Hidden(new CColourSelectorPane(main, module, p.width, p.height, p.h, p.v), p.id);
    Bordered(
        new CFillSelectorPane(main, module, kFillPane.width, kFillPane.height, kFillPane.h, kFillPane.v), kFillPane.id);
    Bordered(new CBrushPickerPane(main, module, kBrushPane.width, kBrushPane.height, kBrushPane.h, kBrushPane.v),
        kBrushPane.id);
    Bordered(
        new CLineSelectorPane(main, module, kLinePane.width, kLinePane.height, kLinePane.h, kLinePane.v), kLinePane.id);
    Bordered(new CAirbrushPickerPane(
                 main, module, kAirbrushPane.width, kAirbrushPane.height, kAirbrushPane.h, kAirbrushPane.v),
        kAirbrushPane.id);
    Bordered(new CArrowHeadsPane(main, module, kArrowPane.width, kArrowPane.height, kArrowPane.h, kArrowPane.v),
        kArrowPane.id);
    Bordered(new CRRPickerPane(main, module, kCornerPane.width, kCornerPane.height, kCornerPane.h, kCornerPane.v),
        kCornerPane.id);
    Bordered(new CPolyPickerPane(main, module, kPolygonPane.width, kPolygonPane.height, kPolygonPane.h, kPolygonPane.v),
        kPolygonPane.id);
    Bordered(
        new CTextPickerPane(main, module, kTextPane.width, kTextPane.height, kTextPane.h, kTextPane.v), kTextPane.id);
    Bordered(new CStampToolPane(main, module, kStampPane.width, kStampPane.height, kStampPane.h, kStampPane.v),
        kStampPane.id);
    MakeStampTextPanes(main, module);
}

// These panes lie within the stamp pane's area, 4 to 155 across and 100 to 184 down, so they have
// to be made after it to lie over it. The label runs from 9 to 62 and the swatch begins at 64,
// just clear of it.
void CPaintToolsPalette::MakeStampTextPanes(CPane* main, CPaintToolsModule* module)
{
    const PanePlace& label = kStampTextLabel;
    auto* text = new CColourTextPane(
        main, module, label.width, label.height, label.h, label.v, sizFIXEDSTICKY, sizFIXEDSTICKY, false);
    text->SetFont(kPaletteFont);
    text->SetSize(kPaletteSize);
    text->SetText(CBetterString(short(module->GetResBase() + kPaletteTexts), kStampTextTitle), kNoTruncation, false);
    Hidden(text, label.id);
    const PanePlace& colour = kStampTextColour;
    Hidden(new CColourSelectorPane(main, module, colour.width, colour.height, colour.h, colour.v), colour.id);
    const PanePlace& box = kTransparentLayerBox;
    Str255 title;
    CBetterString(short(module->GetResBase() + kPaletteTexts), kTransparentLayerTitle).GetPStr(title);
    auto* check
        = new CBetterCheckBox(box.width, box.height, box.h, box.v, title, false, checkBoxProc | useWFont, main, module);
    check->SetValue(0);
    check->SetClickCmd(kTransparentLayerCommand);
    Hidden(check, box.id);
}

// Tool numbers go straight to the module and the rest to CPIPalette. IsPaintTool is given a short,
// so the second test turns away a long whose low half merely looks like a tool: 65537 is cut to 1
// and no longer equals itself. The cast relies on the constructor, which accepts only a
// CPaintToolsModule.
void CPaintToolsPalette::DoCommand(long command)
{
    auto* module = static_cast<CPaintToolsModule*>(GetModule());
    if (IsPaintTool(short(command)) && command == short(command)) {
        module->DoCommand(command);
        return;
    }
    CPIPalette::DoCommand(command);
}
