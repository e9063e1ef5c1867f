/*
 * Builds the focus palette and turns its menu choices into calls on the module, the drive pane and
 * the current drive. IConixPalette must run first, since the other methods use the panes and menu
 * bar it creates; SetDriveList then adds the drives to the menu. The drive pane holds the drive,
 * view mode and range that the menus reflect, and UpdateMenus reads them back from there. Picking
 * a drive goes through the module, which keeps the current one.
 */
#include "CConixPalette.h"

#include "CConix.h"
#include "CFDrive.h"
#include "controls/CColourTextPane.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/widgets/COtherStepsDlgDirector.h"
#include "views/CPaneBorder.h"

#include <algorithm>
#include <cmath>

namespace {

enum : short { kNoDriveText = 1, kServoOnText = 6, kServoOffText = 7, kRangeDialog = 3 };
enum : short { kMenuBarHeight = 16, kStripHeight = 14, kDrivePaneTop = 30, kDrivePaneHeight = 135 };
enum : short { kDefaultWidth = 176, kDefaultHeight = 190 };

} // namespace

CConixPalette::CConixPalette(CPaletteDock* dock, CModule* module)
    : CPIPalette(dock, module)
{
}

CConixPalette::~CConixPalette()
{
    // The module is told only if it still points to this palette, so that the end of an old
    // palette cannot wipe out a newer one.
    if (gModule && gModule->GetPalette() == this)
        gModule->ForgetPalette();
}

short CConixPalette::Base() const
{
    return GetModule()->GetResBase();
}

void CConixPalette::IConixPalette()
{
    const short base = Base();
    CPlugLoader own(GetModule());
    CBetterString title(short(base + kTitleTexts), 1);
    Str255 text;
    title.GetPStr(text);
    SetPaletteTitle(text);
    SetWantsServices(false, false);

    CPane* main = GetMainPane();
    short w = 0, h = 0;
    main->GetLengths(&w, &h);
    // The dock's tabs take part of its width: the controls keep to the palette's own width.
    w = kDefaultWidth;
    // The name strip is placed from the bottom, at h - 16, so a pane without a height yet needs a
    // usable value: 190 puts the strip at 174, below the drive pane's end at 165.
    if (h <= 0)
        h = kDefaultHeight;
    itsDrivePane = new CFDrive(main, this, w, kDrivePaneHeight, 0, kDrivePaneTop, sizFIXEDSTICKY, sizFIXEDSTICKY);
    itsDrivePane->IFDrive();
    itsDrivePane->SetWantsClicks(true);
    itsDrivePane->SetID('FDrv');
    SetIcon(base);
    SetSignature('CNIX');

    itsMenuBar = new CMiniMBarPane(main, this, w, kMenuBarHeight, 0, 0, base, true);
    itsMenuBar->SetBorder(new CPaneBorder(8));
    for (short menu : { kDriveMenu, kViewMenu }) {
        itsMenuBar->SetDimOption(short(base + menu), dimNONE);
        itsMenuBar->SetUnchecking(short(base + menu), true);
    }
    itsMenuBar->SetDimOption(short(base + kOptionsMenu), dimSOME);
    itsMenuBar->SetUnchecking(short(base + kOptionsMenu), true);

    itsNameStrip = new CColourTextPane(main, this, short(w - 1), kStripHeight, 0, short(h - 16), sizFIXEDSTICKY,
        sizFIXEDSTICKY, false);
    itsNameStrip->SetBorder(new CPaneBorder(2));
    itsNameStrip->SetIndent(4, 0);
}

// Keeps the pointer without copying the list, so the list must outlive its use here. Each call
// appends a separator and all the names again, so it is meant for a single call per palette.
void CConixPalette::SetDriveList(CPtrArray<CFocusDrive>* drives)
{
    itsDrives = drives;
    MenuHandle menu = itsMenuBar ? itsMenuBar->GetRealMenu(short(Base() + kDriveMenu)) : nullptr;
    if (!menu)
        Failure(memFullErr, 0);
    if (!drives || drives->GetNumItems() == 0)
        return;
    const unsigned char separator[] = { 1, '-' };
    AppendMenu(menu, separator);
    for (long n = 1; n <= drives->GetNumItems(); ++n) {
        // AppendMenu treats characters such as "/", ";" and "(" as instructions, so a harmless
        // placeholder goes in first and SetMenuItemText then sets the drive's name literally.
        const unsigned char placeholder[] = { 1, 'x' };
        AppendMenu(menu, placeholder);
        Str255 name;
        drives->NthItem(n)->GetName()->GetPStr(name);
        SetMenuItemText(menu, short(CountMenuItems(menu)), name);
    }
}

// A null drive is allowed and shows the module's text for it in place of a name.
void CConixPalette::SetFocusDrive(CFocusDrive* drive)
{
    itsDrivePane->SetFocusDrive(drive);
    CPlugLoader own(GetModule());
    itsNameStrip->SetText(drive ? *drive->GetName() : CBetterString(short(Base() + kDriveTexts), kNoDriveText),
        kTruncateAtEnd, true);
}

void CConixPalette::Idle()
{
    itsDrivePane->Idle();
}

void CConixPalette::UpdateMenus()
{
    const short base = Base();
    if (MenuHandle menu = itsMenuBar->GetRealMenu(short(base + kDriveMenu))) {
        CFocusDrive* current = itsDrivePane->GetFocusDrive();
        const long index = current && itsDrives ? itsDrives->Offset(current) : -1;
        // Item 1 stands for no drive and item 2 is the separator, so the drive at offset 0 is item
        // 3. DoCommand undoes the same shift and must change with it.
        const short marked = short(index >= 0 ? index + 3 : 1);
        for (short item = 1; item <= short(CountMenuItems(menu)); ++item)
            SetItemMark(menu, item, item == marked ? CharParameter(checkMark) : CharParameter(noMark));
    }
    itsMenuBar->CheckMarkCmd(base + kAbsoluteCommand, itsDrivePane->GetViewMode() == 1);
    itsMenuBar->CheckMarkCmd(base + kRelativeCommand, itsDrivePane->GetViewMode() == 0);
    UpdateOptionsMenu();
    CPIPalette::UpdateMenus();
}

void CConixPalette::UpdateOptionsMenu()
{
    const short base = Base();
    CFocusDrive* drive = itsDrivePane->GetFocusDrive();
    if (drive && drive->SupportsServoModeControl()) {
        CPlugLoader own(GetModule());
        // The title names the action to come, not the present state: while the servo mode is on,
        // the item offers to switch it off.
        CBetterString text(short(base + kDriveTexts), drive->GetServoMode() ? kServoOffText : kServoOnText);
        Str255 title;
        text.GetPStr(title);
        itsMenuBar->SetCmdText(base + kServoCommand, title);
        itsMenuBar->EnableCmd(base + kServoCommand);
    } else {
        itsMenuBar->DisableCmd(base + kServoCommand);
    }
    itsMenuBar->EnableCmd(base + kRangeCommand);
}

// The pane keeps the range in tenths and the dialog shows a tenth of that: 125 appears as 12.5,
// and 12.5 entered is stored as 125. The clamp keeps the result within a 32-bit long. If AskValue
// returns false, the range stays as it was.
void CConixPalette::RunRangeDialog()
{
    double entered = 0;
    CPlugLoader own(GetModule());
    if (COtherStepsDlgDirector::AskValue(short(Base() + kRangeDialog), GetModule()->GetPlugIn(),
            gModule ? gModule->GetClassRegistry() : nullptr, double(itsDrivePane->GetAFRange()) / 10.0, &entered))
        itsDrivePane->SetAFRange(long(std::clamp(std::trunc(entered * 10.0), -1e9, 1e9)));
}

void CConixPalette::DoCommand(long command)
{
    const short base = Base();
    // A menu choice without a command number comes as a negative value, with the menu id in the
    // high part and the item in the low 16 bits: -65536003 is menu 1000, item 3.
    if (command < 0 && (-command) >> 16 == base + kDriveMenu) {
        const long item = (-command) & 0xFFFF;
        CFocusDrive* drive = nullptr;
        // Items 1 and 2, and any item past the end of the list, leave the drive null, which
        // selects none.
        if (item >= 2 && itsDrives && item - 2 >= 1 && item - 2 <= itsDrives->GetNumItems())
            drive = itsDrives->NthItem(item - 2);
        if (gModule)
            gModule->SetFocusDrive(drive);
        return;
    }
    if (command == base + kAbsoluteCommand || command == base + kRelativeCommand) {
        itsDrivePane->SetViewMode(command == base + kAbsoluteCommand ? 1 : 0);
        itsDrivePane->UpdateDisplay();
    } else if (command == base + kServoCommand) {
        if (CFocusDrive* drive = itsDrivePane->GetFocusDrive()) {
            Str255 present;
            itsMenuBar->GetCmdText(base + kServoCommand, present);
            CPlugLoader own(GetModule());
            // The direction is taken from the title on display, so the result matches what the
            // user chose. The comparison relies on UpdateOptionsMenu having set the title from the
            // same text resource.
            drive->SetServoMode(CBetterString(present) == CBetterString(short(base + kDriveTexts), kServoOnText));
        }
    } else if (command == base + kRangeCommand) {
        RunRangeDialog();
    } else {
        CPIPalette::DoCommand(command);
    }
}
