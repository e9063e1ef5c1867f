#pragma once

// Applies a background layer (type 16: subtracted; type 17: divided by, a flat-field correction) to a list of
// layers of one document, in place or into new layers named after the processed ones.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"

class CGWorld;
class CLayer;
class CLayerManager;

enum : short { kSubtractBackgroundLayer = 16, kDivideBackgroundLayer = 17 };

class CImageSubtractor : public CCollaborator {
public:
    explicit CImageSubtractor(CLayerManager* manager);
    ~CImageSubtractor() override;
    CImageSubtractor(const CImageSubtractor&) = delete;
    CImageSubtractor& operator=(const CImageSubtractor&) = delete;

    // Null is ignored.
    virtual void AddDestLayer(CLayer* layer);
    virtual void FreeLayers();
    virtual void SetBackgroundLayer(CLayer* layer);
    // Processes every destination layer of the background's image type; 0, or -128 when the user declines the
    // in-place confirmation (asked unless noConfirm).
    virtual short Subtract(unsigned char inPlace, unsigned char noConfirm);
    virtual long GetNumDestLayers() const;
    // The text (its first 255 characters) appended to the names of new layers.
    virtual void SetNameStub(const CBetterString& stub);
    // source with background into destination (which may be source); -50 for a background of another type.
    virtual short SubtractLayer(CLayer* source, CLayer* background, CLayer* destination);
    virtual short SubtractGWorld(CGWorld* source, CGWorld* background, CGWorld* destination, short backgroundType);

    const CBetterString& GetNameStub() const { return nameStub; }

private:
    // The layer L is processed into: L itself in place, else a new layer of the manager.
    CLayer* TargetFor(CLayer* layer);
    void LogMismatch(CLayer* layer);

    CPtrArray<CLayer>* destinations = nullptr;
    CLayer* background = nullptr;
    CLayerManager* manager;
    unsigned char inPlace = false;
    CBetterString nameStub;
};
