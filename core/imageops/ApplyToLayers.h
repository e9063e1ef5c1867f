#pragma once

// How the image dialogs (depth, contrast, colour balance) carry out their change once the user accepts: on the
// current layer as one undoable edit, or on every selected layer of a kind after asking, with a progress that
// the user may stop. Either way the layer manager and the document's view are told, and the document is marked
// changed. A failure or a stop on the way leaves the layers done before changed.

#include <functional>

class CBenchMainDocument;
class CLayer;

using LayerChange = std::function<void(CLayer*)>;

// The document's current layer; -108 without a document, a layer manager or a current layer.
CLayer* CurrentLayerOf(CBenchMainDocument* document);
// The undo task is named by entry taskName of the image edit names. -108 without a current layer.
void ApplyToTopLayer(CBenchMainDocument& document, short taskName, const LayerChange& change);
// Alert 1001 asks first (its second button: silent failure 1); the progress takes its title and its message
// ("%1": the layer's name) from entries 1 and 2 of 'STR#' progressList; the layers matching criteria go from the
// top of the stack down. No undo task is made.
void ApplyToSelectedLayers(
    CBenchMainDocument& document, unsigned long criteria, short progressList, const LayerChange& change);
