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

#include "controls/CToolBarPane.h"
#include "foundation/CBetterString.h"
#include "plugin-host/CPlugLoader.h"

namespace {

constexpr long kSignature = 'pTOL';
constexpr short kPaletteTexts = 1;
constexpr short kTitleText = 1;
constexpr short kPanesLeft = 122;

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

template <class P> P* Hidden(P* pane, OSType id)
{
    pane->SetID(long(id));
    pane->Hide();
    return pane;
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
    itsToolBar->Place(4, 4, false);
    for (const PanePlace& p : kColourPanes)
        Hidden(new CColourSelectorPane(main, module, p.width, p.height, p.h, p.v), p.id);
    Hidden(
        new CFillSelectorPane(main, module, kFillPane.width, kFillPane.height, kFillPane.h, kFillPane.v), kFillPane.id);
    Hidden(new CBrushPickerPane(main, module, kBrushPane.width, kBrushPane.height, kBrushPane.h, kBrushPane.v),
        kBrushPane.id);
    Hidden(
        new CLineSelectorPane(main, module, kLinePane.width, kLinePane.height, kLinePane.h, kLinePane.v), kLinePane.id);
    Hidden(new CAirbrushPickerPane(
               main, module, kAirbrushPane.width, kAirbrushPane.height, kAirbrushPane.h, kAirbrushPane.v),
        kAirbrushPane.id);
    Hidden(new CArrowHeadsPane(main, module, kArrowPane.width, kArrowPane.height, kArrowPane.h, kArrowPane.v),
        kArrowPane.id);
    Hidden(new CRRPickerPane(main, module, kCornerPane.width, kCornerPane.height, kCornerPane.h, kCornerPane.v),
        kCornerPane.id);
    Hidden(new CPolyPickerPane(main, module, kPolygonPane.width, kPolygonPane.height, kPolygonPane.h, kPolygonPane.v),
        kPolygonPane.id);
    Hidden(new CStampToolPane(main, module, kStampPane.width, kStampPane.height, kStampPane.h, kStampPane.v),
        kStampPane.id);
}

void CPaintToolsPalette::DoCommand(long command)
{
    auto* module = static_cast<CPaintToolsModule*>(GetModule());
    if (IsPaintTool(short(command)) && command == short(command)) {
        module->DoCommand(command);
        return;
    }
    CPIPalette::DoCommand(command);
}
