#pragma once

// The modal dialog that converts the top layer, or every selected layer, to another image type and chooses the
// colour table of the result: grey, the standard colours, an optimum table for the image, the layer's own table
// or a palette file. A preview shows the top layer converted with the chosen depth, table, remapping and
// dithering; nothing in the document changes until OK.

#include "imageops/CImageLayersDialog.h"

#include <memory>

class CBenchMainDocument;
class CGWorld;
class CLayer;
class CPalEditHandler;

enum : short { kImageDepthDialogID = 8964 };

enum : short {
    kDepthPopupItem = 3,
    kDepthTopLayerItem = 4,
    kDepthSelectedLayersItem = 5,
    kDepthPreviewItem = 8,
    kDepthPreviewModeItem = 9,
    kDepthRemapItem = 10,
    kDepthPalettePopupItem = 11,
    kDepthDitherItem = 12,
    kDepthTableItem = 13
};

// The fixed entries of the palette pop-up; palette files follow from entry 7 on.
enum : short {
    kPaletteGrey = 1,
    kPaletteStandard = 2,
    kPaletteOptimum = 3,
    kPaletteLayer = 5,
    kFirstPaletteFileEntry = 7
};

enum : long { kCmdUpdateDepthControls = 1004 };

enum : short { kDepthProgressList = 151, kDepthTaskName = 12 };

class CImageDepthDialog : public CImageLayersDialog {
public:
    // Fails with -108 without a top layer or an image on it.
    CImageDepthDialog(CBenchMainDocument* document, short dialogID);
    ~CImageDepthDialog() override;
    CImageDepthDialog(const CImageDepthDialog&) = delete;
    CImageDepthDialog& operator=(const CImageDepthDialog&) = delete;

    // The pixel depth of an image type and whether it is grey: type 7 gives 15 (16-bit colour), 9-16 their bits.
    static void QuorvexTypeToDepth(long type, long* depth, unsigned char* grey);
    // Types 1-8 sit at positions 1-8, 9-14 at 10-15 and 16 at 16.
    static short DepthToMenu(long type);
    // The inverse of DepthToMenu; 0 for a position that stands for no type.
    static long MenuToDepth(short position);

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    void SetupControlStates();
    void UpdatePreview();
    // The chosen table, or null for direct-colour targets (types 7 and 8). The dialog keeps it.
    CTabHandle GetTheProperTable() const;
    Boolean ShouldRemap() const;
    void DoDepthChange();
    void ChangeOneLayer(CLayer* layer);
    // The palette pop-up's entry becomes the chosen table.
    void PopupToPalette();
    // Chooses the palette entry that fits the target type, then takes its table.
    void PaletteToPopup();

    long GetTargetType() const { return targetType; }
    CGWorld* GetPreview() const { return preview; }
    // The table item 13 shows, null when none.
    CTabHandle GetShownTable() const { return shownTable; }

protected:
    void DoItemHit(short item) override;

private:
    void SetupDialog();
    void InstallDrawProcs();
    void ReplaceChosenTable(CTabHandle table);
    void ReplaceShownTable(CTabHandle table);
    short PaletteEntryForSeed(short seed) const;
    static void DrawPreview(DialogRef dialog, DialogItemIndex item);
    static void DrawTable(DialogRef dialog, DialogItemIndex item);

    static CImageDepthDialog* cShown;

    CGWorld* preview = nullptr;
    CTabHandle chosenTable = nullptr;
    CTabHandle shownTable = nullptr;
    long targetType = 0;
    std::unique_ptr<CPalEditHandler> palettes;
};
