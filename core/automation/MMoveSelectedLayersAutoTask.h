#pragma once

#include "automation/MBuiltInAutoTask.h"
#include "image/CropParam.h"
#include "toolbox/ui/Menus.h"

class CLayer;
class CLayerManager;
class CWindow;

// No document to take the layers to: the window named is not there, there is no image window, or no destination
// is chosen.
enum : short { kErrNoDestinationDocument = 1045 };

// Moves the selected unlocked layers of the target to another image document: a new one (radio 1), the window
// chosen in pop-up 3 and remembered by its title (radio 2), the window titled as parameter 5 says (radio 4) or
// the first image window (radio 6). Layers of another size are scaled (radio 7), centred or cut (radio 8) or
// fitted inside keeping their proportions (radio 9). Check box 10 brings the destination to the front.
// Image windows are counted in the order of the desktop's window list, from 1.
class MMoveSelectedLayersAutoTask : public MBuiltInAutoTask {
public:
    MMoveSelectedLayersAutoTask();

    void DoTask(MAutomatorTaskData* data) override;
    // The destination's radio buttons enable the pop-up or the field that goes with them.
    Boolean DoSetupDialogProviderChanged(CCollaborator* provider, long code, void* info, MAutomatorTaskData* data,
        MAutomatorTaskSetupDialog* dialog) override;
    UInt32 GetVersion() const override { return 1; }
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;
    // The pop-up shows the window chosen last, found by its title; without image windows it cannot be used.
    void RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    // Keeps the title of the window chosen in the pop-up.
    void SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;

    virtual void MoveLayer(CLayer* layer, CLayerManager* source, CLayerManager* destination, CropParam crop) const;
    virtual CBetterString GetSetupDialogDescriptionText() const;

    CropParam GetCropParameter(MAutomatorTaskData* data) const;
    // The destination the parameters choose; a new document is made for radio 1. Null when there is none.
    CBenchMainDocument* GetDestinationDocument(MAutomatorTaskData* data) const;
    // The document of the first image window titled exactly name, or null.
    CBenchMainDocument* FindImageDocumentNamed(const CBetterString& name) const;
    // Appends the title of every image window.
    void PopulateWindowMenu(MenuRef menu) const;
    // The title of the index-th image window, or the empty text.
    CBetterString WindowMenuIndexToImageDocumentName(long index) const;
    // The position of the first image window titled exactly name, or 0.
    long ImageDocumentNameToWindowMenuIndex(const CBetterString& name) const;
    long GetNumberOfImageDocumentWindows() const;

    // The window title kept in the task data for pop-up 3 (the empty text when none can be read), and keeping
    // one there in its place.
    static CBetterString GetChosenWindowTitle(const MAutomatorTaskData* data);
    static void SetChosenWindowTitle(MAutomatorTaskData* data, const CBetterString& title);

protected:
    MMoveSelectedLayersAutoTask(UInt32 taskID, UInt32 iconID);
    // The first word of the description: what happens to the layers.
    virtual const char* GetDescriptionVerb() const;

private:
    // The index-th image window, or null.
    CWindow* NthImageWindow(long index) const;
    // Takes each selected unlocked layer of source, in list order, to destination.
    void TakeLayers(CLayerManager& source, CLayerManager& destination, CropParam crop) const;
};
