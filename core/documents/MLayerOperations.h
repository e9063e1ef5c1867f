#pragma once

// What the layer commands need from image processing and from two dialogs that live outside the layer palette:
// merging, averaging and background subtraction of layers, the layer name dialog and the side-by-side images
// dialog. The program installs the real operations where it has them; until then each one fails with unimpErr,
// so that a command that needs it ends with a clear error and leaves the layers as they were.

#include "toolbox/base/MacTypes.h"

#include <vector>

class CBenchMainDocument;
class CLayer;
class CLayerManager;

class MLayerOperations {
public:
    virtual ~MLayerOperations() = default;

    // Combines the sources into the destination by mode (1 or 2); 0 or an error code (-50 without sources or
    // destination).
    virtual short Merge(CLayer* destination, const std::vector<CLayer*>& sources, short mode);
    // A new layer, the caller's, holding the average of the layers; null when none could be made.
    virtual CLayer* Average(const std::vector<CLayer*>& layers);
    // Takes the background from every destination, in place (after asking, unless noQuestion) or into new
    // layers; 0 or an error code, -128 when the user declined.
    virtual short Subtract(CLayerManager* manager, const std::vector<CLayer*>& destinations, CLayer* background,
        Boolean inPlace, Boolean noQuestion);
    // Runs the layer name dialog for layer; the command that ended it.
    virtual long RenameLayer(CLayerManager* manager, CLayer* layer);
    // Runs the side-by-side images dialog for document; the command that ended it.
    virtual long SideBySideImages(CBenchMainDocument* document);

    // The operations in use: the installed ones, else those that fail.
    static MLayerOperations& Get();
    // Installs operations (not owned); null puts back the ones that fail.
    static void Install(MLayerOperations* operations);
};
