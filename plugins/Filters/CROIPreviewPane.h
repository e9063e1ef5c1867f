#pragma once

// The preview pane of the filter dialogs: an image preview that outlines the region the filter is limited to
// with marching ants, in the pattern and colours of the general preferences, following the display mode.

#include "documents/CGWorldPreviewPane.h"
#include "foundation/CRegion.h"

#include <memory>

class CROIPreviewPane : public CGWorldPreviewPane {
public:
    CROIPreviewPane();
    ~CROIPreviewPane() override;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void Draw(const Rect* area) override;
    void Dawdle(SInt32* maxSleep) override;

    // A copy of the region (image coordinates) clipped to the image.
    void SetROI(RgnHandle region);
    void SetAntsShown(bool shown) { antsShown = shown; }
    bool AntsShown() const { return antsShown; }
    const CRegion* GetROI() const { return region.get(); }

    virtual void DrawAnts();
    // The pattern's rows move down by one, the last becoming the first.
    virtual void UpdateAnts();
    virtual void ReadAntsPrefs();

private:
    bool antsShown = false;
    std::unique_ptr<CRegion> region;
    UInt32 lastStep = 0;
    Pattern antsPattern {};
    RGBColor antsForeground { 0, 0, 0 };
    RGBColor antsBackground { 0xFFFF, 0xFFFF, 0xFFFF };
};

TCL_DECLARE_CLASS_INFO(CROIPreviewPane)
