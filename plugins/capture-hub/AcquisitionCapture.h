#pragma once

// One frame of the current grabber into a new layer, for the acquisition dialogs: the grabber's capture is held
// open, synchronously, around the acquisition manager's capture into a layer, and a sound marks the frame of a
// slow series.

#include "foundation/CBetterString.h"

class CBenchMainDocument;
class CLayer;
class CLayerManager;

// The document of the front window, which must be an image window: the document an acquisition dialog captures
// into.
CBenchMainDocument* FrontAcquisitionDocument();

void CaptureIntoNewLayer(CLayerManager* layers, const CBetterString& name, bool playSound);

// The "Timepoint" user data of a layer of a time series: the 1-based time point as text.
void AttachTimepoint(CLayer* layer, long timePoint);
