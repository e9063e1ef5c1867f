#pragma once

// What the two z-stack dialogs share about slices: the information text that shows what the stack will be over
// the range the stack runs, the start button that closes a dialog without a drive, and reading the slice boxes.

#include "foundation/CBetterString.h"

class CFocusDrive;
class CToolboxDialogDirector;
class MAcquisitionTool;

// A position in micrometres: one decimal and the micrometre unit up to 99999, then millimetres.
CBetterString FormatFDrivePosForDisplay(double micrometres);

// The number of slices, their distance, the range and the drive's name; without a drive, that z-stacks cannot be
// acquired.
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
