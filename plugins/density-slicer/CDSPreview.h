#pragma once

// The density slicing dialog's preview: the layer as a layer preview shows it, with the pixels inside the
// slicer's ranges tinted, blended about half and half with the image (tint mode 32) or painted opaque (mode 0).
// Fitted, it slices a copy of the layer scaled to the pane, made when the pane gets its image, so that each
// slider step slices only the pixels shown.

#include "documents/CLayerPreviewPane.h"

#include <memory>

class CGWorld;
class CGWorldSlicer;

class CDSPreview : public CLayerPreviewPane {
public:
    enum : short { kBlendTint = 32, kOpaqueTint = 0 };

    CDSPreview();
    CDSPreview(CView* enclosure, CBureaucrat* supervisor, CLayer* layer, short width, short height, short hEncl,
        short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CDSPreview() override;

    void CommonInit() override;
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;
    void SetGWorld(CGWorld* image) override;
    void Draw(const Rect* area) override;

    // The slicer is not owned.
    virtual void SetSlicer(CGWorldSlicer* newSlicer);
    virtual CGWorldSlicer* GetSlicer() const { return slicer; }
    virtual void SetTintMode(short mode);
    virtual short GetTintMode() const { return tintMode; }
    // The mask, and the scaled copy and composite when they can be made, of the pane's size.
    virtual void MakeBufferGWorlds();

    const CGWorld* GetMask() const { return mask.get(); }
    const CGWorld* GetScaledCopy() const { return scaledCopy.get(); }
    const CGWorld* GetComposite() const { return composite.get(); }

private:
    // Where the image is drawn in the pane and from which part of which image, as the display mode says.
    void Placement(CGWorld* image, const CGWorld** drawn, Rect* from, Rect* dest) const;
    void SliceShown(const CGWorld* drawn, const Rect& from, const Rect& dest);
    void TintComposite(const Rect& dest);
    void TintPort(const Rect& dest);
    void EraseAround(const Rect& dest);

    std::unique_ptr<CGWorld> mask;
    std::unique_ptr<CGWorld> scaledCopy;
    std::unique_ptr<CGWorld> composite;
    CGWorldSlicer* slicer = nullptr;
    short tintMode = kBlendTint;
};

TCL_DECLARE_CLASS_INFO(CDSPreview)
