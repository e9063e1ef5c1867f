#pragma once

#include "automation/MBuiltInAutoTask.h"

#include <array>

class CLayer;
class CLayerManager;

// A palette for a layer that has no colour table, and a palette name that no palette file has.
enum : short { kErrPaletteNeedsEightBits = 1043, kErrPaletteNotFound = 1044 };

// Sets up to six properties of each selected unlocked layer of the target: name, opacity, palette, layer type,
// time and transparency. Each property has a check box (parameters 1, 3, 5, 7, 9, 11) and a value (the
// parameter after it): a text or number field, or an item of MENU 702 (types) or 703 (transparency).
class MSetSelectedLayersInfoAutoTask : public MBuiltInAutoTask {
public:
    enum : short { kPropertyCount = 6 };
    using CheckBoxes = std::array<bool, kPropertyCount>;
    using CheckBoxTexts = std::array<CBetterString, kPropertyCount>;

    MSetSelectedLayersInfoAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    // A click in a check box enables or disables the value beside it.
    Boolean DoSetupDialogCommand(long command, MAutomatorTaskData* data, MAutomatorTaskSetupDialog* dialog) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    // One row of the set-up: a check box and, to its right, a field of that kind with the label beside it, or
    // a pop-up of the menu. The value is disabled while the box is off.
    void AddCheckBoxAndInputParameter(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short checkBoxID,
        const CBetterString& label, short valueID, short kind, short labelWidth, short fieldWidth);
    void AddCheckBoxAndPopupControl(
        MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short checkBoxID, short valueID, short menuID);

    // The states of the six check boxes as the description sees them: a parameter whose text is "1" is on.
    CheckBoxes GetCheckBoxValues(MAutomatorTaskData* data) const;
    // The value of each property as text: the fields' texts and the chosen menu items' texts (lower-cased).
    CheckBoxTexts GetCheckBoxText(MAutomatorTaskData* data) const;

    // The layer type that item of MENU 702 stands for.
    static short LayerTypeOfMenuItem(UInt32 item);
    // The layer's time stamp becomes seconds after the time stamp of base (none: after 0).
    static void SetTimeAfterBase(CLayer& layer, const CLayer* base, float seconds);
    // Gives the layer the colour table named palette: "" or "default" the standard table of its kind, "grayscale"
    // or "greyscale" the grey ramp, "system" the system table, else the palette file of that name (case ignored,
    // the last one listed wins). Only 8-bit and deep grey layers have a colour table.
    static void SetPaletteByName(CLayer& layer, CBetterString palette);

private:
    // Moves the pen to the right of the check box just added, on its row.
    void BesideCheckBox();
    // Back to the left edge, the value disabled while the box is off.
    void AfterCheckBoxRow(MAutomatorTaskSetupDialog* dialog, short checkBoxID, short valueID);
    // The properties whose check boxes are on, set on one layer in the order of the check boxes.
    void SetProperties(MAutomatorTaskData* data, const CheckBoxes& on, CLayerManager& layers, CLayer& layer) const;

    UInt8 itsFieldCheckBoxDefault = 0;
    UInt8 itsPopupCheckBoxDefault = 0;
    SInt16 itsPopupDefaultItem = 1;
};
