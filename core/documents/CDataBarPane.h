#pragma once

// The pop-up placard at the bottom left of an image window: one kind of information about the document, chosen
// from its menu (image size and type, file type, zoom, memory, current layer, the layer's time stamp).

#include "foundation/CBetterString.h"
#include "views/CPane.h"

class CBenchMainDocument;
class CLayer;
class CLayerPanorama;

class CDataBarPane : public CPane {
public:
    enum InfoKind : short { kImageSize = 1, kFileType, kZoom, kMemory, kCurrentLayer, kTimeStamp };
    enum : short { kDataBarMenu = 401 };

    CDataBarPane(CView* enclosure, CBenchMainDocument* document, short width, short height);

    // Stores the kind and redraws; an unchanged kind does nothing.
    virtual void SetInfoType(short kind);
    short GetInfoType() const { return infoType; }
    // What the bar shows now for kinds 1 to 4 and 6; kind 5 draws its parts itself.
    CBetterString InfoText();
    // How a layer's type is described after the image size (empty: nothing appended).
    static CBetterString LayerTypeDescription(CLayer* layer);

    void DrawDataBar(Boolean pressed);
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    // The panorama of the frame the bar is in, else the document's.
    CLayerPanorama* Panorama() const;
    void DrawCurrentLayer(const Rect& textBox, CLayer* layer);

    CBenchMainDocument* itsDocument;
    short infoType;
};
