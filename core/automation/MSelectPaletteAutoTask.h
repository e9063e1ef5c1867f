#pragma once

#include "automation/MBuiltInAutoTask.h"
#include "foundation/CPtrArray.h"

class CKVPalette;

// Brings a chosen palette of the application to the top. The choice is kept in the task data's private data
// as the palette's signature and title, so that it survives the palette's absence and is found again by its
// signature.
class MSelectPaletteAutoTask : public MBuiltInAutoTask {
public:
    MSelectPaletteAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    UInt32 GetVersion() const override { return 1; }

    // Empties menu and fills it: "Unknown Palette" (disabled), a separator, then the palettes' titles in the
    // order of the application's palette list. Nothing for a null menu.
    static void BuildPaletteMenu(MenuRef menu);
    // The application's palettes, or null when it keeps no list.
    static const CPtrArray<CKVPalette>* PaletteList();
    // The private data of a palette: its signature, then its title as a length byte and characters.
    static Handle NewPrivateData(UInt32 signature, ConstStr255Param title);
    // The signature and title held by private data; false when there is none or it is cut short.
    static Boolean ReadPrivateData(Handle data, UInt32* signature, Str255 title);

private:
    CBetterString itsPaletteName;
};
