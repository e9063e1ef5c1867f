#pragma once

// An open document as it was before a file was read into it (a drop, or one file of several read into one
// document). Unless the read keeps what it brought, the layers it added leave again when this goes out of scope,
// and what readers set on the document besides layers is put back: its calibration, scale bar, description,
// the blocks it keeps for plug-ins not installed, its current and time-base layers, its next layer number and its
// changed mark. A file that fails part-way leaves the document exactly as it was.

#include "image/CCalibration.h"
#include "image/CKeptFileBlocks.h"
#include "toolbox/base/MacTypes.h"

#include <optional>
#include <vector>

class CBenchMainDocument;
class CLayer;

class CDocumentBeforeRead {
public:
    explicit CDocumentBeforeRead(CBenchMainDocument& document);
    CDocumentBeforeRead(const CDocumentBeforeRead&) = delete;
    CDocumentBeforeRead& operator=(const CDocumentBeforeRead&) = delete;
    ~CDocumentBeforeRead();

    // The read succeeded: what it brought stays.
    void Keep() { itsKept = true; }

private:
    void TakeOutAddedLayers();
    void PutSettingsBack();
    void PutScaleBarBack();
    void PutDescriptionBack();

    CBenchMainDocument& itsDocument;
    bool itsKept = false;
    const bool itsWasChanged;
    const std::vector<CLayer*> itsLayers;
    CLayer* const itsCurrentLayer;
    CLayer* const itsTimeBaseLayer;
    const long itsNextLayerID;
    const CKeptFileBlocks itsKeptBlocks;
    std::optional<CCalibration::Values> itsCalibration;
    std::vector<UInt8> itsScaleBar;
    std::optional<std::vector<UInt8>> itsDescription;
};
