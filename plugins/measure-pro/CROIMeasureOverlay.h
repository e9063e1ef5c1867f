#pragma once

// The overlay of the area table: each selected area's box, outline, centre of gravity and number tag; with the
// options' make-selection style, the selected areas together become the image's selection.

#include "CMeasureOverlay.h"

#include <memory>

class CImageSelection;
class CRegion;
class CROIMeasure;

class CROIMeasureOverlay : public CMeasureOverlay {
public:
    using CMeasureOverlay::CMeasureOverlay;
    ~CROIMeasureOverlay() override;

    void Draw1Measure(CMeasure* measure, const Rect* area) override;
    void Animate() override;
    Boolean IsAnimated() const override;
    void Hide() override;
    void StartSetup() override;
    void Setup1Measure(CMeasure* measure) override;
    void EndSetup() override;
    // Every selected area of the table, drawn or not, becomes the image's selection now; without any region the
    // selection stays.
    void MakeSelectionNow();

    // The box drawn round an area of those bounds: grown by a pixel, at least 11 or 12 pixels each way, within
    // the frame.
    static Rect BoxAround(Rect bounds, const Rect& frame);
    // The tag's rectangle of that width beside (or centred on) the box, moved back into the frame.
    static Rect TagRect(const Rect& box, short width, short position, const Rect& frame);

private:
    void DrawTag(CROIMeasure* area, const Rect& box, const TMeasureDocOptions& options, const Rect& frame);
    CImageSelection* Selection() const;

    // The selected areas' regions, between StartSetup and EndSetup when they become the selection.
    std::unique_ptr<CRegion> collecting;
    // Set while MakeSelectionNow collects.
    Boolean forced = false;
};
