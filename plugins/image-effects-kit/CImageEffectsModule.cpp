/*
 * Adds flip and quarter-turn commands to the host's effects menu and carries them out on the image
 * in front. A command number is the plug-in's resource base plus an offset, and DoCommand
 * subtracts the base again to find the action. Flips go to the selected layers, the selection or
 * the current layer; turns need a selection. Selection work is done on a clone of the floating
 * pixels, then the outline is turned and placed, and the result is copied into the float buffer.
 * The plug-in's texts are read while a CPlugLoader is in scope.
 */
#include "CImageEffectsModule.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/ApplyToLayers.h"
#include "imageops/RotateRgn.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CBartender.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

namespace {

constexpr short kHostEffectsMenu = 400;
constexpr UInt16 kCommandKey = 0x0100;
constexpr short kUndoSelector = 19;
constexpr long kCoreUndoes = -1;
constexpr short kUndoNameEntry = 2;

// Resource base shared by command numbers and string list IDs. The constructor sets it, so nothing
// may use it before a module exists.
short gRB = 0;

// The region's mode for RotateRgn of the image operations: quarter turns 0 and 1, mirrors 2 (left to right) and
// 3 (top to bottom).
short RegionMode(short code)
{
    switch (code) {
    case kRotateClockwise:
        return 0;
    case kRotateAnticlockwise:
        return 1;
    case kFlipHorizontal:
        return 2;
    default:
        return 3;
    }
}

// Callers hold a CPlugLoader around this, so that the list is looked up in the plug-in's own
// resources.
CBetterString MenuText(short entry)
{
    return CBetterString(short(gRB + kEffectsMenuTexts), entry);
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CImageEffectsModule(plugIn);
}

CImageEffectsModule::CImageEffectsModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

CImageEffectsModule::~CImageEffectsModule() = default;

void CImageEffectsModule::MakeMenus()
{
    CPlugLoader own(this);
    // Pairs a text entry with its command. Entry 1 gets -1, which is none of the commands
    // UpdateMenus enables.
    const std::pair<short, long> items[] = { { 1, -1 }, { 2, gRB + kFlipHorizontalOffset },
        { 3, gRB + kFlipVerticalOffset }, { 4, gRB + kRotateClockwiseOffset }, { 5, gRB + kRotateAnticlockwiseOffset } };
    for (const auto& [entry, command] : items) {
        Str255 text;
        MenuText(entry).GetPStr(text);
        InstallMenuItem(kHostEffectsMenu, -1, text, command);
    }
}

bool CImageEffectsModule::CommandKeyDown() const
{
    return (GetModifiers() & kCommandKey) != 0;
}

// Gives 0 when there is no layer manager, so a test for more than 0 also proves that there is one.
long CImageEffectsModule::CountSelectedUnlocked() const
{
    return Manager() ? Manager()->CountLayers(kCritEverySelectedLayer | kCritUnlockedOnly) : 0;
}

// Floating pixels are asked first, since they are what a turn would work on; only without them
// does the layer decide. Selection() must not be null here, which UpdateMenus checks before
// calling.
bool CImageEffectsModule::SelectionIsDeep() const
{
    if (CGWorld* floating = Selection()->GetFloatingPixels())
        return dynamic_cast<CDeepGrayGWorld*>(floating) != nullptr;
    CLayer* layer = View() ? View()->GetCurrentLayer() : CurrentLayer();
    return layer && layer->IsDeepGreyscaleLayer();
}

void CImageEffectsModule::UpdateMenus()
{
    GetImageDocInfo(&info);
    CLayer* current = CurrentLayer();
    // Without an unlocked current layer none of the commands here is enabled, but the base class
    // still gets its turn.
    if (!Document() || !Manager() || Manager()->CountLayers() < 1 || !current || current->IsLocked()) {
        CAutoModule::UpdateMenus();
        return;
    }
    const long selected = CountSelectedUnlocked();
    if (current->GetLayerType() != kVideoLayer || selected > 0) {
        EnableCommand(gRB + kFlipHorizontalOffset);
        EnableCommand(gRB + kFlipVerticalOffset);
    }
    if (gBartender) {
        CPlugLoader own(this);
        // The same condition as in DoFlip, so the menu text announces the flip of several layers
        // exactly when the command would do it.
        const bool many = CommandKeyDown() && selected > 0;
        Str255 text;
        MenuText(many ? 6 : 2).GetPStr(text);
        gBartender->SetCmdText(gRB + kFlipHorizontalOffset, text);
        MenuText(many ? 7 : 3).GetPStr(text);
        gBartender->SetCmdText(gRB + kFlipVerticalOffset, text);
    }
    if (Selection() && Selection()->SelectionNotEmpty() && !SelectionIsDeep()) {
        EnableCommand(gRB + kRotateClockwiseOffset);
        EnableCommand(gRB + kRotateAnticlockwiseOffset);
    }
    CAutoModule::UpdateMenus();
}

void CImageEffectsModule::DoCommand(long command)
{
    GetImageDocInfo(&info);
    const long offset = command - gRB;
    // Commands that are not ours, or that arrive without a selection or a layer manager, are left unhandled.
    if (offset < kFlipHorizontalOffset || offset > kMarkChangedOffset || !Selection() || !Manager())
        return;
    switch (offset) {
    case kFlipHorizontalOffset:
        DoFlip(kFlipHorizontal);
        break;
    case kFlipVerticalOffset:
        DoFlip(kFlipVertical);
        break;
    case kRotateClockwiseOffset:
        DoOrthogRotate(kRotateClockwise);
        break;
    case kRotateAnticlockwiseOffset:
        DoOrthogRotate(kRotateAnticlockwise);
        break;
    // An offset within the range but without a case of its own changes no pixels, yet still marks
    // the document as changed.
    default:
        break;
    }
    if (Document())
        Document()->SetChanged(true);
}

void CImageEffectsModule::RefreshView() const
{
    if (View())
        View()->Refresh();
}

// Lifts the selection into a float buffer if it has none yet, and fails instead of returning null.
// Callers ask again after placing the float and do not go on using the earlier pointer.
CGWorld* CImageEffectsModule::FloatingPixels() const
{
    if (!Selection()->GetFloatingPixels())
        Selection()->MakeFloatBuffer();
    CGWorld* floating = Selection()->GetFloatingPixels();
    FailIfNull(floating);
    return floating;
}

void CImageEffectsModule::DoFlip(short direction)
{
    // The command key with selected unlocked layers wins even over a selection; the current layer
    // is the last resort.
    if (CommandKeyDown() && CountSelectedUnlocked() > 0)
        FlipSelectedLayers(direction);
    else if (Selection() && Selection()->SelectionNotEmpty())
        FlipSelection(direction);
    else
        FlipCurrentLayer(direction);
}

void CImageEffectsModule::FlipSelectedLayers(short direction)
{
    // The guard runs on every way out, so layers flipped before a failure are redrawn too.
    ScopeGuard refresh([&] { RefreshView(); });
    {
        CPlugLoader own(this);
        ApplyToSelectedLayers(*Document(), kCritEverySelectedLayer | kCritUnlockedOnly,
            short(gRB + kEffectsProgressTexts), [direction](CLayer* layer) {
                CLayerLocker lock(layer, true);
                layer->GetImage()->Flip(direction);
            });
    }
    // The layers changed without an undo step: the last one no longer fits them.
    Document()->Notify(nullptr);
}

void CImageEffectsModule::FlipSelection(short direction)
{
    CGWorld* floating = FloatingPixels();
    Rect area;
    floating->GetSize(&area);
    std::unique_ptr<CGWorld> flipped(floating->Clone(&area));
    flipped->Flip(direction);
    toolbox::OwnedRegion outline(Selection()->GetSelectionRgn());
    FailIfNull(outline.get());
    // A rectangle mirrored within its own bounds is the same rectangle, so only other outlines
    // have to be turned and set again.
    if (!IsRegionRectangular(outline.get())) {
        RotateRgn(outline.get(), direction);
        const Rect turned = (**outline.get()).rgnBBox;
        Selection()->PlaceFloat(turned.left, turned.top, true);
        Selection()->SetSelection(outline.get());
    }
    FloatingPixels()->Copy(flipped.get(), 0);
    RefreshView();
}

void CImageEffectsModule::FlipCurrentLayer(short direction)
{
    // The undo step is prepared before the pixels change. If that fails the layer is left alone,
    // and only the refresh follows.
    if (PrepareStdUndo(short(gRB + kEffectsUndoNames), kUndoNameEntry, kCoreUndoes) && CurrentLayer()) {
        CLayerLocker lock(CurrentLayer(), true);
        CurrentLayer()->GetImage()->Flip(direction);
    }
    RefreshView();
}

void CImageEffectsModule::DoOrthogRotate(short code)
{
    if (!Selection() || !Selection()->SelectionNotEmpty())
        return;
    CGWorld* floating = FloatingPixels();
    Rect area;
    floating->GetSize(&area);
    std::unique_ptr<CGWorld> turned(floating->Clone(&area));
    // 0 and 1 match what RegionMode gives for the same codes, so pixels and outline turn the same
    // way.
    turned->Rotate90(code == kRotateClockwise ? 0 : 1);
    toolbox::OwnedRegion outline(Selection()->GetSelectionRgn());
    FailIfNull(outline.get());
    RotateRgn(outline.get(), code);
    // Taken before the clipping below, because the part to copy is measured from the corner of the
    // whole turned outline.
    const Rect whole = (**outline.get()).rgnBBox;
    // A turn that reaches past the image keeps only the part inside it.
    Rect frame;
    View()->GetImageSrcFrame(&frame);
    CRegion inside(frame);
    SectRgn(outline.get(), inside, outline.get());
    // Nothing of the turned outline lies inside the image: leave before the selection is moved or
    // its pixels replaced.
    if (EmptyRgn(outline.get()))
        return;
    const Rect bounds = (**outline.get()).rgnBBox;
    Selection()->PlaceFloat(bounds.left, bounds.top, false);
    Selection()->SetSelection(outline.get());
    Selection()->RefreshSelection(false);
    CGWorld* target = FloatingPixels();
    if (EqualRect(&whole, &bounds)) {
        target->Copy(turned.get(), 0);
    } else {
        // Moves the clipped bounds into the turned pixels' own coordinates. If whole runs from -20
        // to 80 across and the image starts at 0, bounds runs from 0 to 80 and the source from 20
        // to 100.
        const Rect from = { short(bounds.top - whole.top), short(bounds.left - whole.left),
            short(bounds.bottom - whole.top), short(bounds.right - whole.left) };
        Rect to;
        target->GetSize(&to);
        CGWLocker lock(turned.get(), false);
        target->CopyIn(turned.get(), &from, &to, srcCopy, nullptr);
    }
    RefreshView();
}

bool CImageEffectsModule::PrepareStdUndo(short stringList, short entry, long value)
{
    Str255 name;
    {
        // The loader's scope ends before the host is called; the name is already in the local
        // buffer by then.
        CPlugLoader own(this);
        CBetterString(stringList, entry).GetPStr(name);
    }
    // The pointers travel as longs, so long must be as wide as a pointer. Any result but noErr
    // counts as no undo.
    return CallHost(kUndoSelector,
               { reinterpret_cast<long>(name), reinterpret_cast<long>(CurrentLayer()), reinterpret_cast<long>(Document()),
                   reinterpret_cast<long>(GetPlugIn()), value })
        == noErr;
}

// Turns a command code into the mode of the global function, for example kFlipHorizontal into 2.
// The :: is needed because this member hides the global of the same name.
void CImageEffectsModule::RotateRgn(RgnHandle region, short code)
{
    ::RotateRgn(region, RegionMode(code));
}
