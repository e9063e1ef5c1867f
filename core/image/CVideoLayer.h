#pragma once

// The layer that stands for live video in a document's layer list: a name and a thumbnail, but no image
// that can be drawn or changed. It is transparent, fully see-through and locked from birth.

#include "image/CLayer.h"

class CVideoLayer : public CLayer {
public:
    explicit CVideoLayer(CLayerManager* manager);

    using CLayer::CopyFrom;
    using CLayer::SetLayerName;

    Boolean PrepareToDrawToImage() override;
    Boolean PrepareToDrawFromImage() override;
    Boolean IsPrepared() const override;
    void FinishDrawing() override;
    void Render(Rect* source, Rect* destination) override;
    void MakePicture(PicHandle* picture) override;
    void CopyTo(CLayer* target) override;
    void MakeThumbnail(Rect* area) override;
    void SetLayerName(ConstStr255Param name) override;
    Boolean IsOpaque() const override;
    long GetMemUsage() const override;
    void InstallPicture(
        PicHandle picture, Rect* area, short depth, CTabHandle colours, Boolean replace, Boolean toFrame) override;

    virtual void CopyFrom(CLayer* source);
    virtual void CacheImage();
};

enum : short { kVideoSymbolPicture = 180 };
