#pragma once

// The haze-removal dialog: the stack's layers, the removal and its finishing (gain, offset, smoothing, shadow,
// automatic gain), the optics and sampling from which the blur kernels come, a live preview computed in the
// background, an iris for the removal and a scale of the stack. One result layer can be made while the dialog
// stays open; OK makes the results of the current or of every selected layer, in the same or a new document. The
// values are kept in the preferences between uses (whether the dialog ended with OK or not) and the automation
// tasks read them too.

#include "HazeSettings.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CPtrArray.h"

#include <vector>

class CBenchMainDocument;
class CDeconvolver;
class CKRVLayerScalePane;
class CKRVPreview;
class CLayer;
class CLayerManager;
class CNewIrisPane;
class CStagedProcess;
class CStream;

// Dialog items.
enum : short {
    kOpticsPanelItem = 3,
    kRemovalItem = 5,
    kGainItem = 6,
    kOffsetItem = 7,
    kZSpacingItem = 8,
    kMagnificationItem = 9,
    kPixelSizeItem = 10,
    kBinningItem = 11,
    kRefractiveIndexItem = 12,
    kApertureItem = 13,
    kWavelengthItem = 14,
    kNeighbourCountItem = 15,
    kSmoothingItem = 17,
    kShadowItem = 18,
    kPreviewItem = 19,
    kPreviewProgressItem = 20,
    kCurrentLayerItem = 26,
    kSelectedLayersItem = 27,
    kIrisItem = 28,
    kNeighboursItem = 31,
    kNearestOnlyItem = 32,
    kApplyOpticsItem = 33,
    kGainArrowsItem = 34,
    kOffsetArrowsItem = 35,
    kWavelengthPresetsItem = 42,
    kLayerPopupItem = 43,
    kNewDocumentItem = 47,
    kSameDocumentItem = 48,
    kLayerScaleItem = 50,
    kAutoGainItem = 51,
    kRefractiveIndexPresetsItem = 53
};
// Commands, from the resource base.
enum : long {
    kSmoothingCommand = 10,
    kShadowCommand = 11,
    kApplyOpticsCommand = 12,
    kPreviousLayerCommand = 13,
    kNextLayerCommand = 14,
    kMakeOneCommand = 15,
    kAutoGainCommand = 16,
    kNeighbourCountCommand = 17,
    kNearestOnlyCommand = 18,
    kGainUpCommand = 19,
    kGainDownCommand = 20,
    kOffsetUpCommand = 21,
    kOffsetDownCommand = 22
};

class CDeconvolutionDlg : public CQuorvexDLOGDirector {
public:
    CDeconvolutionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    // Stores the settings, also after cancel.
    ~CDeconvolutionDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    // The results after OK: the current layer's, or every selected stack layer's.
    virtual void DoDeconvolution();
    // The current layer's result, the dialog staying open.
    virtual void DoDeconvolveOne();
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    virtual void LoadSettingsFrom(CStream& stream);
    virtual void SaveSettingsTo(CStream& stream);
    virtual void UpdatePreview();
    virtual void UpdatePreviewPSF();
    virtual void UpdateRemovalControl();
    virtual void UpdateRemovalField();
    virtual void LocalToDialog();
    virtual void DialogToLocal();
    virtual void DialogToDeconvolver(CDeconvolver* engine);
    virtual void UpdateGainState();
    virtual void UpdateNeighbourFields();
    virtual void UpdateGainOffset();
    // The layer made.
    virtual CLayer* DeconvolveLayer(CLayer* source, CDeconvolver* engine, CLayerManager* target);
    // The layers of the sources, the progress of each a share of the run's stage 2 when a run is given;
    // false, and the document as it was, when the user stopped.
    bool DeconvolveLayers(
        const std::vector<CLayer*>& sources, CDeconvolver* engine, CLayerManager* target, CStagedProcess* run);
    virtual CLayerManager* GetTargetLM();

    const THazeSettings& Settings() const { return settings; }
    CPtrArray<CLayer>* GetStack() const { return stack; }
    CKRVPreview* GetPreview() const { return preview; }
    CBenchMainDocument* GetResultDocument() const { return resultDocument; }

private:
    template <typename Pane> Pane* Item(short item);
    double FieldValue(short item);
    void SetField(short item, double value);
    void FieldEdited(CCollaborator* field);
    void PresetChosen(short popup, short item);
    void NoPreset(short popup);
    void StepLayer(int direction);
    void StepField(short item, double by);
    void RunCommand(long own);
    // The stack layer chosen in the layer pop-up.
    CLayer* CurrentLayer();
    void UpdateScale(long above, long below);

    CBenchMainDocument* document = nullptr;
    CBenchMainDocument* resultDocument = nullptr;
    CLayerManager* layerManager = nullptr;
    CPtrArray<CLayer>* stack = nullptr;
    CKRVPreview* preview = nullptr;
    THazeSettings settings;
    bool ignorePresets = false;
};
