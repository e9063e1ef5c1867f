#pragma once

// What the two z-stack dialogs share about slices: the information text that shows what the stack will be over
// the range the stack runs, the start button that closes a dialog without a drive, and reading the slice boxes.

#include "foundation/CBetterString.h"

#include "ZStackRange.h"

class CFocusDrive;
class CToolboxDialogDirector;
class MAcquisitionTool;

// A position in micrometres: one decimal and the micrometre unit up to 99999, then millimetres.
CBetterString FormatFDrivePosForDisplay(double micrometres);

// What the engine will take over a stack's range: how many slices, how far apart (um), and where the first and the
// last lie (um). A count below 1 or a spacing below 0 takes none; a count of 1, a spacing of 0 or a range of no
// extent takes one, at the bottom.
struct ZStackPlan {
    double slices = 0;
    float spacing = 0;
    double bottom = 0;
    double top = 0;
};
ZStackPlan PlanZStack(const ZStackRange& range, bool useLayerCount, long layerCount, float zSpacing);

// The number of slices, their distance, the first and the last slice's positions and the drive's name, or where
// the one slice lies, or that none will be taken; without a drive, that z-stacks cannot be acquired.
CBetterString ZStackInfoText(CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing);

// Start, or without a drive a button that closes the dialog (and the stop button disabled).
void ShowZStackStartButton(CToolboxDialogDirector& dialog, short startItem, short stopItem, bool haveDrive);

// The numbers in the slice boxes; a box that holds no number keeps the value it was given.
void ReadSliceBoxes(
    const CToolboxDialogDirector& dialog, short countBox, short spacingBox, long& layerCount, float& zSpacing);

// The box of the mode in use takes the typing, its whole text selected.
void ShowSliceMode(CToolboxDialogDirector& dialog, bool useLayerCount, short countBox, short spacingBox);

// The engine takes a z-stack over the stack's range: the number of slices, or their distance in micrometres.
void SetUpZStack(MAcquisitionTool& engine, CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing);
