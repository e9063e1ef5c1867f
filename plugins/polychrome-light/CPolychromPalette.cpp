/*
 * Builds the palette as a chain of nested views: a scroll pane fills the main pane, and an array
 * pane inside it holds one control pane per device. The constructor sets up that chain, so
 * CreateMonochromatorPane can rely on itsArrayPane. FindControlPane later searches the same
 * column, which is the only record here of which device has a pane.
 */
#include "CPolychromPalette.h"

#include "CPolychrom.h"
#include "CPolychromControlPane.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CViewArrayPane.h"
#include "foundation/Failure.h"

#include <memory>

namespace {

enum : unsigned long { kPaletteFlags = 1 };
enum : short { kTitleText = 1, kRowBorderWidth = 1 };
const Pattern kRowBorderPattern = { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

} // namespace

CPolychromPalette::CPolychromPalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    const short base = module->GetResBase();
    SetSignature(kMonochromatorManager);
    Str255 title;
    (gPolychrom ? gPolychrom->Text(CPolychrom::kModuleTexts, kTitleText) : CBetterString()).GetPStr(title);
    SetPaletteTitle(title);
    SetIcon(base);
    SetWantsServices(0, 0);
    SetFlags(kPaletteFlags);
    InitialiseArrayPanes();
}

// Called from the constructor, where a virtual call reaches this class's version and not an
// override in a subclass.
void CPolychromPalette::InitialiseArrayPanes()
{
    CPane* main = GetMainPane();
    short w = 0, h = 0;
    main->GetLengths(&w, &h);
    auto* scroller = new CBetterScrollPane(main, main, w, h, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclosure(true, true);
    // The lengths are read again after each FitToEnclosure, because the next view is sized from
    // the fitted one.
    scroller->GetLengths(&w, &h);
    itsArrayPane = new CViewArrayPane(scroller, this, w, h, 0, 0, sizELASTIC, sizELASTIC);
    scroller->InstallPanorama(itsArrayPane);
    itsArrayPane->FitToEnclosure(true, true);
    itsArrayPane->GetLengths(&w, &h);
    itsArrayPane->SetDefaults(w, kPaneHeight);
    itsArrayPane->SetRowBorders(kRowBorderWidth, patCopy, &kRowBorderPattern);
    itsArrayPane->SetCanBeGopher(false);
    if (CModule* module = GetModule())
        DependUpon(module);
}

CPolychromControlPane* CPolychromPalette::CreateMonochromatorPane(CPolychromDevice* device, short index)
{
    if (!device)
        return nullptr;
    short w = 0, h = 0;
    itsArrayPane->GetLengths(&w, &h);
    auto* pane = new CPolychromControlPane(itsArrayPane, w, kPaneHeight, device, GetModule());
    pane->MakeWavelengthControlPane();
    pane->MakeWavelengthStoreButtons(index);
    // The column is laid out again once the new pane has its controls.
    itsArrayPane->PositionSubviews();
    return pane;
}

CPolychromControlPane* CPolychromPalette::FindControlPane(CPolychromDevice* device) const
{
    for (long n = 1; n <= itsArrayPane->CountSubviews(); ++n) {
        // Subviews count from 1; one that is not a control pane fails the cast and is passed over.
        auto* pane = dynamic_cast<CPolychromControlPane*>(itsArrayPane->GetNthSubview(n));
        if (pane && pane->GetThisDevice() == device)
            return pane;
    }
    return nullptr;
}
