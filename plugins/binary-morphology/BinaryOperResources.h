#pragma once

// The binary-morphology plug-in's resources and errors, numbered from its resource base.

#include "toolbox/base/MacTypes.h"

extern short gRB;

enum : short {
    kBooleanDialogOffset = 0, // dialog; 'STR#': the menu item, the erosion item; 'STR ' the module's name
    kErosionDialogOffset = 1, // dialog; 'MENU' of the operator names
    kTaskMessagesOffset = 2, // 'STR#' of the named-layers task's messages
    kDialogTextsOffset = 3, // 'STR#': failure message, Boolean and erosion progress window titles
    kBooleanProgressOffset = 4, // 'STR#' progress texts of the Boolean tool
    kOpeningProgressOffset = 5, // 'STR#' progress texts of opening, closing, erosion, dilation, feature dilation
    kTaskNamesOffset = 50 // 'STR#': the dialog task's name is entry 2
};

// Module errors, from the resource base: a feature operation failed over the lhs layer, over the rhs layer,
// the feature-aware dilation failed over its source layer.
enum : short { kErrFeaturesLhs = 1, kErrFeaturesRhs = 2, kErrFeatureDilation = 3 };

// Change codes of the tools: a run finished; a run failed (data: pointer to the 16-bit error).
enum : long { kToolFinished = 1, kToolFailed = 2 };

// How a tool runs: on its own cooperative thread, or inside the call.
enum eThreadUse : SInt32 { kUseOwnThread = 0, kRunInCall = 1 };

#include <functional>

class CCollaborator;
class CStagedProcess;

// Loads a tool's progress texts; a missing list leaves the progress without texts.
void LoadToolProgressStrings(CStagedProcess& progress, short offset);
// The end of a tool's run: work, then the progress completed, kToolFinished told and stop; on a failure the
// stages reset, kToolFailed told with the error (kept in error), stop, and the failure raised again.
void FinishToolRun(CCollaborator& tool, CStagedProcess& progress, SInt16& error, const std::function<void()>& work,
    const std::function<void()>& stop);
