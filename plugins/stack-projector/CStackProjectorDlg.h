#pragma once

// The projection dialog: start angles, angle increments per frame, the number of frames, the slice spacing, the
// preview's quality, fill gaps, stereo, depth cueing and the red, green and blue windows, with a live preview
// turning on a background thread. OK renders the selected layers once a frame into new layers; Render This Frame
// renders only the frame the preview shows. The settings are kept in the preferences between uses.

#include "CProjectionSettings.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class C3DPreviewMaker;
class C3DProjector;
class CBenchMainDocument;
class CLayer;
class CLayerManager;
class CProgress;
class CStream;
template <typename T> class CPtrArray;

// Dialog items.
enum : short {
    kPreviewPaneItem = 4,
    kQualityItem = 5,
    kSpacingItem = 7,
    kFillGapsItem = 9,
    kStartXItem = 10,
    kStartYItem = 12,
    kStartZItem = 14,
    kIncrementXItem = 16,
    kIncrementYItem = 18,
    kIncrementZItem = 20,
    kFramesItem = 22,
    kStereoItem = 35,
    kDepthCueItem = 36,
    kUnitsItem = 37,
    kRedMinItem = 39,
    kRedSliderItem = 40,
    kRedMaxItem = 41,
    kGreenMinItem = 43,
    kGreenSliderItem = 44,
    kGreenMaxItem = 45,
    kBlueMinItem = 47,
    kBlueSliderItem = 48,
    kBlueMaxItem = 49,
    kFirstFrameBoxItem = 51,
    kLastFrameBoxItem = 53,
    kShownXItem = 57,
    kShownYItem = 58,
    kShownZItem = 59,
    kShownFrameItem = 61
};
// Commands, from the resource base: the arrows' plus and minus, and rendering the frame shown.
enum : long {
    kStartXUp = 10,
    kStartZDown = 15,
    kIncrementXUp = 20,
    kIncrementZDown = 25,
    kFramesUp = 30,
    kFramesDown = 31,
    kSpacingUp = 32,
    kSpacingDown = 33,
    kProjectOneCommand = 34,
    kFillGapsCommand = 40,
    kDepthCueCommand = 42
};

class CStackProjectorDlg : public CQuorvexDLOGDirector {
public:
    // The slider's thumbs run over 0 ... kSliderRange for window bounds 0 ... 255.
    static constexpr long kSliderRange = 176;

    // Fails with -108 when the document has no layer or no selected layer to project.
    CStackProjectorDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    // Stores the settings, also after cancel, and ends the preview.
    ~CStackProjectorDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    virtual void DoProjection();
    virtual void DoProjectOne();
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    virtual void LoadSettingsFrom(CStream& stream);
    virtual void SaveSettingsTo(CStream& stream);
    virtual void MakePreviewHandler();
    virtual void UpdatePreviewHandler();
    // A new renderer, the caller's.
    virtual C3DProjector* MakeProjector();
    virtual void UpdateProjector(C3DProjector* projector);
    virtual void UpdateUnitsText();
    virtual void UpdateSliders();
    virtual void UpdatePreviewText();
    // The spacing in pixel widths.
    virtual double CalcSliceSpacing();

    C3DPreviewMaker* GetPreviewMaker() const { return previewMaker; }
    double GetPreviewScale() const { return previewScale; }
    double GetSpacingStep() const { return spacingStep; }
    // The settings the items hold.
    CProjectionSettings ItemSettings();

private:
    struct Series;
    long Whole(short item);
    void SetWhole(short item, long value);
    double Number(short item);
    void SetNumber(short item, double value);
    void ShowSettings(const CProjectionSettings& settings);
    void RunCommand(long own);
    void StepAngle(short item, bool plus, bool start);
    void SliderMoved(short slider, long ends);
    // Renders the series into new layers; the first failure other than a stop, or 0.
    short RenderSeries(Series& series);
    void ShowFrameMessage(CProgress& progress, const Series& series, long frame);
    // 0, or the failure that ended the frame, its layer taken out again.
    short RenderFrame(const Series& series, C3DProjector& projector, long frame, const long angles[3]);
    // The selected layers and whether they make grey output; false when the user declined the warning.
    bool CollectLayers(std::unique_ptr<CPtrArray<CLayer>>& layers, bool stereo, bool* grey);

    CBenchMainDocument* document;
    CLayerManager* layerManager;
    C3DPreviewMaker* previewMaker = nullptr;
    double spacingStep = 1.0;
    long layerCount = 0;
    Rect layerBounds = { 0, 0, 0, 0 };
    double previewScale = 1.0;
};
