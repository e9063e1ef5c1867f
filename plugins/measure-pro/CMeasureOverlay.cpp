/*
 * Draws the measures whose rows are selected in a table over the image, and can draw the same into
 * a new layer. Changes of selection and of the document's options arrive in ProviderChanged, which
 * shows, hides or refreshes the overlay. Draw and SetupSelected both walk the selected rows from
 * the last to the first and leave the work on a single measure to Draw1Measure and Setup1Measure.
 */
#include "CMeasureOverlay.h"

#include "CMeasure.h"
#include "CMeasureDirector.h"
#include "CMeasureList.h"
#include "CMeasureTable.h"

#include "controls/CTable.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CCalibrationOverlay.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/BusyCursors.h"
#include "views/CDrawingEnvironment.h"
#include "views/ToolboxUtilities.h"

namespace {

constexpr short kAnnotationLayerType = 14;
constexpr short kAnnotationDepth = 32;
constexpr long kContrastThreshold = 20481;
constexpr short kTextFont = 3, kTextSize = 9;
constexpr short kLabelPadding = 10;
constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

} // namespace

CMeasureOverlay::CMeasureOverlay(CLayerPanorama* panorama, CMeasureTable* measureTable, CMeasureDirector* measureDirector)
    : COverlay(panorama)
    , table(measureTable)
    , director(measureDirector)
{
    if (table)
        DependUpon(table);
    if (director)
        DependUpon(director);
}

CLayerPanorama* CMeasureOverlay::Panorama() const
{
    // The cast relies on the owner being the panorama given to the constructor.
    return static_cast<CLayerPanorama*>(itsOwner);
}

TMeasureDocOptions CMeasureOverlay::Options() const
{
    // Without a director the options keep the values they are constructed with.
    TMeasureDocOptions options;
    if (director)
        director->GetDocOptions(&options);
    return options;
}

RGBColor CMeasureOverlay::ContrastColour(const RGBColor& colour)
{
    // Summed as long because three 16-bit parts can reach 196605. Pure red gives 65535 / 3 =
    // 21845, not below 20481, so its contrast is black; a red of 60000 gives 20000 and gets white.
    const long mean = (long(colour.red) + long(colour.green) + long(colour.blue)) / 3;
    return mean < kContrastThreshold ? kWhite : kBlack;
}

void CMeasureOverlay::SetupColours(Boolean inverted)
{
    const RGBColor colour = Options().overlayColour;
    const RGBColor contrast = ContrastColour(colour);
    RGBForeColor(inverted ? &contrast : &colour);
    RGBBackColor(inverted ? &colour : &contrast);
}

// Undoes SetupColours, whose colours would otherwise stay set in the port; Draw calls it after
// each measure.
void CMeasureOverlay::EndMeasureColours()
{
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}

void CMeasureOverlay::SetupText(short mode)
{
    TextFont(kTextFont);
    TextSize(kTextSize);
    TextFace(normal);
    TextMode(mode);
}

short CMeasureOverlay::LabelWidth(const Str255 text)
{
    // StringWidth measures in the port's current font, so the font DrawLabel uses is set first. A
    // text 40 wide gives a label of 50.
    SetupText(srcOr);
    return short(StringWidth(text) + kLabelPadding);
}

void CMeasureOverlay::DrawLabel(const Str255 text, const Rect& box) const
{
    RGBForeColor(&kBlack);
    // EraseRect fills with the background colour, so that has to be set before it.
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    EraseRect(&box);
    SetupText(srcOr);
    // The text is a Pascal string: byte 0 is its length and the characters start at byte 1.
    TETextBox(text + 1, text[0], &box, teCenter);
    const RGBColor colour = Options().overlayColour;
    RGBForeColor(&colour);
    FrameRect(&box);
}

short CMeasureOverlay::CurrentLayerID() const
{
    CBenchMainDocument* document = director ? director->GetDocument() : nullptr;
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    CLayer* layer = layers ? layers->GetTopLayer() : nullptr;
    // Without a document or a top layer the result is -1.
    return layer ? short(layer->GetLayerID()) : -1;
}

Boolean CMeasureOverlay::Wanted(const CMeasure* measure, const TMeasureDocOptions& options, short currentLayer) const
{
    return !(options.overlayFlags & TMeasureDocOptions::kCurrentLayerOnly) || measure->GetLayer() == currentLayer;
}

// Turns image coordinates into screen ones, and leaves them alone while an annotation layer is
// being drawn, as that drawing is in image coordinates.
void CMeasureOverlay::Map(Point* point) const
{
    if (onScreen && itsOwner)
        itsOwner->MapPointFromImage(point);
}

void CMeasureOverlay::Map(Rect* rect) const
{
    if (onScreen && itsOwner)
        itsOwner->MapRectFromImage(rect);
}

void CMeasureOverlay::Map(RgnHandle region) const
{
    if (onScreen && itsOwner)
        itsOwner->MapRgnFromImage(region);
}

Rect CMeasureOverlay::ImageFrame() const
{
    Rect frame {};
    if (itsOwner)
        itsOwner->GetImageSrcFrame(&frame);
    Map(&frame);
    return frame;
}

void CMeasureOverlay::Draw1Measure(CMeasure*, const Rect*)
{
}

void CMeasureOverlay::Show()
{
    // The document's option overrules the caller: with overlays switched off the request is
    // ignored.
    if (!(Options().overlayFlags & TMeasureDocOptions::kShowOverlays))
        return;
    const Boolean was = shown;
    COverlay::Show();
    if (!was)
        Refresh();
}

void CMeasureOverlay::Hide()
{
    const Boolean was = shown;
    COverlay::Hide();
    if (was)
        Refresh();
}

void CMeasureOverlay::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (director && provider == director && reason == kDocOptionsChanged) {
        const auto* options = static_cast<const TMeasureDocOptions*>(info);
        // Missing options count as overlays not wanted.
        const Boolean wanted = options && (options->overlayFlags & TMeasureDocOptions::kShowOverlays);
        if (shown && !wanted)
            Hide();
        else if (!shown && wanted && table && gGopher == table)
            Show();
        DoNewTableSelection();
        return;
    }
    if (table && provider == table && reason == kTableSelectionChanged) {
        DoNewTableSelection();
        return;
    }
    COverlay::ProviderChanged(provider, reason, info);
}

void CMeasureOverlay::DoNewTableSelection()
{
    if (shown)
        SetupSelected(true);
    if (table && table->IsClicking())
        ForceUpdate();
    else
        Refresh();
}

void CMeasureOverlay::SetupSelected(Boolean wantedOnly)
{
    CMeasureList* list = table ? table->GetList() : nullptr;
    if (!list)
        return;
    const TMeasureDocOptions options = Options();
    short current = CurrentLayerID();
    SetWatchCursor();
    // The selection this makes must not be recorded as a new measure.
    const Boolean wasRecording = director && director->IsRecording();
    if (wasRecording)
        director->StopRecording();
    // Also runs when a setup fails, so recording is resumed, though only if it was on before.
    ScopeGuard restart([this, wasRecording] {
        if (wasRecording)
            director->StartRecording();
        StopCursorAnimation();
    });
    StartSetup();
    // The layer is selected only for a wantedOnly call, and only for the first selected measure
    // met, which is the one nearest the table's end.
    Boolean first = wantedOnly;
    for (long row = list->GetNumItems() - 1; row >= 0; --row) {
        CMeasure* measure = table->IsRowSelected(row) ? list->NthItem(row + 1) : nullptr;
        if (!measure)
            continue;
        if (first) {
            first = false;
            CBenchMainDocument* document = director ? director->GetDocument() : nullptr;
            CLayer* layer = document ? measure->FindLayer(document) : nullptr;
            if ((options.overlayFlags & TMeasureDocOptions::kSelectLayer) && layer) {
                document->GetLayerManager()->SelectLayer(layer);
                // The tests that follow must use the layer just selected; with the old one, a
                // current-layer-only overlay would skip this measure.
                current = short(layer->GetLayerID());
            }
        }
        if (!wantedOnly || Wanted(measure, options, current))
            Setup1Measure(measure);
        // An abort leaves the remaining rows out, but EndSetup still closes what StartSetup began.
        if (AbortInQueue())
            break;
    }
    EndSetup();
}

void CMeasureOverlay::Draw(Rect* area)
{
    CMeasureList* list = table ? table->GetList() : nullptr;
    if (!shown || !list || !area)
        return;
    CDrawingEnvironment environment;
    PenNormal();
    const TMeasureDocOptions options = Options();
    const short current = CurrentLayerID();
    StartFeedback();
    // The table's first rows are drawn last, on top.
    for (long row = list->GetNumItems() - 1; row >= 0; --row) {
        CMeasure* measure = table->IsRowSelected(row) ? list->NthItem(row + 1) : nullptr;
        if (!measure || !Wanted(measure, options, current))
            continue;
        // Draw1Measure may change the pen, so each measure starts from the normal one.
        PenNormal();
        Draw1Measure(measure, area);
        EndMeasureColours();
        if (AbortInQueue())
            break;
    }
    EndFeedback();
    StopCursorAnimation();
}

void CMeasureOverlay::Refresh()
{
    if (itsOwner)
        itsOwner->Refresh();
}

void CMeasureOverlay::MakeAnnotationLayer(ConstStr255Param name)
{
    CBenchMainDocument* document = director ? director->GetDocument() : nullptr;
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    if (!layers || !itsOwner)
        Failure(memFullErr, 0);
    Rect frame;
    itsOwner->GetImageSrcFrame(&frame);
    CLayer* layer = layers->AddNewLayer(kAnnotationLayerType, kAnnotationDepth, name, true);
    if (!layer)
        Failure(memFullErr, 0);
    // Makes Map leave coordinates unchanged, so Draw works in the layer's image coordinates. The
    // guard turns the mapping on again even if the drawing fails.
    onScreen = false;
    ScopeGuard backOnScreen([this] { onScreen = true; });
    try {
        layer->ClearLayer();
        layer->SetLayerTransparency(true);
        if (!layer->PrepareToDrawToImage())
            Failure(memFullErr, 0);
        // Set up only once the preparation has succeeded. On an exception it finishes the drawing
        // before the handler below deletes the layer.
        ScopeGuard finish([layer] { layer->FinishDrawing(); });
        CDrawingEnvironment environment;
        ClipRect(&frame);
        Draw(&frame);
    } catch (...) {
        // A layer that could not be drawn is taken out of the document and deleted, and the error
        // goes on to the caller.
        layers->RemoveLayer(layer, false);
        delete layer;
        throw;
    }
    layers->SelectLayer(layer);
    Refresh();
}
