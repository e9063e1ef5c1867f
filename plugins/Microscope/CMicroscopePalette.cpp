/*
 * Builds the microscope palette and keeps its stand menu, name line and light-path pop-up in step
 * with the module's current stand. The user's choices go out through DoCommand and the pop-up's
 * broadcast; the answers come back as broadcasts to ProviderChanged, which refreshes the panes.
 * itsUpdating marks the refreshes, so that a selection moved by the code is not sent to the stand
 * as a choice. itsShown is the stand whose custom menu is in the menu bar, which may differ from
 * the current one while a switch is under way.
 */
#include "CMicroscopePalette.h"

#include "CMicroscopeModule.h"
#include "CObjective.h"
#include "CStand.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CColourTextPane.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CException.h"
#include "foundation/CStringTable.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "views/C3DPaneBorder.h"
#include "views/CPaneBorder.h"

using microscope::gRB;

namespace {

enum : short { kNoStandItem = 1, kNoStandName = 2, kFirstStandItem = 3, kLightPathMenu = 1 };
enum : long { kSectionBorder = 207, kMenuBarBorder = 8, kNameBorder = 2 };
enum : TruncParam { kTruncateInMiddle = 2 };
enum : long { kPopupChanged = 'POP0' };
// Pascal strings, with the length in the first byte. The Menu Manager draws an item named "-" as a
// dividing line.
const unsigned char kSeparator[] = { 1, '-' };
const unsigned char kBlank[] = { 1, ' ' };

CBetterString PaletteText(short list, short item)
{
    return gModule ? gModule->Text(short(gRB + list), item) : CBetterString();
}

} // namespace

CMicroscopePalette::CMicroscopePalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
    Str255 title;
    PaletteText(CMicroscopeModule::kPaletteTexts, 1).GetPStr(title);
    SetPaletteTitle(title);
    SetWantsServices(false, false);
}

void CMicroscopePalette::IMicroscopePalette()
{
    // The sections follow the palette's width and height: the dock gives it its size once it is shown.
    CPlugLoader own(GetModule());
    CPane* main = GetMainPane();
    short w = 0, h = 0;
    main->GetLengths(&w, &h);
    // The 34 leaves room for the menu bar above and the name line below: in a pane 200 high, the
    // stand section runs from 16 to 182 and the name from 184 to 198.
    itsStand = new CStand(main, this, w, short(h - 34), 0, 16, sizELASTIC, sizELASTIC);
    itsStand->IStand();
    itsStand->SetWantsClicks(true);
    itsObjective = new CObjective(itsStand, itsStand, w, 77, 0, 0, sizELASTIC, sizFIXEDTOP);
    itsObjective->IObjective();
    itsObjective->SetBorder(new C3DPaneBorder(kSectionBorder));
    itsObjective->SetWantsClicks(true);
    itsObjective->DependUpon(itsStand);
    itsMenuBar = new CMiniMBarPane(main, this, w, 16, 0, 0, gRB, 0);
    itsMenuBar->SetBorder(new CPaneBorder(kMenuBarBorder));
    itsMenuBar->SetDimOption(gRB, dimNONE);
    itsMenuBar->SetUnchecking(gRB, true);
    itsLightPaths = new CBetterPopupPane(short(gRB + kLightPathMenu), itsStand, this, short(w - 8), 16, 4, 93);
    // Makes the pop-up's choices arrive in ProviderChanged, next to the module's messages.
    itsLightPaths->AddDependent(this);
    itsName = new CColourTextPane(main, this, short(w - 1), 14, 0, short(h - 16), sizELASTIC, sizFIXEDBOTTOM, false);
    itsName->SetBorder(new CPaneBorder(kNameBorder));
    itsName->SetIndent(4, 0);
    SetIcon(gRB);
    SetSignature(kSignature);
    // Comes last because ProviderChanged uses the name line and the pop-up without testing them;
    // both must exist before the module can send anything.
    if (gModule)
        DependUpon(gModule);
}

void CMicroscopePalette::SetDevices(CPtrArray<CMicroscope>* microscopes)
{
    if (!itsMenuBar)
        return;
    MenuHandle menu = itsMenuBar->GetRealMenu(gRB);
    if (!menu)
        return;
    // Counts down because deleting an item moves those after it up by one.
    for (short item = CountMenuItems(menu); item >= 1; --item)
        DeleteMenuItem(menu, item);
    Str255 text;
    PaletteText(CMicroscopeModule::kStandTexts, kNoStandItem).GetPStr(text);
    AppendMenu(menu, text);
    const long count = microscopes ? microscopes->GetNumItems() : 0;
    if (count > 0)
        AppendMenu(menu, kSeparator);
    // Stands follow in list order from item 3, after the "no stand" entry and the dividing line.
    // DoCommand and UpdateMenus work out list positions from this layout, so it cannot change
    // alone.
    for (long n = 1; n <= count; ++n) {
        // Appended blank, then named: no character of a name acts as a menu metacharacter.
        AppendMenu(menu, kBlank);
        microscopes->NthItem(n)->GetName().GetPStr(text);
        SetMenuItemText(menu, CountMenuItems(menu), text);
    }
}

void CMicroscopePalette::DoCommand(long command)
{
    // A choice from a menu without command numbers arrives negated, with the menu ID in the high
    // word and the item in the low word. For menu 8000, item 4 the command is -524288004: the
    // shift gives back 8000, the mask gives 4, and the second stand is chosen. Item 1 leaves
    // chosen null and so deselects the stand.
    if (command < 0 && short((-command) >> 16) == gRB) {
        const short item = short((-command) & 0xFFFF);
        CPtrArray<CMicroscope>* list = gModule ? gModule->GetMicList() : nullptr;
        CMicroscope* chosen = nullptr;
        if (item >= kFirstStandItem && list && item - 2 <= list->GetNumItems())
            chosen = list->NthItem(item - 2);
        if (gModule)
            gModule->SetMic(chosen);
        return;
    }
    // A command that is not from the stand menu is offered to the stand and then goes to the base
    // class as well.
    if (CMicroscope* stand = CurrentStand())
        stand->DoMenuCommand(command);
    CPIPalette::DoCommand(command);
}

void CMicroscopePalette::UpdateMenus()
{
    if (itsMenuBar) {
        if (MenuHandle menu = itsMenuBar->GetRealMenu(gRB)) {
            short item = kNoStandItem;
            CPtrArray<CMicroscope>* list = gModule ? gModule->GetMicList() : nullptr;
            // Offset counts from 0, so the first stand gives item 3. A stand that is not in the
            // list leaves the mark on the "no stand" entry.
            if (CMicroscope* stand = CurrentStand(); stand && list && list->Offset(stand) >= 0)
                item = short(list->Offset(stand) + kFirstStandItem);
            SetItemMark(menu, item, CharParameter(static_cast<unsigned char>(itsMenuBar->GetCheckMark())));
        }
        if (CMicroscope* stand = CurrentStand())
            stand->UpdateCustomMenu(itsMenuBar);
    }
    CPIPalette::UpdateMenus();
}

void CMicroscopePalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kLightPathChanged:
        MicroscopeToPalette();
        break;
    case kCapabilitiesChanged:
        // The list is refilled before the selection is set, since MicroscopeToPalette selects an
        // item in it and counts its items.
        UpdateLightPathList();
        MicroscopeToPalette();
        break;
    case CMicroscopeModule::kChangeSelected:
        MicSelected(static_cast<CMicroscope*>(info));
        break;
    case kPopupChanged:
        // While itsUpdating is set, the pop-up is being changed by the code, and passing that on
        // would switch the light path of the stand.
        if (provider == itsLightPaths && !itsUpdating && info) {
            // The pop-up announces a choice more than once: the stand hears it once.
            CMicroscope* stand = CurrentStand();
            const short path = *static_cast<short*>(info);
            if (stand && stand->GetLightPath() != path)
                stand->SetLightPath(path);
        }
        break;
    default:
        break;
    }
}

void CMicroscopePalette::MicSelected(CMicroscope* microscope)
{
    {
        // The inner block closes these resources before UpdateLightPathList opens them for itself.
        CPlugLoader own(GetModule());
        // A stand shown again keeps its menu.
        if (itsShown && itsShown != microscope)
            itsShown->RemoveCustomMenu(itsMenuBar);
        if (microscope) {
            itsName->SetText(microscope->GetName(), kTruncateInMiddle, true);
            if (microscope != itsShown)
                microscope->AddCustomMenu(itsMenuBar);
        } else {
            itsName->SetText(PaletteText(CMicroscopeModule::kStandTexts, kNoStandName), kTruncateInMiddle, true);
        }
    }
    UpdateLightPathList();
    MicroscopeToPalette();
    // Set last: until here itsShown has to name the former stand, whose menu is removed above.
    // That stand must therefore still exist when a change is announced.
    itsShown = microscope;
}

void CMicroscopePalette::UpdateLightPathList()
{
    // Emptying and filling the pop-up moves its selection: that is no choice of the user's.
    itsUpdating = true;
    ScopeGuard done([this] { itsUpdating = false; });
    CPlugLoader own(GetModule());
    // Without a stand the method returns after this step and the pop-up stays empty.
    itsLightPaths->RemoveAllItems();
    CStringTable paths;
    paths.LoadStrings(short(gRB + CMicroscopeModule::kLightPaths));
    CMicroscope* stand = CurrentStand();
    if (!stand)
        return;
    try {
        // The stand gets the plug-in's own names and may change them.
        stand->GetLightPathList(paths);
    } catch (const CException&) {
        // The pop-up offers what the table holds.
    }
    // The names go straight into the Mac menu, past the pane, so its maximum and its box have to
    // be brought up to date afterwards.
    paths.AppendToMenu(itsLightPaths->GetMacMenu());
    itsLightPaths->UpdateMaxValue();
    itsLightPaths->CalcPopupBox();
}

void CMicroscopePalette::MicroscopeToPalette()
{
    itsUpdating = true;
    // The guard sets false rather than the earlier value, so this method and UpdateLightPathList
    // must run one after the other; nested, the inner one would clear the flag too early.
    ScopeGuard done([this] { itsUpdating = false; });
    CMicroscope* stand = CurrentStand();
    if (!stand) {
        itsLightPaths->SetSelectedItem(1, false);
        itsLightPaths->Disable();
        return;
    }
    // Light-path numbers serve directly as item numbers, here and when a choice is sent to the
    // stand.
    itsLightPaths->SetSelectedItem(short(stand->GetLightPath()), false);
    // A pop-up with a single entry offers no choice, so it stays disabled even if the stand
    // reports light paths.
    if (itsLightPaths->GetItemCount() > 1 && (stand->GetCapabilities() & kMicroscopeHasLightPaths))
        itsLightPaths->Enable();
    else
        itsLightPaths->Disable();
    itsLightPaths->Refresh();
}
