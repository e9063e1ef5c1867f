#pragma once

// The image document: one panorama with its layers, and the image file the document was opened from. Only
// what the layers need so far.

#include "foundation/CBureaucrat.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

class CCalibration;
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
    // The calibration of the document's image view.
    CCalibration* GetCalibration() const;
    CFile* GetFile() const { return itsFile; }
    void SetFile(CFile* file) { itsFile = file; }
    // The document's description text, kept in its file; the document owns the handle (null: none).
    void SetDescription(char* text, long length);
    Handle GetDescription() const { return itsDescription; }

    // Crops every layer to the rectangle (image coordinates), which becomes the image frame.
    virtual void CropToRect(Rect* area);
    // The image size; SetSize gives the image frame the new size (mode: how layers follow, kept for them).
    virtual void GetSize(short* width, short* height) const;
    virtual void SetSize(short width, short height, short mode);

private:
    CLayerPanorama* itsPanorama;
    CFile* itsFile;
    Handle itsDescription = nullptr;
};
