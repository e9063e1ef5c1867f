/*
 * Keeps the current paint tool and its colours, and turns clicks in an image into drawing on a
 * layer. A tool choice arrives through DoCommand, which swaps the palette panes and gives the
 * panorama its cursor tool; document switches, clicks, keys and colour changes arrive through
 * ProviderChanged. HandleImageClick checks the tool and the layer before it passes a click to a
 * drawing method. The fills and the layer erase keep one order: PrepareUndo, PrepareToDrawToImage,
 * draw, FinishDrawing, Refresh. Panes are looked up by ID when needed, and a missing one is
 * tolerated.
 */
#include "CPaintToolsModule.h"

#include "BucketFill.h"
#include "CAirbrushPickerPane.h"
#include "CArrowHeadsPane.h"
#include "CBrushPickerPane.h"
#include "CColourSelectorPane.h"
#include "CDensityStamp.h"
#include "CFillSelectorPane.h"
#include "CLineSelectorPane.h"
#include "CPaintToolsPalette.h"
#include "CPolyPickerPane.h"
#include "CRRPickerPane.h"
#include "CStampToolPane.h"
#include "CTextPickerPane.h"
#include "PaintPanePrefs.h"

#include "shared/entry/FrontDocument.h"
#include "shared/entry/PlugInEntry.h"

#include "controls/CCheckBox.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CBetterString.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/PlugInInterface.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CView.h"

#include <cstring>

CPaintToolsModule* gPaintModule = nullptr;

namespace {

namespace heard {
enum : long { kDocumentActivated = 'Doc+', kDocumentDeactivated = 'Doc-' };
} // namespace heard

constexpr long kTransparentLayerBox = 'TrLr';
constexpr short kUndoSelector = 19;
constexpr short kCallbackGetFreePaletteDock = 12;
constexpr long kCoreUndoes = -1;
constexpr short kOptionKey = 0x800;
constexpr short kShiftKey = 0x200;
constexpr OSType kForePane = 'FORE';
constexpr OSType kBackPane = 'BACK';
constexpr OSType kLinePane = 'LINE';
constexpr OSType kStampColourPane = 'FGCL';
constexpr OSType kFillPane = 'FILL';
constexpr OSType kArrowPane = 'ARRO';
constexpr OSType kStampPane = 'STMP';
constexpr OSType kBrushPane = 'BRSH';
constexpr OSType kTransparentLayerBoxPane = 'MLCB';
constexpr short kStampStrings = 2601;
constexpr short kTransparentLayerSuffix = 2;

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPaintToolsModule(plugIn);
}

CPaintToolsModule::CPaintToolsModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gPaintModule = this;
}

CPaintToolsModule::~CPaintToolsModule()
{
    if (itsText)
        TEDispose(itsText);
    // Another module may have taken the pointer over since, so it is cleared only by the one it
    // still names.
    if (gPaintModule == this)
        gPaintModule = nullptr;
}

void CPaintToolsModule::AppStartingUp()
{
    // Loaded first, so that SetPaneContainer below gives the swatches the saved colours.
    LoadPrefs();
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) == noErr && dock) {
        // The host hands the dock's address back in a long. Without a dock no palette is made, yet
        // the module still listens to the application.
        auto* docker = reinterpret_cast<CPaletteDock*>(dock);
        itsPalette = new CPaintToolsPalette(docker, this);
        docker->AddPalette(itsPalette);
        itsPalette->SetShownAtFirstStart(true);
        itsPalette->MakeAvailableToUser(true);
        SetPaneContainer(itsPalette->GetMainPane());
        if (itsPrefs)
            SetPanePrefs(itsPanes, *itsPrefs);
    }
    // The application's activation messages are what lead ProviderChanged to connect a document.
    if (gApplication)
        DependUpon(gApplication);
}

short CPaintToolsModule::DispatchPlugMessage(short message, void* data)
{
    // The closing message ends here and is not passed to the base class.
    if (message != kPlugMsgAboutToClose)
        return CAutoModule::DispatchPlugMessage(message, data);
    SavePrefs();
    return noErr;
}

void CPaintToolsModule::LoadPrefs()
{
    Handle data = GetPrefResource(PaintPrefs::kType, PaintPrefs::kID, PrefLevel(0));
    if (!data)
        return;
    // Frees the handle on each way out, including a failed decode, which leaves itsPrefs empty and
    // the colours as they were.
    ScopeGuard drop([&] { DisposeHandle(data); });
    itsPrefs = DecodePaintPrefs(reinterpret_cast<const std::uint8_t*>(*data), size_t(GetHandleSize(data)));
    if (!itsPrefs)
        return;
    itsFore = itsPrefs->fore;
    itsBack = itsPrefs->back;
    itsLine = itsPrefs->line;
}

void CPaintToolsModule::SavePrefs()
{
    // Starting from the loaded record keeps the saved value of a field that neither the lines
    // below nor GetPanePrefs set.
    PaintPrefs prefs = itsPrefs.value_or(PaintPrefs {});
    prefs.tool = itsTool;
    prefs.fore = itsFore;
    prefs.back = itsBack;
    prefs.line = itsLine;
    GetPanePrefs(itsPanes, &prefs);
    const std::vector<std::uint8_t> bytes = EncodePaintPrefs(prefs);
    Handle data = NewHandle(Size(bytes.size()));
    if (!data)
        return;
    std::memcpy(*data, bytes.data(), bytes.size());
    // The handle is disposed of here only when the call fails; after a success this code no longer
    // touches it.
    if (UpdateOrAddPrefResource(PaintPrefs::kType, PaintPrefs::kID, data, PrefLevel(0)) != noErr)
        DisposeHandle(data);
}

CBenchMainDocument* CPaintToolsModule::FrontDocument()
{
    // The document remembered at activation comes first, and the host is asked only when there is
    // none.
    return itsDocument ? itsDocument : HostImageDocument(this);
}

CLayerPanorama* CPaintToolsModule::Panorama()
{
    CBenchMainDocument* document = FrontDocument();
    return document ? document->GetPanorama() : nullptr;
}

CLayer* CPaintToolsModule::CurrentLayer()
{
    CLayerPanorama* panorama = Panorama();
    return panorama ? panorama->GetCurrentLayer() : nullptr;
}

void CPaintToolsModule::SetPaneContainer(CView* container)
{
    itsPanes = container;
    // Listening to the swatches is what brings their kColourChanged messages to ColourChosen.
    for (OSType id : { kForePane, kBackPane, kLinePane, kStampColourPane }) {
        if (auto* pane = FindPane<CColourSelectorPane>(id))
            DependUpon(pane);
    }
    if (auto* text = FindPane<CTextPickerPane>('TXTX'))
        DependUpon(text);
    // Set on its own because UpdateColours covers only the fore, back and line swatches.
    if (auto* stampText = FindPane<CColourSelectorPane>(kStampColourPane))
        stampText->SetColour(&itsStampText);
    // The brush and airbrush panes follow the fore swatch directly, so ColourChosen has no need to
    // tell them.
    auto* fore = FindPane<CColourSelectorPane>(kForePane);
    if (auto* brush = FindPane<CBrushPickerPane>(kBrushPane); brush && fore)
        brush->DependUpon(fore);
    if (auto* airbrush = FindPane<CAirbrushPickerPane>('AIRB'); airbrush && fore)
        airbrush->DependUpon(fore);
    UpdateColours(true, true, true);
}

void CPaintToolsModule::DoCommand(long command)
{
    // Positive commands are tool numbers, apart from the check box's four-character code, which is
    // positive too and must not be taken for a tool.
    if (command <= 0 || command == kTransparentLayerBox) {
        CAutoModule::DoCommand(command);
        return;
    }
    // Recorded before itsTool changes, because SetUpPaintPanes works from the difference between
    // the two.
    itsPreviousTool = itsTool;
    itsTool = short(command);
    if (itsPreviousTool == kTextTool && itsTool != kTextTool)
        KillTextEditing();
    SetUpPaintPanes();
    if (CBenchMainDocument* document = FrontDocument()) {
        if (CLayerPanorama* panorama = document->GetPanorama())
            panorama->SetCursTool(itsTool);
    }
    // A repeated command for the current tool makes both tool numbers equal, so the panes stay as
    // they are and only the double-click action is added.
    if (gClicks == 2)
        DoubleClickTool(itsTool);
}

void CPaintToolsModule::DoubleClickTool(short tool)
{
    switch (tool) {
    case kEraserTool:
        EraseLayer();
        break;
    case kBucketTool:
        if (auto* fill = FindPane<CFillSelectorPane>(kFillPane))
            fill->DoGradDialog();
        break;
    case kLineTool:
        if (auto* sizes = FindPane<CLineSelectorPane>('LPIK'))
            sizes->DoLineSizeDialog();
        break;
    case kTextTool:
        if (auto* text = FindPane<CTextPickerPane>('TXTX'))
            text->DoDropDialog();
        break;
    case kRubberStampTool:
        if (auto* stamps = FindPane<CStampToolPane>(kStampPane))
            stamps->DoCommand(CStampToolPane::kEditCommand);
        break;
    default:
        break;
    }
}

// Fills the layer's full bounds with the back colour. The layer must pass the same test as for an
// eraser click, so a locked or deep greyscale layer only gives a beep.
void CPaintToolsModule::EraseLayer()
{
    CLayer* layer = CurrentLayer();
    if (!layer || !AcceptsClicks(layer, kEraserTool)) {
        SysBeep(1);
        return;
    }
    PrepareUndo();
    if (layer->PrepareToDrawToImage()) {
        // Made only after PrepareToDrawToImage has succeeded, so that each FinishDrawing has its
        // matching start.
        ScopeGuard finish([&] { layer->FinishDrawing(); });
        Rect bounds;
        layer->GetLayerBounds(&bounds);
        RGBForeColor(&itsBack);
        PaintRect(&bounds);
        // Black is put back before the guard finishes the drawing, so the back colour does not
        // stay behind as the port's fore colour.
        const RGBColor black { 0, 0, 0 };
        RGBForeColor(&black);
    }
    if (CLayerPanorama* panorama = Panorama())
        panorama->Refresh();
}

std::vector<CPaintToolsModule::PaneChange> CPaintToolsModule::PaneChanges(short fromTool, short toTool)
{
    std::vector<PaneChange> changes;
    const unsigned long from = GetToolPaneFlags(fromTool);
    const unsigned long to = GetToolPaneFlags(toTool);
    for (const auto& [bit, id] : kPaneFlagViews) {
        // Only bits that differ count. From 0110 to 0011 the XOR is 0101: the pane of bit 4 is
        // hidden, that of bit 1 is shown, and bit 2, set in both, is left alone, which avoids
        // needless redrawing.
        if ((from ^ to) & bit)
            changes.push_back({ id, (to & bit) != 0 });
    }
    return changes;
}

void CPaintToolsModule::SetUpPaintPanes()
{
    if (itsTool == itsPreviousTool || !itsPanes)
        return;
    for (const PaneChange& change : PaneChanges(itsPreviousTool, itsTool)) {
        CView* pane = itsPanes->FindViewByID(long(change.id));
        if (!pane)
            continue;
        if (change.show)
            pane->Show();
        else
            pane->Hide();
    }
}

// The order counts: null is ruled out before the layer is used, and a locked layer reports its
// lock even when it is also deep greyscale. The density stamp is exempt from the depth rule but
// not from the lock.
short CPaintToolsModule::RefusalReason(CLayer* layer, short tool)
{
    if (!layer)
        return kNoLayerRefusal;
    if (layer->IsLocked())
        return kLockedLayerRefusal;
    return tool == kDensityStampTool || !layer->IsDeepGreyscaleLayer() ? kNoRefusal : kDeepLayerRefusal;
}

bool CPaintToolsModule::AcceptsClicks(CLayer* layer, short tool)
{
    return RefusalReason(layer, tool) == kNoRefusal;
}

bool CPaintToolsModule::HandleImageClick(const CLayerPanorama::ToolRecord& click)
{
    // The click carries the tool it was made with; if that is not the module's current tool, the
    // click is left alone.
    if (click.tool != itsTool || !IsPaintTool(itsTool))
        return false;
    // A constraint left from the last drag must not steer this one; LineDraw passes the same
    // object on to DragLine.
    itsConstraint.Reset();
    CLayer* layer = click.layer;
    // The click may come without a layer, in which case the panorama's current one serves. If
    // there is none either, RefusalReason sees null and the click is refused.
    if (!layer && click.panorama)
        layer = click.panorama->GetCurrentLayer();
    if (const short reason = RefusalReason(layer, itsTool); reason != kNoRefusal) {
        // The click is refused at once: its release reaches the event loop like any other.
        ShowRefusalCursor();
        SysBeep(1);
        ReportRefusal(layer, reason);
        return false;
    }
    switch (itsTool) {
    case kPencilTool:
        PencilDraw(click.imagePoint, click.modifiers);
        break;
    case kPaintbrushTool:
        PaintBrushDraw(click.imagePoint, click.modifiers);
        break;
    case kEraserTool:
        EraserDraw(click.imagePoint, click.modifiers);
        break;
    case kAirbrushTool:
        AirbrushDraw(click.imagePoint, click.modifiers);
        break;
    case kBucketTool:
        BucketDraw(click.imagePoint, click.modifiers);
        break;
    case kSyringeTool:
        DoSyringe(click.imagePoint, click.modifiers);
        break;
    case kLineTool:
        LineDraw(click.imagePoint, click.modifiers);
        break;
    case kTextTool:
        ProcessTextClick(click.imagePoint, click.modifiers);
        break;
    // The plain and filled shapes share one method, which passes itsTool on to tell them apart.
    case kRectangleTool:
    case kOvalTool:
    case kRoundRectTool:
    case kPolygonTool:
    case kFilledRectangleTool:
    case kFilledOvalTool:
    case kFilledRoundRectTool:
    case kFilledPolygonTool:
        ElasticShapeDraw(click.imagePoint, click.modifiers);
        break;
    case kIrregularPolygonTool:
    case kFilledIrregularPolygonTool:
        IrregularPolyDraw(click.imagePoint, click.modifiers);
        break;
    case kDensityStampTool:
        DoDCalStamp(click.imagePoint, click.modifiers);
        break;
    case kRubberStampTool:
        if (auto* stamps = FindPane<CStampToolPane>(kStampPane)) {
            // ApplyStamp is given no undo callback, unlike the shape drags, so the undo is
            // prepared before it is called.
            PrepareUndo();
            stamps->ApplyStamp(click.imagePoint);
        }
        break;
    default:
        break;
    }
    // Means the click was accepted, not that something was drawn: a missing pane or an Option
    // click also ends here.
    return true;
}

// ---- Services ------------------------------------------------------------------------------------------------

void CPaintToolsModule::GetClickedPixel(Point windowPoint, RGBColor* colour)
{
    GetCPixel(windowPoint.h, windowPoint.v, colour);
}

void CPaintToolsModule::DoSyringe(Point imagePoint, short modifiers)
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    // GetCPixel reads from the current port, so the point is mapped out of image coordinates and
    // the panorama prepared before the pixel is read. The colour picked is therefore the one
    // displayed, not one taken from the layer's pixel map.
    panorama->MapPointFromImage(&imagePoint);
    panorama->Prepare(true);
    RGBColor colour;
    GetClickedPixel(imagePoint, &colour);
    // Shift wins when both keys are down. The drawing tools rely on this: they pass kShiftKey to
    // pick the line colour and 0 to pick the fore colour, whatever keys are really held.
    if (modifiers & kShiftKey) {
        itsLine = colour;
        UpdateColours(false, false, true);
    } else if (modifiers & kOptionKey) {
        itsBack = colour;
        UpdateColours(false, true, false);
    } else {
        itsFore = colour;
        UpdateColours(true, false, false);
    }
}

void CPaintToolsModule::UpdateColours(bool fore, bool back, bool line)
{
    const std::pair<bool, std::pair<OSType, const RGBColor*>> panes[]
        = { { fore, { kForePane, &itsFore } }, { back, { kBackPane, &itsBack } }, { line, { kLinePane, &itsLine } } };
    for (const auto& [wanted, pane] : panes) {
        if (!wanted)
            continue;
        // A swatch that is not there is skipped; the module's own colour is already up to date.
        if (auto* swatch = FindPane<CColourSelectorPane>(pane.first)) {
            const RGBColor colour = *pane.second;
            swatch->SetColour(&colour);
        }
    }
}

bool CPaintToolsModule::IsThereSelection()
{
    CLayerPanorama* panorama = Panorama();
    CImageSelection* selection = panorama ? panorama->GetSelection() : nullptr;
    return selection && selection->SelectionNotEmpty();
}

bool CPaintToolsModule::PrepareUndo()
{
    CBenchMainDocument* document = FrontDocument();
    CLayer* layer = CurrentLayer();
    if (!document || !layer)
        return false;
    // Filled inside the block below while the loader exists, but declared outside it because the
    // host call still needs the text.
    Str255 name;
    {
        CPlugLoader own(this);
        CBetterString(GetResBase(), UndoNameIndex(itsTool)).GetPStr(name);
    }
    // Pointers travel to the host as longs. The result is true only when the host answers noErr,
    // and the shape drags get that answer through the callback they are handed.
    return CallHost(kUndoSelector,
               { reinterpret_cast<long>(name), reinterpret_cast<long>(layer), reinterpret_cast<long>(document),
                   reinterpret_cast<long>(GetPlugIn()), kCoreUndoes })
        == noErr;
}

void CPaintToolsModule::ColourChosen(CCollaborator* pane, const RGBColor& colour)
{
    auto* swatch = dynamic_cast<CColourSelectorPane*>(pane);
    if (!swatch)
        return;
    // The fill pane keeps its own copies of the fore and back colours, so a change has to be
    // passed on to it; it has no use for the line and stamp colours.
    auto* fill = FindPane<CFillSelectorPane>(kFillPane);
    // All swatches send the same message, so the pane's ID decides which colour is meant.
    switch (OSType(swatch->GetID())) {
    case kForePane:
        itsFore = colour;
        if (fill)
            fill->SetFillColour(&colour);
        break;
    case kBackPane:
        itsBack = colour;
        if (fill)
            fill->SetBackColour(&colour);
        break;
    case kLinePane:
        itsLine = colour;
        break;
    case kStampColourPane:
        itsStampText = colour;
        break;
    default:
        break;
    }
}

// ---- Lines and shapes ------------------------------------------------------------------------------------------

CShapeDrag::Settings CPaintToolsModule::ShapeSettings() const
{
    // Gathered anew for each drag, so the panes' latest values apply. A missing pane leaves the
    // default in Settings. The pen's h is the line width and its v the line height.
    CShapeDrag::Settings settings;
    settings.line = itsLine;
    settings.fore = itsFore;
    if (auto* sizes = FindPane<CLineSelectorPane>('LPIK'))
        sizes->GetLineSizes(&settings.pen.h, &settings.pen.v);
    if (auto* corners = FindPane<CRRPickerPane>('RRRR'))
        corners->GetRadii(&settings.corner.h, &settings.corner.v);
    if (auto* sides = FindPane<CPolyPickerPane>('POLY'))
        settings.polygonCorners = sides->GetPolyPoints();
    return settings;
}

void CPaintToolsModule::LineDraw(Point imagePoint, short modifiers)
{
    if (modifiers & kOptionKey) {
        // Option turns the click into a colour pick. The fixed kShiftKey directs it to the line
        // colour, the one a line is drawn in.
        DoSyringe(imagePoint, kShiftKey);
        return;
    }
    auto* arrows = FindPane<CArrowHeadsPane>(kArrowPane);
    CShapeDrag drag(Panorama(), CurrentLayer(), itsTool, ShapeSettings());
    drag.DragLine(imagePoint, modifiers, arrows, &itsConstraint, [this] { return PrepareUndo(); });
}

void CPaintToolsModule::ElasticShapeDraw(Point imagePoint, short modifiers)
{
    if (modifiers & kOptionKey) {
        // A filled shape picks the fore colour, or the line colour when Shift is held as well; an
        // outline shape picks the line colour either way.
        const bool fore = CShapeDrag::IsFilledTool(itsTool) && !(modifiers & kShiftKey);
        DoSyringe(imagePoint, fore ? 0 : kShiftKey);
        return;
    }
    if (!Panorama() || !CurrentLayer())
        return;
    CShapeDrag drag(Panorama(), CurrentLayer(), itsTool, ShapeSettings());
    drag.DragShape(imagePoint, modifiers, [this] { return PrepareUndo(); });
}

void CPaintToolsModule::IrregularPolyDraw(Point imagePoint, short modifiers)
{
    if (modifiers & kOptionKey) {
        // The same choice as in ElasticShapeDraw. The condition groups as (filled and no Shift) ?
        // 0 : kShiftKey.
        DoSyringe(imagePoint, itsTool == kFilledIrregularPolygonTool && !(modifiers & kShiftKey) ? 0 : kShiftKey);
        return;
    }
    if (!Panorama() || !CurrentLayer())
        return;
    CShapeDrag drag(Panorama(), CurrentLayer(), itsTool, ShapeSettings());
    drag.DragIrregularPoly(imagePoint, itsTool == kFilledIrregularPolygonTool, [this] { return PrepareUndo(); });
}

// ---- Stamps -------------------------------------------------------------------------------------------------

void CPaintToolsModule::DoDCalStamp(Point imagePoint, short modifiers)
{
    auto* box = FindPane<CCheckBox>(kTransparentLayerBoxPane);
    // Declared outside the block so that the text read while the loader exists can be used after
    // it is gone.
    CBetterString suffix;
    {
        CPlugLoader own(this);
        suffix = CBetterString(kStampStrings, kTransparentLayerSuffix);
    }
    // A missing check box counts as unchecked, so no transparent layer is asked for.
    CDensityStamp::Stamp(Panorama(), imagePoint, modifiers, box && box->IsChecked(), itsStampText, suffix);
}

// ---- Fills ---------------------------------------------------------------------------------------------------

void CPaintToolsModule::BucketDraw(Point imagePoint, short modifiers)
{
    if (modifiers & kOptionKey) {
        // Passing 0 picks the fore colour even when Shift is held too.
        DoSyringe(imagePoint, 0);
        return;
    }
    auto* fill = FindPane<CFillSelectorPane>(kFillPane);
    CLayer* layer = CurrentLayer();
    if (!fill || !layer)
        return;
    SetBeachBallCursor();
    Rect bounds;
    layer->GetLayerBounds(&bounds);
    // A point outside the layer has no pixel to start the fill from, so the method ends before an
    // undo is prepared.
    if (!PtInRect(imagePoint, &bounds))
        return;
    toolbox::OwnedRegion area;
    if (!area)
        return;
    PrepareUndo();
    bool done = false;
    if (layer->PrepareToDrawToImage()) {
        ScopeGuard finish([&] { layer->FinishDrawing(); });
        PixMapHandle pixels = layer->GetLayerPixmap();
        // The area is collected into a region first and painted afterwards, so the paint cannot
        // affect which pixels belong to it. The clicked point also goes to the fill pane, which
        // places radial gradients with it.
        if (pixels && SeedFillRegion(reinterpret_cast<const BitMap*>(*pixels), &bounds, imagePoint, area.get())
            && !EmptyRgn(area.get())) {
            fill->DoFillRgn(area.get(), imagePoint);
            done = true;
        }
    }
    // The guard has already called FinishDrawing by now, so the refresh shows the completed layer.
    if (done) {
        if (CLayerPanorama* panorama = Panorama())
            panorama->Refresh();
        return;
    }
    // Reached when the layer could not be prepared, had no pixel map or gave an empty area. The
    // cursor stops spinning before the alert waits for the user.
    StopCursorAnimation();
    CPlugLoader own(this);
    StopAlert(kNothingToFillAlert, nullptr);
}

void CPaintToolsModule::BucketFillSelection()
{
    auto* fill = FindPane<CFillSelectorPane>(kFillPane);
    CLayerPanorama* panorama = Panorama();
    CLayer* layer = CurrentLayer();
    if (!fill || !panorama || !layer || !IsThereSelection())
        return;
    SetBeachBallCursor();
    // The selection cannot be null here, because IsThereSelection has just tested it.
    toolbox::OwnedRegion area(panorama->GetSelection()->GetSelectionRgn());
    if (!area)
        return;
    PrepareUndo();
    if (!layer->PrepareToDrawToImage())
        return;
    {
        // The block ends before Refresh, so FinishDrawing has run by the time the panorama is told
        // to redraw.
        ScopeGuard finish([&] { layer->FinishDrawing(); });
        const Rect box = (**area.get()).rgnBBox;
        // There is no click to place a radial gradient, so the middle of the bounding box is used:
        // top 10 and bottom 50 give 10 + 40 / 2 = 30.
        const Point centre { short(box.top + (box.bottom - box.top) / 2),
            short(box.left + (box.right - box.left) / 2) };
        fill->DoFillRgn(area.get(), centre);
    }
    panorama->Refresh();
}

void CPaintToolsModule::SetUpDependency(CDocument* document)
{
    auto* image = dynamic_cast<CBenchMainDocument*>(document);
    if (!image)
        return;
    // From here on FrontDocument answers with this document without asking the host.
    itsDocument = image;
    DependUpon(document);
    if (CLayerManager* layers = image->GetLayerManager())
        DependUpon(layers);
    if (CLayerPanorama* panorama = image->GetPanorama()) {
        DependUpon(panorama);
        // The panorama of a newly active document must be told the tool in use. Zero means no
        // paint tool is chosen, so its cursor is left alone.
        if (itsTool)
            panorama->SetCursTool(itsTool);
    }
}

void CPaintToolsModule::TearDownDependency(CDocument* document)
{
    auto* image = dynamic_cast<CBenchMainDocument*>(document);
    if (!image)
        return;
    // Done first, while the document and its panorama are still connected.
    FinishTextEditing();
    // If another document has become active in the meantime, itsDocument already names that one
    // and must stay.
    if (image == itsDocument)
        itsDocument = nullptr;
    if (CLayerManager* layers = image->GetLayerManager())
        CancelDependency(layers);
    if (CLayerPanorama* panorama = image->GetPanorama())
        CancelDependency(panorama);
    CancelDependency(document);
}

void CPaintToolsModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // What info points to depends on the reason, so each case makes its own cast.
    switch (reason) {
    case heard::kDocumentActivated:
    case heard::kDocumentDeactivated: {
        auto* change = static_cast<CApplication::DocumentChange*>(info);
        // A null here is harmless: the dynamic_cast in SetUpDependency and TearDownDependency
        // gives null and both return.
        CDocument* document = change ? change->document : nullptr;
        if (reason == heard::kDocumentActivated) {
            SetUpDependency(document);
            RefreshColourTables();
        } else {
            TearDownDependency(document);
            UpdateDCalBtnState();
        }
        return;
    }
    case CBenchMainDocument::kLayersModified:
    case kLayerDepthChanged:
    case kLayerSelectedAsCurrent:
        RefreshColourTables();
        return;
    case kLayerDeleted:
        RefreshToolBar();
        return;
    case CLayerPanorama::kToolCursor:
        if (info)
            ChooseCursor(*static_cast<const CLayerPanorama::ToolRecord*>(info));
        return;
    case CLayerPanorama::kToolClick:
        if (info)
            HandleImageClick(*static_cast<const CLayerPanorama::ToolRecord*>(info));
        return;
    case CColourSelectorPane::kColourChanged:
        if (info)
            ColourChosen(provider, *static_cast<const RGBColor*>(info));
        return;
    case CLayerPanorama::kToolButtonChosen:
        // The tool number rides in the pointer itself.
        if (short(reinterpret_cast<long>(info)) != itsTool) {
            // A different tool was chosen elsewhere, so the paint tool is dropped. With itsTool at
            // 0, clicks made with the new tool no longer match in HandleImageClick, and the old
            // number is kept so that SetUpPaintPanes can hide the panes that are no longer needed.
            itsPreviousTool = itsTool;
            itsTool = 0;
            KillTextEditing();
            SetUpPaintPanes();
        }
        return;
    case CBenchMainDocument::kKeyTyped:
        // The character is the pointer's own value, not something it points to, so there is no
        // null test as in the other cases.
        if (TextEditingActive())
            TextKey(char(reinterpret_cast<intptr_t>(info)));
        return;
    case kPanoramaDrewLayers:
        if (info)
            UpdateTextEditing(*static_cast<const Rect*>(info));
        return;
    case CTextPickerPane::kTextChanged:
        if (info)
            UpdateTextAttrs(*static_cast<const short*>(info));
        return;
    default:
        // The cases above return, so the base class sees only reasons not listed here.
        CAutoModule::ProviderChanged(provider, reason, info);
    }
}
