#pragma once

// A pane that draws one image inside its frame, inset by a pixel; it owns the image. Nothing gives it an image
// yet: its ratio display does nothing.

#include "views/CPane.h"

#include <memory>

class CGWorld;
class CLayer;

class CRatioPreviewPane : public CPane {
public:
    CRatioPreviewPane();
    CRatioPreviewPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    ~CRatioPreviewPane() override;

    void Draw(const Rect* area) override;
    virtual void DisplayRatio(CLayer* numerator, CLayer* denominator);
    void SetImage(CGWorld* image);
    CGWorld* GetImage() const { return image.get(); }

private:
    std::unique_ptr<CGWorld> image;
};

TCL_DECLARE_CLASS_INFO(CRatioPreviewPane)
