#pragma once

// The FRET dialog: the user chooses the method, the acquisition order, the bleed-through constants, the three
// thresholds, the output range (linear or logarithmic) with its slider, the colour table and the intensity-modulated
// layer, and watches the FRET image of one input set follow the choices; OK makes the FRET layers of every set. The
// settings and the output range last used with each method are kept when the dialog goes, confirmed or cancelled.

#include "CFRETDialogHelper.h"
#include "FRETRangeRecord.h"

#include "controls/CQuorvexDLOGDirector.h"

#include <memory>
#include <vector>

class CControl;
class CDeepGrayGWorld;
class CGWorldPreviewPane;
class CRangeSliderPane;
class CValidatedText;

// Dialog items.
enum : short {
    kFRETPreviewItem = 3,
    kFRETMethodItem = 5,
    kFRETOrderItem = 6,
    kFRETBleedBItem = 7,
    kFRETBleedAItem = 8,
    kFRETAcceptorSliderItem = 11,
    kFRETDonorSliderItem = 12,
    kFRETFRETSliderItem = 13,
    kFRETDonorTextItem = 17,
    kFRETFRETTextItem = 18,
    kFRETAcceptorTextItem = 19,
    kFRETLinearItem = 20,
    kFRETLogItem = 21,
    kFRETColourItem = 23,
    kFRETNamesItem = 25,
    kFRETIMRItem = 27,
    kFRETGuessItem = 30,
    kFRETNetMinItem = 31,
    kFRETNetMaxItem = 32,
    kFRETNetSliderItem = 33
};
// Commands of the dialog's controls.
enum : long {
    kFRETMethodCommand = 17420,
    kFRETOrderCommand = 17421,
    kFRETColourCommand = 17422,
    kFRETGuessCommand = 17423,
    kFRETNamesCommand = 17424,
    kFRETMappingCommand = 17426,
    kFRETIMRCommand = 17427,
    kFRETThresholdCommand = 17428
};
enum : short { kFRETDialogID = 17400, kFRETRangePrefOffset = 1 };

class CFRETDialogDirector : public CQuorvexDLOGDirector {
public:
    CFRETDialogDirector(CLayerManager& manager, CDirectorOwner* owner);
    // Saves the output ranges and the settings, whether the dialog was confirmed or cancelled.
    ~CFRETDialogDirector() override;
    CFRETDialogDirector(const CFRETDialogDirector&) = delete;
    CFRETDialogDirector& operator=(const CFRETDialogDirector&) = delete;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void InitialiseRanges();
    // A new preview of the set the names pop-up shows, in the chosen colours.
    virtual void UpdatePreview();
    // The colour table of the colour pop-up's item, the caller's.
    virtual CTabHandle GetSelectedLUT();
    virtual void DoGuessFRETLimits();
    virtual void DoOnMethodChange();
    virtual void DoDialogToHelper();
    virtual void DoOnThesholdSliderChange();
    virtual void UpdateLimitsSlider();
    virtual void FillNamesPopup();
    virtual void SaveState();
    virtual void RestoreState();
    virtual void FixRangeTextControls();
    virtual COutputRangeCalibration& GetCalibratedRangeInfo();
    virtual const COutputRangeCalibration& GetCalibratedRangeInfo() const;
    virtual const COutputRangeCalibration& GetCalibratedRangeInfo(size_t index) const;
    virtual double GetCalibratedRangeMinLimit() const;
    virtual double GetCalibratedRangeMaxLimit() const;
    virtual double GetCalibratedRangeMinValue() const;
    virtual double GetCalibratedRangeMaxValue() const;
    virtual void SetRangeControlsLimits();
    virtual short ThresholdToSliderValue(UInt16 threshold) const;
    virtual UInt16 SliderToThresholdValue(short value) const;

    CFRETDialogHelper& GetHelper() { return itsHelper; }
    CDeepGrayGWorld* GetPreviewImage() const { return itsPreviewImage.get(); }
    CValidatedText* GetText(short item) const;
    CRangeSliderPane* GetNetLimitsSlider() const { return netLimitsSlider; }
    // The slider position of an output value, and back.
    short NetPosition(double value) const;
    double NetValueAt(short position) const;

private:
    void InitialiseSelf();
    void InitialiseColourPopup();
    CControl* Control(short item, const char* name);
    void SetItemCommand(short item, const char* name, long command);
    CValidatedText* TextItem(short item, const char* name);
    void ShowNumber(CValidatedText* text, double value);
    void TextChanged(CValidatedText* text, bool leftField);
    void RangeDragged(long ends, bool released);
    void MappingChanged();

    CGWorldPreviewPane* itsPreviewPane = nullptr;
    std::unique_ptr<CDeepGrayGWorld> itsPreviewImage;
    CValidatedText* bleedACtl = nullptr;
    CValidatedText* bleedBCtl = nullptr;
    CValidatedText* donorThresholdCtl = nullptr;
    CValidatedText* acceptorThresholdCtl = nullptr;
    CValidatedText* fretThresholdCtl = nullptr;
    CValidatedText* netMinCtl = nullptr;
    CValidatedText* netMaxCtl = nullptr;
    CRangeSliderPane* netLimitsSlider = nullptr;
    CFRETDialogHelper itsHelper;
    SInt16 itsNetMinPos = 0;
    SInt16 itsNetMaxPos = 0;
    std::vector<COutputRangeCalibration> rangeCalibrations;
};
