#pragma once

// The ratio dialog: the user picks a numerator and a denominator layer of the front image document, the ratio
// range (mapped linearly or logarithmically onto the output values), two thresholds, a colour table and an
// intensity-modulated companion, watches a live preview of the ratio and makes ratio layers in the document. The
// dialog's state is kept as a preference record when it goes, confirmed or cancelled, and can be saved to and
// loaded from settings files.

#include "CRatioTable.h"
#include "RatioStateRecord.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CBetterString.h"

#include <memory>

class CBenchMainDocument;
class CLayer;
class CLayerListBox;
class CLayerPreviewPane;
class CPalEditHandler;
class CRangeSliderPane;
class CValidatedText;
class MFileSpec;

// Dialog items.
enum : short {
    kRatioDoneItem = 1,
    kRatioMakeItem = 2,
    kNumeratorScrollItem = 6,
    kNumeratorListItem = 7,
    kDenominatorScrollItem = 8,
    kDenominatorListItem = 9,
    kRatioPreviewItem = 11,
    kPreviewScaleItem = 14,
    kColourTableItem = 15,
    kMinRatioTextItem = 17,
    kRatioSliderItem = 18,
    kMaxRatioTextItem = 19,
    kThreshold1TextItem = 20,
    kThreshold1SliderItem = 21,
    kThreshold2SliderItem = 22,
    kThreshold2TextItem = 23,
    kNumeratorSortItem = 28,
    kDenominatorSortItem = 29,
    kPairStatusItem = 34,
    kLinearItem = 35,
    kLogarithmicItem = 36,
    kModulationItem = 37
};
// Commands, from the resource base.
enum : long { kMakeRatioCommand = 0, kSaveSettingsCommand = 2, kLoadSettingsCommand = 3, kHardLimitsCommand = 4 };
// Texts of the dialog's 'STR#' (resource base + 4).
enum : short {
    kDoneTitleText = 1,
    kMinVariableText = 3,
    kMaxVariableText = 4,
    kThreshold1VariableText = 5,
    kThreshold2VariableText = 6,
    kSavePromptText = 7,
    kDefaultFileNameText = 8,
    kSaveTitleText = 11,
    kLoadTitleText = 12,
    kUnequalDepthsText = 13,
    kCannotRatioText = 14
};
// Choices of the intensity-modulation pop-up (item 37).
enum : short { kModulateNone = 1, kModulateNumerator = 3, kModulateDenominator = 4, kModulateAverage = 5, kModulateBrighter = 6 };
// Colour pop-up items.
enum : short { kOwnColoursItem = 1, kGreyColoursItem = 3, kSystemColoursItem = 4, kCustomColoursItem = 6, kFirstPaletteItem = 8 };

class CRatioDlgDirector : public CQuorvexDLOGDirector {
public:
    CRatioDlgDirector(short dialogID, CDirectorOwner* owner);
    // Saves the state, then frees what the dialog owns.
    ~CRatioDlgDirector() override;

    // Finds the items, restores the state and sets every control. The document is the module's front image
    // document; without a module, the one SetImageDocument gave.
    virtual void IRatioDlgDirector();
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    virtual void TextValuesChanged(CCollaborator* text);
    virtual void SetColorTable(short item);
    virtual void CalcLayerPairDepthMix(CLayer* numerator, CLayer* denominator);
    // Runs the hard-limits dialog and applies what it gives on OK.
    virtual void SetHardRangeLimits();
    virtual void ApplyHardLimits(double lower, double upper, const std::array<UInt16, 4>& thresholdLimits);

    // A new ratio layer of the two (the caller's; in no document). Fails with the ratio's error code.
    virtual CLayer* MakeNewRatioLayer(CLayer* numerator, CLayer* denominator);
    // The make command: the ratio layer and, by item 37, its intensity-modulated companion go into the document
    // together, or neither does.
    virtual void MakeRatioLayers();
    // Appends a "Ratio units" step for the range to the layer's density calibration.
    static void AddDensityCalibrationTo(CLayer* aLayer, double minRatio, double maxRatio, Boolean linear);

    virtual void RestoreState();
    virtual void SaveState();
    virtual void SaveRemainingItems(TRatioItems& items);
    virtual void LoadRemainingItems(const TRatioRecord& record);
    // Ask for a file, then WriteSettingsFile or ReadSettingsFile.
    virtual void SaveParams();
    virtual void LoadParams();
    // A safe save of the version-3 record, type 'RATI', creator 'KDVA'.
    virtual void WriteSettingsFile(MFileSpec& file);
    // A file that is not a usable record of its version fails with the module's error, leaving the dialog as it
    // was.
    virtual void ReadSettingsFile(MFileSpec& file);

    void SetImageDocument(CBenchMainDocument* document) { fImageDocument = document; }
    CBenchMainDocument* GetImageDocument() const { return fImageDocument; }
    CLayerListBox* GetLayerList(int n) const { return n == 1 ? fLayerList1 : fLayerList2; }
    CLayer* GetPreviewLayer() const { return fPreviewLayer; }
    CRatioTable* GetRatioTable() const { return fRatioTable.get(); }
    CRangeSliderPane* GetRangeSlider() const { return fRangeSlider; }
    CValidatedText* GetText(short item) const;
    long GetDepthMix() const { return fDepthMix; }
    CTabHandle GetChosenTable() const { return fChosenTable; }
    const TRatioSettings& Settings() const { return settings; }
    double GetSliderScale() const { return fSliderScale; }
    double GetSliderOffset() const { return fSliderOffset; }
    // Whether the chosen pair gives a ratio the document can take.
    bool PairCanBeMade() const;
    // A threshold slider's position for a threshold within low .. high over a span of positions, and back.
    static short ThresholdPosition(UInt16 threshold, UInt16 low, UInt16 high, short span);
    static UInt16 ThresholdAt(short position, UInt16 low, UInt16 high, short span);

private:
    void FindItems();
    void MakeLayerList(short scrollItem, short listItem, CLayerListBox*& list);
    void SetUpControls();
    void SetUpColourPopup();
    void ApplyRange();
    void RefreshPreview();
    void LayerSelectionChanged();
    void ShowPairStatus();
    void SortList(short popupItem, short choice);
    void RangeDragged(CCollaborator* provider, long ends, bool released);
    short RatioPosition(double ratio) const;
    double RatioAt(short position) const;
    void ComputeSliderScale();
    void PlaceRatioThumbs(bool maxFirst, bool redraw);
    void ShowRatioTexts();
    void ShowMapping();
    void ApplySettings(const TRatioSettings& loaded);
    void TakeLayerColours(CTabHandle colours);
    void ColourPreview();
    CBetterString DialogText(short index) const;
    TRatioRecord CurrentRecord();

    CLayerListBox* fLayerList1 = nullptr;
    CLayerListBox* fLayerList2 = nullptr;
    CLayerPreviewPane* fPreviewPane = nullptr;
    CLayer* fPreviewLayer = nullptr;
    CBenchMainDocument* fImageDocument = nullptr;
    std::unique_ptr<CRatioTable> fRatioTable;
    CRangeSliderPane* fRangeSlider = nullptr;
    CRangeSliderPane* fThreshold1Slider = nullptr;
    CRangeSliderPane* fThreshold2Slider = nullptr;
    CValidatedText* fMinText = nullptr;
    CValidatedText* fMaxText = nullptr;
    CValidatedText* fThreshold1Text = nullptr;
    CValidatedText* fThreshold2Text = nullptr;
    // The ratio range, mapping, thresholds and limits (minimum 0 until the state is restored).
    TRatioSettings settings;
    double fSliderScale = 0.0;
    double fSliderOffset = 0.0;
    long fDepthMix = 0;
    // Whether a deep pair's depths differ (nothing is computed for it).
    bool unequalDeepPair = false;
    // Copies, owned here.
    CTabHandle fLayerColours = nullptr;
    CTabHandle fGreyTable = nullptr;
    CTabHandle fChosenTable = nullptr;
    std::unique_ptr<CPalEditHandler> fPalEditHandler;
    bool stateSaved = false;
};
