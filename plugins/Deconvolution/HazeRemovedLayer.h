#pragma once

// One haze-removal result layer, as the dialog and the automation tasks make it.

class CBetterString;
class CDeconvolver;
class CLayer;
class CLayerManager;

// Makes in target the layer of source cleared of haze with the engine's settings, source being plane focus of the
// engine's stack: named name, the same depth (deep grey layers their bit depth, 8-bit layers the source's colour
// table), with the source's time stamp and descriptive user data. A failure removes and deletes the half-made
// layer and passes on.
CLayer* MakeHazeRemovedLayer(
    CLayer* source, long focus, CDeconvolver& engine, CLayerManager& target, const CBetterString& name);
