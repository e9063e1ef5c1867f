#pragma once

// The channel splitter's dialog: a layer to preview with its left and right halves, a colour table and a name
// suffix per side, and whether only the previewed layer or every selected layer is split. OK hands the suffixes
// to the module, which splits into a new document.

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CBetterString.h"
#include "image/CPalEditHandler.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <vector>

class CBetterPopupPane;
class CEditText;
class CGWorld;
class CGWorldPreviewPane;
class CLayer;
class CNeoArrowButton;

enum : short {
    kWholePreviewItem = 1,
    kLayerPopupItem = 2,
    kArrowItem = 3,
    kLeftPreviewItem = 4,
    kLeftTableItem = 5,
    kLeftSuffixItem = 6,
    kRightPreviewItem = 7,
    kRightTableItem = 8,
    kRightSuffixItem = 9,
    kPreviewedOnlyItem = 12,
    kSelectedLayersItem = 13
};

class CChannelSplitterSetupDlg : public CQuorvexDLOGDirector {
public:
    CChannelSplitterSetupDlg(short dialogID, CDirectorOwner* owner);
    ~CChannelSplitterSetupDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetupDialog();
    virtual void SetupColourTableMenus();
    virtual void RefreshDialog();
    virtual void UpdatePreviews();
    virtual void SetColourTable(short item, long side);
    virtual void SetupLayerPopup();
    virtual void GetSuffixes();
    virtual void UpdateSuffixes();
    virtual void DisplaySuffixes();

    CLayer* GetPreviewedLayer() const { return previewedLayer; }
    CBetterPopupPane* GetLayerPopup() const { return layerPopup; }
    const CBetterString& GetLeftSuffix() const { return leftSuffix; }
    const CBetterString& GetRightSuffix() const { return rightSuffix; }

private:
    // The field's text, or the default suffix of its side when it is empty.
    CBetterString SuffixOf(CEditText* field, long defaultIndex) const;

    CGWorldPreviewPane* wholePreview = nullptr;
    CGWorldPreviewPane* leftPreview = nullptr;
    CGWorldPreviewPane* rightPreview = nullptr;
    CBetterPopupPane* layerPopup = nullptr;
    CNeoArrowButton* arrow = nullptr;
    CBetterPopupPane* leftTables = nullptr;
    CBetterPopupPane* rightTables = nullptr;
    CEditText* leftField = nullptr;
    CEditText* rightField = nullptr;
    CPalEditHandler palettes;
    CGWorld* sourceImage = nullptr;
    CBetterString leftSuffix;
    CBetterString rightSuffix;
    CLayer* previewedLayer = nullptr;
    std::vector<CLayer*> layers;
};
