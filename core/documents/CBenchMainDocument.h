#pragma once

// The image document: one panorama with its layers, and the image file the document was opened from. Only
// what the layers need so far.

#include "foundation/CBureaucrat.h"

class CFile;
class CLayerManager;
class CLayerPanorama;

class CBenchMainDocument : public CBureaucrat {
public:
    // An image of width by height pixels; the document does not own the file.
    CBenchMainDocument(CBureaucrat* supervisor, short width, short height, CFile* file);
    ~CBenchMainDocument() override;

    CLayerManager* GetLayerManager() const;
    CLayerPanorama* GetPanorama() const { return itsPanorama; }
    CFile* GetFile() const { return itsFile; }
    void SetFile(CFile* file) { itsFile = file; }

private:
    CLayerPanorama* itsPanorama;
    CFile* itsFile;
};
