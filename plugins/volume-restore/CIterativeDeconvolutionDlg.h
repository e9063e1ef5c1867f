#pragma once

// The deconvolution dialog: it holds the settings of a run (optics, sampling, iteration limit), keeps them in the
// preferences and in named settings sets, takes the stack of selected layers of the top one's type, makes sure
// the memory for a run can be had, and runs the deconvolution an iteration at a time on a worker, so that it
// answers meanwhile, while it shows one plane of the estimate. OK turns the estimate into new layers of the
// source document or of a new one.

#include "XDeconvolutionSettings.h"
#include "XSubSpaceDeconvolver.h"

#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CWorkerJob.h"

#include <memory>
#include <vector>

class CBenchMainDocument;
class CGWorld;
class CGWorldPreviewPane;
class CKRVLayerScalePane;
class CLayer;
class CLayerManager;
class CSettingSaverUI;
class CStream;
class XFFTVolume;
template <typename T> class XVolume;

// Dialog items.
enum : short {
    kDeconvolutionFieldsItem = 3,
    kZStepItem = 4,
    kPixelSizeItem = 5,
    kBinningItem = 6,
    kMagnificationItem = 7,
    kImmersionIndexItem = 8,
    kApertureItem = 9,
    kWavelengthItem = 10,
    kDeconvolutionPreviewItem = 11,
    kDeconvolutionProgressItem = 12,
    kWavelengthPresetsItem = 22,
    kPreviewLayerItem = 23,
    kPreviewLayerArrowsItem = 24,
    kNewDocumentItem = 25,
    kSourceDocumentItem = 26,
    kLayerScaleItem = 28,
    kImmersionPresetsItem = 29,
    kStartStopItem = 30,
    kDeconvolutionStatusItem = 32,
    kDeconvolutionSetsItem = 35,
    kMaxIterationsItem = 37
};

class CIterativeDeconvolutionDlg : public CQuorvexDLOGDirector {
public:
    // Builds the dialog on the document's selected stack; the user's refusal of the memory alert fails silently
    // (code 1).
    CIterativeDeconvolutionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document);
    // Frees the volumes and the preview, then keeps the settings in the preferences (a failure to do so is
    // ignored).
    ~CIterativeDeconvolutionDlg() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    // One idle step of the run: button and progress bar brought up to date; while running, the next set-up or
    // iteration is started on the worker, and once it has ended the preview and the stop tests follow. A failure
    // stops the run and is reported once.
    void Dawdle(SInt32* maxSleep) override;

    // The estimate's planes as new layers of the target; nothing before a run was set up.
    virtual void MakeNewLayers();
    virtual void SaveSettingsToPrefs();
    virtual void LoadSettingsFromPrefs();
    // The record at the stream's position; one that cannot be used leaves the settings as they were.
    virtual void LoadSettingsFrom(CStream& stream);
    virtual void SaveSettingsTo(CStream& stream);
    virtual void LoadSettingsFromHandle(Handle data);
    virtual void SaveSettingsToHandle(Handle data);
    // The preview image, status line and scale marker for the layer chosen in the preview pop-up.
    virtual void UpdatePreview();
    virtual void LocalToDialog();
    virtual void DialogToLocal();
    // The source's layer manager, or the new document's, made on first need.
    virtual CLayerManager* GetTargetLM();
    // The point-spread function of the current settings.
    virtual void MakePSF();
    // The same without the status line.
    void ComputePSF();

    // The stack as a padded float volume: layer i (from 1) in its plane between the guard planes.
    static std::unique_ptr<XFFTVolume> LayersToVolume(const std::vector<CLayer*>& layers);
    static void GWorldToFloatPlane(CGWorld* image, XVolume<float>& volume, long plane);
    static void ComplexPlaneToGWorld(const XFFTVolume& volume, CGWorld* image, long plane);

    const std::vector<CLayer*>& GetLayerList() const { return layerList; }
    long GetPreviewLayer() const { return previewLayer; }
    bool IsRunning() const { return running; }
    // A set-up or an iteration is under way on the worker.
    bool IsWorking() const { return job.IsRunning(); }
    bool NeedsSetUp() const { return needsSetUp; }
    const XDeconvolutionSettings& Settings() const { return settings; }
    XDeconvolver& GetDeconvolver() { return deconvolver; }
    XFFTVolume* GetResultVolume() const { return resultVolume.get(); }
    // The data the last set-up prepared, guard planes filled.
    XFFTVolume* GetImageVolume() const { return imageVolume.get(); }
    CGWorld* GetPreviewImage() const { return previewImage.get(); }
    CBenchMainDocument* GetNewDocument() const { return newDocument; }
    // How many set-ups the run has made since the dialog opened.
    long GetSetUpCount() const { return setUpCount; }

private:
    void MakeLayerList();
    void CheckMemory();
    void PlacePanes();
    void ShowButtonState();
    // A step of the run on the worker: a set-up, or one iteration.
    void StartStep();
    // The progress of the step under way, and its end once it has ended.
    void FollowStep();
    // Takes the ended step's result (waiting for the end when need be); raises its failure.
    void FinishStep();
    // Asks the step under way to stop and takes its end.
    void StopStep();
    void DropSetUp();
    void ShowStepProgress(long percent);
    void ShowPSFStatus();
    void ComputePSF(const XDeconvolutionSettings& optics);
    void SetUpVolumes(const XDeconvolutionSettings& optics);
    bool SettingsUsable();
    void StopAfterFailure();
    void StepPreviewLayer(int direction);
    void FieldEdited(CCollaborator* field);
    void PresetChosen(short popupItem, short item);
    CBetterString RunText(short index) const;

    CBenchMainDocument* document = nullptr;
    CBenchMainDocument* newDocument = nullptr;
    CLayerManager* theLM = nullptr;
    std::vector<CLayer*> layerList;
    CGWorldPreviewPane* previewPane = nullptr;
    CSettingSaverUI* settingSaver = nullptr;
    CKRVLayerScalePane* scalePane = nullptr;
    XDeconvolutionSettings settings;
    long previewLayer = 0;
    // The stack as read; every set-up works on a fresh copy of it, so that a run never sees data a set-up before
    // it prepared.
    std::unique_ptr<XFFTVolume> stackVolume;
    std::unique_ptr<XFFTVolume> imageVolume;
    std::unique_ptr<XFFTVolume> resultVolume;
    std::unique_ptr<XFFTVolume> psfVolume;
    std::unique_ptr<CGWorld> previewImage;
    XSubSpaceDeconvolver deconvolver;
    // Runs the set-ups and iterations, so that the dialog answers while they run.
    CWorkerJob job;
    bool settingUp = false;
    bool running = false;
    bool buttonStateChanged = true;
    bool needsSetUp = true;
    long setUpCount = 0;
    bool ignorePresets = false;
};
