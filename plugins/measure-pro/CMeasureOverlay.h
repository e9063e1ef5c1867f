#pragma once

// Draws the selected measures of one measurement table over its document's image, as the director's document
// options say. Subclasses draw one measure of their kind; areas can also become the image's selection. The
// overlay's drawing can be made into a new layer of the document (an annotation layer).

#include "MeasureRecordsIO.h"

#include "image/COverlay.h"

class CLayerPanorama;
class CMeasure;
class CMeasureDirector;
class CMeasureTable;

class CMeasureOverlay : public COverlay {
public:
    CMeasureOverlay(CLayerPanorama* panorama, CMeasureTable* table, CMeasureDirector* director);

    virtual void StartFeedback() { }
    // area: the rectangle being redrawn, in the coordinates drawn in.
    virtual void Draw1Measure(CMeasure* measure, const Rect* area);
    virtual void EndFeedback() { }
    // Collects the selected measures again (the area selection) and redraws.
    virtual void DoNewTableSelection();
    virtual void StartSetup() { }
    virtual void Setup1Measure(CMeasure*) { }
    virtual void EndSetup() { }
    virtual void Refresh();
    // A new transparent 32-bit layer of that name holding what the overlay draws, made the current layer.
    virtual void MakeAnnotationLayer(ConstStr255Param name);
    // Not inverted: the overlay colour on its contrast colour; inverted, the other way round.
    virtual void SetupColours(Boolean inverted);

    void Draw(Rect* area) override;
    void Show() override;
    void Hide() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    Boolean IsOnScreen() const { return onScreen; }
    // Whether the overlay moves while idle (the marching ants of the area selection).
    virtual Boolean IsAnimated() const { return false; }
    // White for a dark colour (the mean of its components below 20481), else black.
    static RGBColor ContrastColour(const RGBColor& colour);
    // Text drawing of tags and labels: font 3, size 9, plain, in the mode given.
    static void SetupText(short mode);

protected:
    // With recording paused, hands each selected measure from the last row up to Setup1Measure, between
    // StartSetup and EndSetup. wantedOnly keeps to the measures drawn, the first one's layer made current when
    // the options say so.
    void SetupSelected(Boolean wantedOnly);
    TMeasureDocOptions Options() const;
    CLayerPanorama* Panorama() const;
    // The identifier of the document's current layer, -1 without one.
    short CurrentLayerID() const;
    // Whether a selected measure is drawn: only those of the current layer when the options say so.
    Boolean Wanted(const CMeasure* measure, const TMeasureDocOptions& options, short currentLayer) const;
    // Image coordinates to what is drawn in: the panorama's on screen, unchanged into an annotation.
    void Map(Point* point) const;
    void Map(Rect* rect) const;
    void Map(RgnHandle region) const;
    // The image's frame in the coordinates drawn in.
    Rect ImageFrame() const;
    // The label box of lines and track steps: the text centred in black on the grey-green of a backlit display,
    // framed in the overlay colour.
    void DrawLabel(const Str255 text, const Rect& box) const;
    static short LabelWidth(const Str255 text);
    static void EndMeasureColours();

    CMeasureTable* table;
    CMeasureDirector* director;
    Boolean onScreen = true;
};
