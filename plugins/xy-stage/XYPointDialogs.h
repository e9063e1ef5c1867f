#pragma once

// The dialogs of the stage points window: the one that adds or edits a stored point (its name, its place in
// micrometres, its colour and style) and the one that sets up automatic placement, and the placement that
// follows it. The colour swatch and the style picker of both show and change the shared pop-up colour and point
// style, which stay as the user left them even when the dialog is cancelled.

#include "XYAutoPlaceRec.h"
#include "XYPointInfoRec.h"

class CArray;
class CXYStageAutoModule;

enum : short { kAddPointDialogID = 11704, kEditPointDialogID = 11705, kAutoPlaceDialogID = 11706 };
// The messages for a field that holds no number.
enum : short { kPointDialogTexts = 11704 };

// Runs the point dialog dialogID (the caller sets its title as parameter text ^0) on record: true when the user
// confirmed, and only then is the record changed. A place typed outside the stage's travel, or outside the
// working area while moves are restricted to it, is brought inside as the manager brings a move; without a
// module or a current stage it is kept as typed. A place field left as shown keeps the record's exact value. A
// place that is not a number is refused with a message and the dialog stays open. A dialog that cannot be made raises
// the resource error (-192 when there is none).
bool DoAddPointDialog(short dialogID, XYPointInfoRec* record, CXYStageAutoModule* module);

// Runs the placement dialog dialogID on settings: true when the user confirmed, and only then are the settings
// changed. A count above 9999 becomes 9999; a count that is not a whole number is refused with a message.
bool DoAutoPlaceDialog(short dialogID, XYAutoPlaceRec* settings);

// Appends the points that settings place to list (of XYPointInfoRec) over the module's working area or its
// stage's whole travel. Random placement over an area without width or height raises 11710 and appends nothing.
void AppendPlacedPoints(CXYStageAutoModule& module, CArray& list, const XYAutoPlaceRec& settings);

// A place in micrometres brought inside where the manager would let a move go; a place inside is kept exactly.
void ClampTypedPoint(CXYStageAutoModule& module, double* x, double* y);
