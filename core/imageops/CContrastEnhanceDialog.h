#pragma once

// The modal dialog that shapes a contrast table with a curve editor while a preview shows it on a copy of the
// current layer, then applies it to the current layer (undoably) or to every selected layer. An 8-bit image
// takes the table in its colour table or in its pixels; a deep grey image takes it as its display table, so
// that its values never change. Under the curve a histogram and a colour scale follow the copy: the scale runs
// along the inputs for 8-bit images and, for deep images, up the outputs beside the curve.

#include "controls/CQuorvexDLOGDirector.h"

#include <memory>

class CBenchMainDocument;
class CColourScalePane;
class CGWorld;
class CGWorldPreviewPane;
class CGWorldPreviewViewSwitcher;
class CImageSampleGraphPane;
class CLayer;
class CLayerManager;
class CLUTAdjusterPane;
class CSettingSaverUI;

enum : short { kContrastDialogID = 541 };

enum : short {
    kContrastTopLayerItem = 3,
    kContrastSelectedLayersItem = 4,
    kContrastPreviewItem = 7,
    kContrastPreviewModeItem = 8,
    kContrastAdjusterItem = 9,
    kContrastPixelsItem = 10,
    kContrastEightBitNoteItem = 11,
    kContrastColourScaleItem = 12,
    kContrastRangeItem = 13,
    kContrastHistogramItem = 14,
    kContrastSettingsItem = 17
};

// The settings sets of the dialog are kept under this signature.
enum : OSType { kContrastSettingsSignature = 'CEnh' };

enum : long { kCmdContrastPreview = 1024, kCmdContrastBestGuess = 1025, kCmdContrastReset = 1055 };

// A layer whose image type is not the one the dialog was opened on.
enum : OSErr { kErrContrastTypeChanged = 1002 };

enum : short { kContrastTaskName = 13, kContrastProgressList = 152 };

class CContrastEnhanceDialog : public CQuorvexDLOGDirector {
public:
    // Fails with -108 without a current layer or an image on it.
    CContrastEnhanceDialog(CBenchMainDocument* document, short dialogID);
    ~CContrastEnhanceDialog() override;
    CContrastEnhanceDialog(const CContrastEnhanceDialog&) = delete;
    CContrastEnhanceDialog& operator=(const CContrastEnhanceDialog&) = delete;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // The settings record: item 10's value, the curve editor's state, eight spare words.
    void SaveSettingsToHandle(Handle data);
    void LoadSettingsFromHandle(Handle data);

    // The identity ramp for 8-bit images; a deep image's present display table.
    void ResetTable();
    // A linear stretch between the lowest and highest inner values; the identity ramp when there are none.
    void BestGuess();
    void UpdatePreview();
    // The table on one image as the dialog's settings say.
    void ApplyTable(CGWorld& image);
    // 1002 when the layer's type is not the work copy's (8-bit grey and colour count as one).
    void ProcessOneLayer(CLayer* layer);

    CLUTAdjusterPane* GetAdjuster() const { return adjuster; }
    CSettingSaverUI* GetSettingsPane() const { return settingsPane; }
    CColourScalePane* GetColourScale() const { return colourScale; }
    CImageSampleGraphPane* GetHistogram() const { return histogram; }
    CGWorld* GetWorkCopy() const { return workCopy.get(); }
    bool IsDeep() const { return deep; }

private:
    void MakePanes();
    void MakeColourScale();
    void MakeHistogram();
    // Deep images show their outputs: the scale's item moves beside the curve, level for level with its rows.
    void PlaceScaleBesideCurve(CView* scaleFrame);
    // The histogram and the colour scale follow the work copy's pixels and colour table.
    void ShowHistogram();
    void ShowColourTable();
    void RestoreWorkCopy();
    // The settings changed: the settings pane may store them.
    void SettingsChanged();

    CBenchMainDocument* itsDocument;
    CLayerManager* layerManager;
    std::unique_ptr<CGWorld> workCopy;
    CLUTAdjusterPane* adjuster = nullptr;
    CGWorldPreviewPane* preview = nullptr;
    CGWorldPreviewViewSwitcher* switcher = nullptr;
    CSettingSaverUI* settingsPane = nullptr;
    CColourScalePane* colourScale = nullptr;
    CImageSampleGraphPane* histogram = nullptr;
    bool deep = false;
    // The work copy's pixels carry the table and must come back from the layer before the next preview.
    bool workPixelsChanged = false;
    unsigned long workType = 0;
};
