/*
 * Builds and runs a docked palette for one device kind, set at construction. Only that kind's
 * panes are made, so a null pane pointer is how the other methods tell that a request is not for
 * them. A wheel palette gets its rows from SetSignature, while shutters and apertures come one by
 * one through AddShutter and AddAperture, which hang a graphic on each device's refcon until
 * ForgetDevices deletes it. A click on a filter position comes back through ProviderChanged and
 * goes on to gModule; an iris drag skips the palette and reaches the device through
 * IrisActionCallback.
 */
#include "CFilterwheelPalette.h"

#include "CApertureArrayPane.h"
#include "CFilterPickerDirector.h"
#include "CFilterwheelArrayPane.h"
#include "CFilterwheelAutoModule.h"
#include "CIrisGraphic.h"
#include "CShutterArrayPane.h"
#include "CShutterGraphic.h"
#include "FilterRowGeometry.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CColourTextPane.h"
#include "controls/CMiniMBarPane.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "imageops/ArraySort.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/TextUtils.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CPaneBorder.h"

#include <memory>

namespace {

enum : short { kMenuBarHeight = 16, kFilterRowHeight = 27, kDeviceRowHeight = 40, kNamePaneHeight = 11 };
enum : short { kShutterIconOffset = 13, kApertureIconOffset = 12, kDeviceMenuBarOffset = 1, kDeviceMenu = 12706 };
enum : short { kPositionNameItem = 10 };
enum : long { kBottomBorder = 8 };
enum : unsigned long { kPaletteFlag = 1 };
constexpr short kDefaultWidth = 180, kDefaultHeight = 200;

// Reduces the result of CompareString to exactly -1, 0 or 1, the same values the id branch of
// DeviceSortProc returns.
short Compare(const unsigned char* a, const unsigned char* b)
{
    const short order = CompareString(a, b, nullptr);
    return order < 0 ? short(-1) : order > 0 ? short(1) : short(0);
}

} // namespace

CFilterwheelPalette::CFilterwheelPalette(CPaletteDock* dock, CModule* module, FWDeviceType type)
    : CPIPalette(dock, module)
    , itsDeviceType(type)
{
    SetFlags(GetFlags() | kPaletteFlag);
    CPlugLoader own(module);
    // Virtual, but called from a constructor, so this class's version runs even when a subclass
    // overrides it.
    InitFilterwheelPalette(type);
    // The list is still empty here; SetSignature fills it later. The true hands the list over to
    // the pane.
    if (itsFilterPane)
        itsFilterPane->SetArray(itsFilters, true);
}

CFilterwheelPalette::~CFilterwheelPalette()
{
    // The filter pane deletes the list; the filters in it are the palette's.
    if (itsFilters)
        itsFilters->DisposeItems();
}

// An unknown type builds nothing and leaves every pane pointer null, which the later methods test
// for.
void CFilterwheelPalette::InitFilterwheelPalette(FWDeviceType type)
{
    SetWantsServices(false, false);
    switch (type) {
    case kFilterWheelDevice:
        InitForFilters();
        break;
    case kShutterDevice:
        InitForShutters();
        break;
    case kApertureDevice:
        InitForApertures();
        break;
    default:
        break;
    }
}

void CFilterwheelPalette::BuildMenuBar(short menuBarID)
{
    short width = 0, height = 0;
    GetMainPane()->GetLengths(&width, &height);
    itsMenuBar = new CMiniMBarPane(GetMainPane(), this, width > 0 ? width : kDefaultWidth, kMenuBarHeight, 0, 0,
        menuBarID, true);
    itsMenuBar->SetBorder(new CPaneBorder(kBottomBorder));
}

// The height is held to at least 1, since callers subtract fixed strips from the main pane: a main
// pane 20 high would give 20 - 28 = -8 for a wheel palette.
CScrollPane* CFilterwheelPalette::BuildScroller(short top, short height)
{
    short width = 0, mainHeight = 0;
    GetMainPane()->GetLengths(&width, &mainHeight);
    if (width <= 0)
        width = kDefaultWidth;
    auto* scroller = new CBetterScrollPane(GetMainPane(), this, width, height > 0 ? height : 1, 0, top, sizELASTIC,
        sizELASTIC, false, true, false);
    scroller->SetBorder(new CPaneBorder(kBottomBorder));
    return scroller;
}

void CFilterwheelPalette::InitForFilters()
{
    const short base = GetModule()->GetResBase();
    SetIcon(base);
    BuildMenuBar(base);
    short width = 0, height = 0;
    GetMainPane()->GetLengths(&width, &height);
    // A main pane without a size yet is laid out as if it had the default one.
    if (height <= 0)
        height = kDefaultHeight;
    if (width <= 0)
        width = kDefaultWidth;
    // The 28 is the menu bar's 16 plus 12 for the name strip. At a height of 200 the scroller is
    // 172 high and runs from 16 to 188, where the name pane begins.
    CScrollPane* scroller = BuildScroller(kMenuBarHeight, short(height - 28));
    short sw = 0, sh = 0;
    scroller->GetLengths(&sw, &sh);
    itsFilterPane = new CFilterwheelArrayPane(scroller, this, sw, sh, 0, 0, sizELASTIC, sizELASTIC);
    itsFilterPane->SetDefaults(0, kFilterRowHeight);
    itsFilterPane->FitToEnclosure(true, true);
    // Fixed to the bottom edge, so that the name stays below the list while the scroller stretches
    // with the window.
    itsNamePane = new CColourTextPane(GetMainPane(), this, width, kNamePaneHeight, 0, short(height - 12), sizELASTIC,
        sizFIXEDBOTTOM, false);
    itsNamePane->SetBorder(new CPaneBorder(kBottomBorder));
    itsNamePane->SetIndent(2, 0);
    itsFilters = new CPtrArray<COpticalFilter>(3);
}

// Needs BuildMenuBar to have run before SetUnchecking, because that call creates itsMenuBar. The
// icon is the resource base plus 13 for shutters or 12 for apertures, and both kinds share the
// menu bar at base plus 1.
CScrollPane* CFilterwheelPalette::BuildDevicePalette(short iconOffset)
{
    const short base = GetModule()->GetResBase();
    SetIcon(short(base + iconOffset));
    BuildMenuBar(short(base + kDeviceMenuBarOffset));
    itsMenuBar->SetUnchecking(kDeviceMenu, true);
    short width = 0, height = 0;
    GetMainPane()->GetLengths(&width, &height);
    return BuildScroller(kMenuBarHeight, short((height > 0 ? height : kDefaultHeight) - 13));
}

void CFilterwheelPalette::FillScroller(CScrollPane* scroller, CArrayPane* pane)
{
    scroller->InstallPanorama(pane);
    pane->SetDefaults(0, kDeviceRowHeight);
    pane->FitToEnclosure(true, true);
}

// The pane gets no array yet; EnsureDeviceList supplies it when the first shutter is added.
void CFilterwheelPalette::InitForShutters()
{
    CScrollPane* scroller = BuildDevicePalette(kShutterIconOffset);
    short sw = 0, sh = 0;
    scroller->GetLengths(&sw, &sh);
    itsShutterPane = new CShutterArrayPane(scroller, this, sw, sh, 0, 0, sizELASTIC, sizELASTIC);
    FillScroller(scroller, itsShutterPane);
}

void CFilterwheelPalette::InitForApertures()
{
    CScrollPane* scroller = BuildDevicePalette(kApertureIconOffset);
    short sw = 0, sh = 0;
    scroller->GetLengths(&sw, &sh);
    itsAperturePane = new CApertureArrayPane(scroller, this, sw, sh, 0, 0, sizELASTIC, sizELASTIC);
    FillScroller(scroller, itsAperturePane);
}

void CFilterwheelPalette::SetSignature(long signature)
{
    CPIPalette::SetSignature(signature);
    // The step through UInt32 keeps a negative signature from being sign-extended where long has
    // 64 bits: -1 is looked up as 0xFFFFFFFF.
    CFilterwheel* wheel = gModule ? gModule->FindDevice((unsigned long)(UInt32)signature, itsDeviceType) : nullptr;
    // Shutter and aperture palettes have no filter list and stop here, with only the inherited
    // work done.
    if (!wheel || !itsFilters)
        return;
    CBetterString defaultName;
    {
        // The loader is needed just for the text lookup, so it ends with this block; the name is
        // declared outside to outlast it.
        CPlugLoader own(GetModule());
        defaultName = filter_rows::ListText(GetModule()->GetResBase(), kPositionNameItem);
    }
    Str255 name;
    defaultName.GetPStr(name);
    const short positions = wheel->GetElementCount();
    for (short n = 0; n < positions; ++n) {
        // The unique_ptr frees the filter if naming or adding it throws. Once Add has returned,
        // the list holds it and the palette's destructor disposes of it.
        auto filter = std::make_unique<COpticalFilter>(kFilterKind0);
        filter->SetName(name);
        itsFilters->Add(filter.get());
        filter.release();
    }
    Str255 wheelName;
    wheel->GetName(wheelName);
    if (itsNamePane)
        itsNamePane->SetText(CBetterString(wheelName), kTruncateAtEnd, true);
    SetPaletteTitle(wheelName);
    // Comes last, when the list already has a row for each position that can be marked.
    UpdateIndicatedPosition(wheel->GetFilterPosition());
}

short CFilterwheelPalette::GetIndicatedPosition() const
{
    return itsFilterPane ? itsFilterPane->GetCurrentItem() : short(0);
}

// Moves the mark in the list; ProviderChanged also uses it to put the mark back after a failed
// move.
void CFilterwheelPalette::UpdateIndicatedPosition(short position)
{
    if (itsFilterPane)
        itsFilterPane->SetCurrentItem(position);
}

// Ignored by a palette without a shutter pane, so a caller need not check the kind first.
void CFilterwheelPalette::UpdateShutterPosition(CFilterwheel* device)
{
    if (itsShutterPane)
        itsShutterPane->UpdateShutterState(device, false);
}

void CFilterwheelPalette::UpdateAperturePosition(CFilterwheel* device)
{
    if (itsAperturePane)
        itsAperturePane->UpdateApertureState(device);
}

void CFilterwheelPalette::EnsureDeviceList(CArrayPane* pane)
{
    // ForgetDevices empties the list but keeps it, so the pane is given its array just once.
    if (itsDevices)
        return;
    itsDevices = new CPtrArray<CFilterwheel>(3);
    if (pane)
        pane->SetArray(itsDevices, true);
}

// Despite its name this does not add the device: it checks the kind, makes sure there is a list,
// and returns true if the caller should go on to build a graphic and add the device. A duplicate
// gives false, so its present graphic is not replaced.
bool CFilterwheelPalette::AddDevice(CFilterwheel* device, FWDeviceType type)
{
    if (!device || device->GetDeviceType() != type)
        Failure(kErrWrongDeviceKind, 0);
    EnsureDeviceList(type == kShutterDevice ? static_cast<CArrayPane*>(itsShutterPane) : itsAperturePane);
    return !itsDevices->Includes(device);
}

void CFilterwheelPalette::AddShutter(CFilterwheel* device)
{
    if (!AddDevice(device, kShutterDevice))
        return;
    const Rect none { 0, 0, 0, 0 };
    auto graphic = std::make_unique<CShutterGraphic>(itsShutterPane, &none, true);
    graphic->SetState((unsigned char)device->GetShutterState(), false);
    // Ownership of the graphic passes to the refcon, and ForgetDevices deletes it from there. This
    // is done before Add, so a listed device already has its graphic.
    device->SetDeviceRefCon(reinterpret_cast<long>(graphic.release()));
    itsDevices->Add(device);
    // The new device went to the end, so the old order no longer holds. Without this reset
    // SortDevices would return early when asked for the same order again.
    itsSortOrder = kUnsorted;
}

void CFilterwheelPalette::AddAperture(CFilterwheel* device)
{
    if (!AddDevice(device, kApertureDevice))
        return;
    // With an empty rectangle DrawIris draws nothing; SetDestRect has to give the iris a size
    // first.
    const Rect none { 0, 0, 0, 0 };
    auto iris = std::make_unique<CIrisGraphic>(&none, true);
    // The maximum has to be set before the value, because SetValue clamps to the range in force at
    // that moment.
    iris->SetMaximum(device->GetApertureRange());
    iris->SetValue(CApertureArrayPane::IrisValueOf(device), false, false);
    // The iris carries its device as refcon and the device carries its iris, so each can be found
    // from the other.
    iris->SetActionProc(IrisActionCallback, reinterpret_cast<long>(device));
    device->SetDeviceRefCon(reinterpret_cast<long>(iris.release()));
    itsDevices->Add(device);
    itsSortOrder = kUnsorted;
}

// Deletes the graphics but not the devices, which belong to their plug-ins. The refcon is an
// untyped long, so the palette's kind decides which class it is deleted as.
void CFilterwheelPalette::ForgetDevices()
{
    if (!itsDevices)
        return;
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        if (itsDeviceType == kShutterDevice)
            delete CShutterArrayPane::GraphicOf(device);
        else
            delete CApertureArrayPane::IrisOf(device);
        // Cleared at once, so that no device keeps a pointer to a deleted graphic.
        device->SetDeviceRefCon(0);
    }
    while (itsDevices->GetNumItems() > 0)
        itsDevices->DeleteItem(itsDevices->GetNumItems());
}

void CFilterwheelPalette::Idle()
{
    // There is no device list before the first shutter is added, and so nothing to animate.
    if (itsDevices && itsShutterPane)
        itsShutterPane->IdleShutters();
}

void CFilterwheelPalette::GetDeviceName(unsigned char* name)
{
    // Leaves a valid empty Pascal string when there is no module to ask.
    name[0] = 0;
    if (gModule)
        gModule->GetDeviceName(itsDeviceIndex, name);
}

void CFilterwheelPalette::SortDevices(short order)
{
    if (!itsDevices || order == itsSortOrder)
        return;
    itsSortOrder = order;
    // The order travels to DeviceSortProc as its last argument. Asking for kUnsorted makes all
    // devices compare equal, so the stable sort leaves the rows where they are.
    ArraySort(itsDevices, DeviceSortProc, order);
    if (CArrayPane* pane = itsShutterPane ? static_cast<CArrayPane*>(itsShutterPane) : itsAperturePane)
        pane->Refresh();
}

void CFilterwheelPalette::DoFilterPicker()
{
    // Declared before the editor, so it is destroyed after it and covers the whole dialog.
    CPlugLoader own(GetModule());
    auto editor = std::make_unique<CFilterPickerDirector>(
        GetModule()->GetResBase(), gApplication, GetModule()->GetPlugIn(), gClassRegistry);
    editor->DoModalDialog(kSaveSettingsCommand);
}

void CFilterwheelPalette::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider != itsFilterPane || reason != CFilterwheelArrayPane::kPositionChosen || !info || !gModule)
        return;
    SetWatchCursor();
    try {
        gModule->SetFilterPosition(itsDeviceIndex, *static_cast<short*>(info), 1);
    } catch (...) {
        // The pane marked the position clicked; a move that failed leaves the wheel where it was.
        UpdateIndicatedPosition(gModule->GetFilterPosition(itsDeviceIndex));
        // Passed on after the mark is put right, so the caller still learns of the failure.
        throw;
    }
}

void CFilterwheelPalette::DoCommand(long command)
{
    switch (command) {
    case kSaveSettingsCommand:
        if (gModule)
            gModule->SaveFWPrefs();
        break;
    case kEditFilterSetCommand:
        DoFilterPicker();
        break;
    case kSortByUserNameCommand:
    case kSortByNameCommand:
    case kSortByIDCommand:
        // Relies on the commands and the sort orders running in the same sequence without gaps:
        // 12702 - 12701 + 1 = 2, which is kSortByName.
        SortDevices(short(command - kSortByUserNameCommand + kSortByUserName));
        break;
    case kCopyFilterInfoCommand:
        if (itsFilterPane) {
            Str255 name;
            GetDeviceName(name);
            itsFilterPane->CopyFilterInfoToClipboard(name);
        }
        break;
    default:
        CPIPalette::DoCommand(command);
        break;
    }
}

void CFilterwheelPalette::UpdateMenus()
{
    CPIPalette::UpdateMenus();
    if (!itsMenuBar)
        return;
    itsMenuBar->EnableCmd(kEditFilterSetCommand);
    for (long command : { kSortByUserNameCommand, kSortByNameCommand, kSortByIDCommand }) {
        itsMenuBar->EnableCmd(command);
        // Uses the same mapping as DoCommand. When the order is kUnsorted, 0 matches none of the
        // three and no item is checked.
        itsMenuBar->CheckMarkCmd(command, itsSortOrder == command - kSortByUserNameCommand + kSortByUserName);
    }
    Point cell { 0, 0 };
    // Asks first about the top cell itself and then for a selected one further on, so a selection
    // in any row enables the copy.
    if (itsFilterPane && (itsFilterPane->GetSelect(false, &cell) || itsFilterPane->GetSelect(true, &cell)))
        itsMenuBar->EnableCmd(kCopyFilterInfoCommand);
}

short DeviceSortProc(void* first, void* second, long order)
{
    auto* a = static_cast<CFilterwheel*>(first);
    auto* b = static_cast<CFilterwheel*>(second);
    Str255 textA, textB;
    switch (order) {
    case CFilterwheelPalette::kSortByUserName:
        a->GetUserName(textA);
        b->GetUserName(textB);
        return Compare(textA, textB);
    case CFilterwheelPalette::kSortByName:
        a->GetName(textA);
        b->GetName(textB);
        return Compare(textA, textB);
    case CFilterwheelPalette::kSortByID: {
        // Compared as signed 32-bit numbers, so 0xFFFFFFFF counts as -1 and sorts before 1. They
        // are compared rather than subtracted, as a difference could overflow.
        const SInt32 idA = SInt32(a->GetID()), idB = SInt32(b->GetID());
        return idA < idB ? short(-1) : idA > idB ? short(1) : short(0);
    }
    default:
        return 0;
    }
}

void IrisActionCallback(CIrisGraphic*, short value, long refCon)
{
    auto* device = reinterpret_cast<CFilterwheel*>(refCon);
    if (!device || device->GetDeviceType() != kApertureDevice)
        return;
    // The iris scale runs against the device's: with a range of 10 and a minimum of 2, value 0
    // asks for aperture 12 and value 10 for aperture 2.
    device->SetAperture(short(device->GetApertureRange() - value + device->GetMinAperture()), 0);
    // This runs inside the mouse loop of TrackIris, so other threads get a turn during the drag.
    CThread::Yield(0);
}
