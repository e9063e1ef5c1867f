/*
 * Turns a layer's variables into rows, filtered by the set of shown groups. UpdateUserDataInfo
 * empties the list and refills it, first with the variables that have a format strategy, then with
 * the others, noting which groups occur. UpdateMenus reads both sets: the groups that occur decide
 * what is enabled, the shown ones decide the wording. DoCommand edits the shown set and then runs
 * both for the same layer. The shown set starts empty until LoadSettingsFromPrefs has run, and the
 * destructor writes it back.
 */
#include "CUserDataPalette.h"

#include "CUserData.h"
#include "CUserDataArrayPane.h"
#include "CUserDataVariablePane.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CUserDataFormatStrategy.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CPaneBorder.h"

#include <algorithm>
#include <new>

namespace {

constexpr OSType kSignature = 'UsrD';
constexpr ResType kPrefType = 'UsrD';
constexpr SInt16 kPrefID = 128;
enum : unsigned long { kPaletteFlags = 1 };
enum : short { kTitleText = 1, kMenuBarHeight = 16, kBottomBorder = 8 };
// The menu texts of group g: item g + 1 while it is hidden, item g + 10 while it is shown.
enum : short { kGroupTexts = 17501, kHiddenOffset = 1, kShownOffset = 10 };
// The record: the count, the groups, then five words written as zero.
enum : size_t { kCountBytes = 4, kGroupBytes = 2, kTrailerBytes = 20 };

} // namespace

CUserDataPalette::CUserDataPalette(CPaletteDock* dock, CUserData* module)
    : CPIPalette(dock, module)
{
    const short base = module->GetResBase();
    SetSignature(kSignature);
    SetIcon(base);
    SetWantsServices(false, false);
    SetFlags(kPaletteFlags);
    {
        CPlugLoader own(module);
        SetTitleText(CBetterString(base, kTitleText));
    }
    try {
        BuildPanes();
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}

CUserDataPalette::~CUserDataPalette()
{
    // A virtual call in a destructor runs this class's own version, so an override in a subclass
    // is not reached from here.
    SaveSettingsToPrefs();
}

CUserData* CUserDataPalette::Module() const
{
    return static_cast<CUserData*>(GetModule());
}

void CUserDataPalette::SetTitleText(const CBetterString& title)
{
    Str255 pascal;
    title.GetPStr(pascal);
    SetPaletteTitle(pascal);
}

void CUserDataPalette::BuildPanes()
{
    CPane* main = GetMainPane();
    short width = 0, height = 0;
    main->GetLengths(&width, &height);
    const short base = GetModule()->GetResBase();
    menuBar = new CMiniMBarPane(main, this, width, kMenuBarHeight, 0, 0, base, true);
    menuBar->SetBorder(new CPaneBorder(kBottomBorder));
    // The height is kept at 1 or more: a main pane 10 high would otherwise ask for -4.
    auto* scroller = new CBetterScrollPane(main, this, width, short(std::max(height - 14, 1)), 0, kMenuBarHeight,
        sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclosure(true, false);
    // Rect's order is top, left, bottom, right, so only the right edge is given a change, of 1.
    Rect wider { 0, 0, 0, 1 };
    scroller->ChangeSize(&wider, false);
    short listWidth = 0, listHeight = 0;
    scroller->GetLengths(&listWidth, &listHeight);
    arrayPane = new CUserDataArrayPane(scroller, this, listWidth, listHeight, 0, 0, sizELASTIC, sizELASTIC);
    scroller->InstallPanorama(arrayPane);
    arrayPane->FitToEnclosure(true, true);
    // Measured again because fitting to the enclosure may have changed the size, and the cells and
    // scroll steps must use the final width.
    arrayPane->GetLengths(&listWidth, &listHeight);
    arrayPane->SetDefaults(listWidth, kRowHeight);
    arrayPane->SetCanBeGopher(false);
    // A click on the arrows moves the list by one row.
    scroller->SetSteps(listWidth, kRowHeight);
}

void CUserDataPalette::DeleteRows()
{
    // Going from the last row down keeps the lower positions valid while deleted rows drop out of
    // the list; counting up would skip rows.
    for (long n = arrayPane->CountSubviews(); n >= 1; --n)
        delete arrayPane->GetNthSubview(n);
}

void CUserDataPalette::AddRow(CVariable& variable, CUserDataFormatStrategy* strategy)
{
    short width = 0, height = 0;
    arrayPane->GetLengths(&width, &height);
    auto* row = new CUserDataVariablePane(arrayPane, this, width, kRowHeight);
    // The row copies the value as text now, so a later change to the variable shows only after the
    // next rebuild.
    row->SetVariable(variable);
    if (strategy)
        row->SetStrategy(strategy);
}

void CUserDataPalette::AddFormattedRows(CVariableList& data)
{
    const CPtrArray<CUserDataFormatStrategy>& strategies = Module()->GetStrategies();
    for (long n = 1; n <= strategies.GetNumItems(); ++n) {
        CUserDataFormatStrategy* strategy = strategies.NthItem(n);
        if (!strategy)
            Failure(kAssertionFailure, 0);
        // One lookup per strategy gives at most one row. A second variable of the same name gets
        // none at all, since AddUnformattedRows passes over each name that has a strategy.
        CVariable* variable = data.FindByName(strategy->GetVariableName(), false);
        if (!variable)
            continue;
        // Noted before the test for being shown: a hidden group must still count as present, or
        // UpdateMenus would not enable the command that brings it back.
        presentGroups.insert(strategy->GetGroup());
        if (Shows(strategy->GetGroup()))
            AddRow(*variable, strategy);
    }
}

void CUserDataPalette::AddUnformattedRows(CVariableList& data)
{
    for (long n = 1; n <= data.GetNumItems(); ++n) {
        CVariable* variable = data.NthItem(n);
        if (!variable || Module()->GetStrategy(variable->GetName()))
            continue;
        presentGroups.insert(kUnformattedGroup);
        if (Shows(kUnformattedGroup))
            AddRow(*variable, nullptr);
    }
}

void CUserDataPalette::UpdateUserDataInfo(CLayer* layer)
{
    CPlugLoader own(GetModule());
    arrayPane->Hide();
    // Runs on every way out, the early return and exceptions included, so the list does not stay
    // hidden. The rows are positioned once, after the last has been added.
    ScopeGuard show([this] {
        arrayPane->PositionSubviews();
        arrayPane->Show();
    });
    presentGroups.clear();
    DeleteRows();
    // The pointer is kept, not owned, and UpdateMenus and DoCommand use it later. Call this with
    // null or another layer before the shown one is destroyed.
    shownLayer = layer;
    if (!layer) {
        SetTitleText(CBetterString(GetModule()->GetResBase(), kTitleText));
        return;
    }
    if (CVariableList* data = layer->GetUserData()) {
        AddFormattedRows(*data);
        AddUnformattedRows(*data);
    }
    CBetterString title;
    layer->GetLayerName(title);
    title += " User Data ";
    SetTitleText(title);
}

void CUserDataPalette::UpdateMenus()
{
    CPIPalette::UpdateMenus();
    if (!menuBar)
        return;
    const short base = GetModule()->GetResBase();
    if (shownLayer && shownLayer->GetUserData()) {
        menuBar->EnableCmd(base + kShowAllCommand);
        menuBar->EnableCmd(base + kHideAllCommand);
        // A strategy may name a group outside 2 to 8. Such a group has no command here, and base +
        // group would then address something else.
        for (SInt16 group : presentGroups)
            if (group >= kFirstGroup && group <= kLastGroup)
                menuBar->EnableCmd(base + group);
    }
    CPlugLoader own(GetModule());
    for (short group = kFirstGroup; group <= kLastGroup; ++group) {
        Str255 text;
        CBetterString(kGroupTexts, short(group + (Shows(group) ? kShownOffset : kHiddenOffset))).GetPStr(text);
        menuBar->SetCmdText(base + group, text);
    }
}

void CUserDataPalette::DoCommand(long command)
{
    // With a base of 26300, command 26306 gives 6 and toggles group 6; 26309 gives 9 and goes to
    // the base class.
    const long d = command - GetModule()->GetResBase();
    if (d < kShowAllCommand || d > kLastGroup) {
        CPIPalette::DoCommand(command);
        return;
    }
    if (d == kShowAllCommand) {
        ShowAllGroups();
    } else if (d == kHideAllCommand) {
        shownGroups.clear();
    } else if (!shownGroups.erase(SInt16(d))) {
        // erase returns 0 when the group was not in the set, so this branch shows a hidden group,
        // while a shown one has already been removed by the test.
        shownGroups.insert(SInt16(d));
    }
    UpdateMenus();
    UpdateUserDataInfo(shownLayer);
}

void CUserDataPalette::ShowAllGroups()
{
    for (short group = kFirstGroup; group <= kLastGroup; ++group)
        shownGroups.insert(group);
}

void CUserDataPalette::SaveSettingsToPrefs()
{
    const size_t size = kCountBytes + kGroupBytes * shownGroups.size() + kTrailerBytes;
    // Cleared memory supplies the zero trailer, so only the count and groups are stored below. Two
    // groups make 4 + 2 * 2 + 20 = 28 bytes.
    Handle record = NewHandleClear(Size(size));
    if (!record)
        return;
    toolbox::StoreBE32(*record, UInt32(shownGroups.size()));
    size_t at = kCountBytes;
    for (SInt16 group : shownGroups) {
        toolbox::StoreBE16(*record + at, UInt16(group));
        at += kGroupBytes;
    }
    try {
        if (UpdateOrAddPrefResource(kPrefType, kPrefID, record, kUserPrefLevel) != 0)
            DisposeHandle(record);
    } catch (...) {
        // Settings that cannot be kept are not worth a failure at quit; the record written before stays.
    }
}

void CUserDataPalette::LoadSettingsFromPrefs()
{
    Handle record = GetPrefResource(kPrefType, kPrefID, kUserPrefLevel);
    // Before the user ever chose, every group shows: a first use would otherwise show nothing at all.
    if (!record) {
        ShowAllGroups();
        return;
    }
    ScopeGuard release([record] { DisposeHandle(record); });
    const size_t size = size_t(GetHandleSize(record));
    if (size < kCountBytes)
        return;
    const UInt32 count = toolbox::LoadBE32(*record);
    // A count of zero is a stored choice to hide everything, so the set stays empty, unlike the
    // case without a record. Counts from 2^31 up are ignored. In the loop below, an 8-byte record
    // that counts 3 yields two groups, as the third would need 10 bytes. Values are not checked
    // against 2 to 8, so a 9 is kept and saved again.
    if (count == 0 || count >= 0x80000000u)
        return;
    // A record shorter than its count gives the groups it holds.
    for (size_t n = 0; n < count && kCountBytes + kGroupBytes * (n + 1) <= size; ++n)
        shownGroups.insert(SInt16(toolbox::LoadBE16(*record + kCountBytes + kGroupBytes * n)));
}
