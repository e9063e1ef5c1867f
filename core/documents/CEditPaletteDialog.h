#pragma once

// The modal dialog in which the user edits the colour table of an indexed 8-bit or deep grey image: the table
// as a grid of cells with a selection, buttons that edit the selected entries, the entry's values, a preview
// of the top layer recoloured and a colour bar. OK gives the edited table to the top layer (undoably) or to
// every selected layer of the document.

#include "controls/CToolboxDialogDirector.h"

class CBenchMainDocument;
class CDialogColourBar;
class CGWorld;
class CLayer;
class CLayerManager;
class CPalEditPane;
class CTask;

enum : short { kEditPaletteDialogID = 542 };

enum : short {
    kPalSingleLayerItem = 3,
    kPalAllLayersItem = 4,
    kPalPreviewItem = 7,
    kPalPreviewSwitcherItem = 8,
    kPalTableItem = 9,
    kPalEditItem = 11,
    kPalBlendItem = 12,
    kPalBrightenItem = 13,
    kPalDarkenItem = 14,
    kPalInvertItem = 15,
    kPalReverseItem = 16,
    kPalWavelengthItem = 17,
    kPalColourBarItem = 18,
    kPalLoadItem = 20,
    kPalSaveItem = 21,
    kPalRedTextItem = 30,
    kPalGreenTextItem = 31,
    kPalBlueTextItem = 32,
    kPalHueTextItem = 33,
    kPalSaturationTextItem = 34,
    kPalValueTextItem = 35,
    kPalRangeTextItem = 36
};

enum : long {
    kCmdPalEditEntry = 1029,
    kCmdPalBlend = 1030,
    kCmdPalBrighten = 1031,
    kCmdPalDarken = 1032,
    kCmdPalInvert = 1033,
    kCmdPalReverse = 1034,
    kCmdPalWavelength = 1035,
    kCmdPalLoad = 1036,
    kCmdPalSave = 1037
};

// A layer that is neither 8-bit nor deep grey has no colour table to take.
enum : OSErr { kErrNoPaletteLayer = 1003 };

enum : unsigned long {
    kCritPaletteLayersUnlocked = 0xA00037FD, // selected, unlocked, every type but marker and video
    kCritPaletteLayers = 0x800037FD // selected, locked or not
};

enum : short {
    kPalApplyAllAlertID = 1001,
    kImageEditNamesList = 150,
    kPaletteEditTaskName = 14,
    kPalProgressList = 151,
    kPalMessagesList = 155
};

class CEditPaletteDialog : public CToolboxDialogDirector {
public:
    // Fails with 785 when the document has no layer and with 1003 when the top layer has no colour table.
    CEditPaletteDialog(CBenchMainDocument* document, short dialogID);
    ~CEditPaletteDialog() override;
    CEditPaletteDialog(const CEditPaletteDialog&) = delete;
    CEditPaletteDialog& operator=(const CEditPaletteDialog&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void Dawdle(SInt32* maxSleep) override;

    void UpdateControls();
    void UpdateText();
    void UpdateColourBar();
    // Gives the pane's table to the layers: every selected one when item 4 is on, else the top one with undo.
    void ProcessLayers();
    // 1003 for a layer that is neither deep grey nor 8 bits deep; the layer is then untouched.
    void ProcessOneLayer(CLayer* layer);
    void DoWavelength();

    CPalEditPane* GetPalettePane() const { return palettePane; }
    CDialogColourBar* GetColourBar() const { return colourBar; }
    CGWorld* GetPreview() const { return preview; }

protected:
    void DoItemHit(short item) override;

private:
    void SetUpItems();
    void EditSelection(long command);
    void RefreshAfterCommand();
    // Tracks the mouse pressed in the table until it is released.
    void TrackTable();
    // Every selected layer; failures are logged and reported when all are done.
    void ProcessAllLayers();
    void ProcessTopLayer();
    void FinishApply(CTask* task);

    CBenchMainDocument* itsDocument;
    CGWorld* preview;
    CLayerManager* layerManager;
    CPalEditPane* palettePane;
    CDialogColourBar* colourBar;
};
