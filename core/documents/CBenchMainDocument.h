#pragma once

// The image document: one panorama with its layers, and the image file the document was opened from or saved to.
// Only what the layers and the file-filter manager need so far.

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CBetterDocument.h"

class CCalibration;
class CFile;
class CLayerManager;
class CLayerPanorama;
class CWindow;
class MFileSpec;

class CBenchMainDocument : public CBetterDocument {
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
    // The attached file's specification; spec is left as it is when there is none.
    virtual void GetMacFile(MFileSpec& spec);
    // The type of the attached image file ('Liff' without one).
    virtual void GetFileType(unsigned long* type);
    // Whether the document holds changes not yet saved.
    void SetChanged(Boolean changed) override { itsChanged = changed; }
    Boolean GetChanged() override { return itsChanged; }
    virtual void ChangeName(ConstStr255Param name);
    const CBetterString& GetName() const { return itsName; }
    // The window showing the document; null while it has none.
    CWindow* GetWindow() const { return itsWindow; }
    void SetWindow(CWindow* window) { itsWindow = window; }

private:
    CLayerPanorama* itsPanorama;
    CFile* itsFile;
    Handle itsDescription = nullptr;
    CWindow* itsWindow = nullptr;
    CBetterString itsName;
    Boolean itsChanged = false;
};
