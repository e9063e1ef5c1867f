#pragma once

// What the built-in tasks that work on layers share: the application's identity for a task, the walk over the
// selected unlocked layers of the target document (top to bottom), and whole numbers read from parameters.

#include "automation/MAutomatorTask.h"

#include <functional>

class CBenchMainDocument;
class CLayer;

// Layer masks of the walks: every type, only selected layers, no locked ones; and the same without types 2 and 14.
enum : unsigned long { kSelectedUnlockedLayers = 0xA0003FFF, kSelectedUnlockedColourLayers = 0xA0003BFD };

class MSelectedLayersAutoTask : public MAutomatorTask {
public:
    // A task of the application, with the name of item taskID of STR# 168 and the standard set-up dialog.
    MSelectedLayersAutoTask(UInt32 taskID, UInt32 iconID, OSType groupID, short groupNameIndex);

    // A parameter value as an unsigned 32-bit whole number: below 0 and NaN give 0, the fraction goes, 2^32 and
    // more give 4294967295.
    static UInt32 WholeNumber(float value);

protected:
    // Calls work for each selected layer of the target document that passes mask, from the top down, each held
    // for drawing; then redraws the panorama and marks the document changed (also after a failure). Nothing
    // without a target.
    void ForEachSelectedLayer(
        MAutomatorTaskData* data, unsigned long mask, const std::function<void(CBenchMainDocument&, CLayer*)>& work);
    // The lower-cased text of item of menu, for descriptions.
    static CBetterString MenuItemText(short menuID, short item);
};
