// The run of the deconvolution dialog: the stack as a volume, the point-spread function, one iteration per idle
// step with its preview, and the estimate's planes as new layers.

#include "CIterativeDeconvolution.h"
#include "CIterativeDeconvolutionDlg.h"
#include "VolumeRestoreGlobals.h"
#include "XCalculatePSF.h"
#include "XEstimatePreview.h"
#include "XFFTVolume.h"
#include "XStackGeometry.h"
#include "memory/XLock.h"
#include "shared/entry/MCaldrisUserDataUtils.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CProgress.h"
#include "controls/CProgressBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariable.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CAddedLayers.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "views/BusyCursors.h"
#include "views/CControl.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Texts of the run's 'STR#' (resource base + 1).
enum : short {
    kResultSuffixText = 3,
    kPSFStatusText = 4,
    kStartTitleText = 5,
    kStopTitleText = 6,
    kLayersProgressText = 8
};
// The progress of writing the result layers: a Stop button, shown once the writing has lasted half a second.
constexpr short kProgressFlags = 1, kProgressDelay = 30;
constexpr long kGreyChannel = 1;
constexpr short kGreyTableFlag = 0x80;

// An image's float values, locked while the object lives.
class LockedFloats {
public:
    explicit LockedFloats(CFPImage& image)
        : image(image)
    {
        image.Lock();
    }
    ~LockedFloats() { image.Unlock(); }
    LockedFloats(const LockedFloats&) = delete;
    LockedFloats& operator=(const LockedFloats&) = delete;
    float* Values() const { return image.GetBaseAddress(); }

private:
    CFPImage& image;
};

void SizeOf(const CFPImage& image, std::size_t& width, std::size_t& height)
{
    Rect r;
    image.GetSizeRect(&r);
    width = std::size_t(r.right - r.left);
    height = std::size_t(r.bottom - r.top);
}

} // namespace

// ---- Volumes and planes ------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::GWorldToFloatPlane(CGWorld* image, XVolume<float>& volume, long plane)
{
    CFPImage floats;
    floats.CopyFromGWorld(image, kGreyChannel);
    LockedFloats values(floats);
    std::size_t width = 0, height = 0;
    SizeOf(floats, width, height);
    volume.CopyToPlane(values.Values(), width, height, 0, 0, 0, 0, plane);
}

void CIterativeDeconvolutionDlg::ComplexPlaneToGWorld(const XFFTVolume& volume, CGWorld* image, long plane)
{
    CFPImage floats;
    floats.CopyFromGWorld(image, kGreyChannel);
    {
        LockedFloats values(floats);
        std::size_t width = 0, height = 0;
        SizeOf(floats, width, height);
        volume.CopyFromPlane(values.Values(), width, height, 0, 0, 0, 0, plane);
    }
    floats.CopyToGWorld(image, kGreyChannel);
}

std::unique_ptr<XFFTVolume> CIterativeDeconvolutionDlg::LayersToVolume(const std::vector<CLayer*>& layers)
{
    SetWatchCursor();
    const long d = long(layers.size());
    QX_ASSERT(d > 0);
    Rect bounds;
    layers.front()->GetLayerBounds(&bounds);
    const long columns = bounds.right - bounds.left;
    auto volume = std::make_unique<XFFTVolume>(std::size_t(XStackGeometry::Width(columns)),
        std::size_t(bounds.bottom - bounds.top), std::size_t(XStackGeometry::Depth(d)));
    volume->Fill(0);
    for (long i = 1; i <= d; ++i) {
        CLayer* layer = layers[std::size_t(i - 1)];
        CLayerLocker lock(layer, false);
        GWorldToFloatPlane(layer->GetImage(), *volume, XStackGeometry::PlaneOfLayer(i));
    }
    // The guard columns of a width padded for the transforms wrap the rows round smoothly.
    volume->InterpolateNewColumns(std::size_t(columns));
    return volume;
}

// ---- The run -------------------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::MakePSF()
{
    ShowPSFStatus();
    ComputePSF();
}

void CIterativeDeconvolutionDlg::ShowPSFStatus()
{
    DialogToLocal();
    SetTextItemText(kDeconvolutionStatusItem, RunText(kPSFStatusText));
    RedrawSubview(kDeconvolutionStatusItem);
}

void CIterativeDeconvolutionDlg::ComputePSF()
{
    ComputePSF(settings);
}

void CIterativeDeconvolutionDlg::ComputePSF(const XDeconvolutionSettings& optics)
{
    XCalculatePSF calculator;
    optics.ApplyTo(calculator);
    psfVolume.reset();
    psfVolume = std::make_unique<XFFTVolume>(
        stackVolume->GetLogicalWidth(), stackVolume->GetHeight(), stackVolume->GetDepth());
    psfVolume->Fill(0);
    calculator.MakePSF(*psfVolume);
}

// On the worker: everything a set-up computes. The dialog's volumes are not looked at meanwhile, and the
// settings are the copy taken when the step started.
void CIterativeDeconvolutionDlg::SetUpVolumes(const XDeconvolutionSettings& optics)
{
    ComputePSF(optics);
    resultVolume = std::make_unique<XFFTVolume>(
        stackVolume->GetLogicalWidth(), stackVolume->GetHeight(), stackVolume->GetDepth());
    // Set-up prepares the image in place: it works on a copy of the stack as read (shared until written).
    imageVolume = std::make_unique<XFFTVolume>(*stackVolume);
    deconvolver.Setup(imageVolume.get(), psfVolume.get(), resultVolume.get());
    const long layers = long(layerList.size());
    imageVolume->InterpolateNewLayers(
        std::size_t(XStackGeometry::kGuardPlanes), std::size_t(XStackGeometry::GuardPlanesAfter(layers)));
}

void CIterativeDeconvolutionDlg::StartStep()
{
    settingUp = needsSetUp || !resultVolume;
    ShowStepProgress(0);
    if (settingUp) {
        resultVolume.reset();
        psfVolume.reset();
        UpdatePreview();
        ShowPSFStatus();
        // A settings change while the set-up runs asks for another.
        needsSetUp = false;
        job.Start([this, optics = settings] { SetUpVolumes(optics); });
    } else {
        job.Start([this] { deconvolver.Iterate(); });
    }
}

void CIterativeDeconvolutionDlg::FollowStep()
{
    ShowStepProgress(job.GetProgress());
    if (!job.HasEnded())
        return;
    FinishStep();
}

void CIterativeDeconvolutionDlg::FinishStep()
{
    const bool wasSetUp = settingUp;
    settingUp = false;
    bool done = false;
    try {
        done = job.Finish();
    } catch (...) {
        if (wasSetUp)
            DropSetUp();
        throw;
    }
    if (wasSetUp && !done) {
        DropSetUp();
        UpdatePreview();
        return;
    }
    if (wasSetUp) {
        ++setUpCount;
        UpdatePreview();
        return;
    }
    UpdatePreview();
    if (!done)
        return;
    if (AbortInQueue() || deconvolver.GetHasFinished()
        || deconvolver.GetCompletedIterations() >= settings.maxIterations) {
        running = false;
        buttonStateChanged = true;
    }
}

void CIterativeDeconvolutionDlg::DropSetUp()
{
    // What a set-up cut short made must not be iterated: the next start sets up again.
    needsSetUp = true;
    resultVolume.reset();
    psfVolume.reset();
    imageVolume.reset();
}

void CIterativeDeconvolutionDlg::StopStep()
{
    if (!job.IsRunning())
        return;
    job.RequestStop();
    try {
        FinishStep();
    } catch (...) {
        // The run was given up: how its last step ended no longer matters.
    }
}

void CIterativeDeconvolutionDlg::ShowStepProgress(long percent)
{
    if (auto* progress = dynamic_cast<CProgressBarPane*>(FindViewByID(kDeconvolutionProgressItem))) {
        progress->SetMaxValue(100);
        progress->SetValue(percent);
    }
}

void CIterativeDeconvolutionDlg::StopAfterFailure()
{
    running = false;
    buttonStateChanged = true;
    // A set-up cut short leaves volumes that must not be iterated: the next start sets up again.
    needsSetUp = true;
    ReportFailure(-1, nullptr);
}

void CIterativeDeconvolutionDlg::ShowButtonState()
{
    auto* progress = dynamic_cast<CPane*>(FindViewByID(kDeconvolutionProgressItem));
    if (running) {
        if (progress) {
            progress->Show();
            RedrawSubview(kDeconvolutionProgressItem);
        }
    } else if (progress) {
        progress->Hide();
        CView::ForceNextPrepare();
    }
    if (auto* button = dynamic_cast<CControl*>(FindViewByID(kStartStopItem))) {
        Str255 title;
        RunText(running ? kStopTitleText : kStartTitleText).GetPStr(title);
        button->SetTitle(title);
        RedrawSubview(kStartStopItem);
    }
    buttonStateChanged = false;
}

void CIterativeDeconvolutionDlg::Dawdle(SInt32*)
{
    try {
        if (buttonStateChanged)
            ShowButtonState();
        if (job.IsRunning())
            FollowStep();
        else if (running)
            StartStep();
    } catch (const CException&) {
        StopAfterFailure();
    } catch (const std::bad_alloc&) {
        // The engine's storage ran short: told as any other lack of memory, and the estimate so far is kept.
        try {
            Failure(memFullErr, 0);
        } catch (const CException&) {
            StopAfterFailure();
        }
    }
}

// ---- Preview -------------------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::UpdatePreview()
{
    // The worker may be writing the estimate: the step's end brings the preview up to date.
    if (job.IsRunning())
        return;
    if (auto* layers = dynamic_cast<CBetterPopupPane*>(FindViewByID(kPreviewLayerItem)))
        previewLayer = layers->GetSelectedItem();
    if (previewPane)
        previewPane->SetGWorld(nullptr);
    previewImage.reset();
    CLayer* aLayer = previewLayer >= 1 && previewLayer <= long(layerList.size())
        ? layerList[std::size_t(previewLayer - 1)]
        : nullptr;
    QX_ASSERT(aLayer);
    {
        CLayerLocker lock(aLayer, false);
        previewImage.reset(aLayer->GetImage()->Clone(nullptr));
    }
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(previewImage.get()))
        deep->SetLinearLUT(-1, -1);
    if (resultVolume) {
        QX_ASSERT(previewLayer > 0);
        XEstimatePreview::Render(*resultVolume, deconvolver, XStackGeometry::PlaneOfLayer(previewLayer), *previewImage,
            aLayer->GetLayerDepth());
    }
    if (previewPane) {
        previewPane->SetGWorld(previewImage.get());
        RedrawSubview(kDeconvolutionPreviewItem);
    }
    CBetterString status;
    if (psfVolume)
        deconvolver.GetStatusMsg(status);
    SetTextItemText(kDeconvolutionStatusItem, status);
    RedrawSubview(kDeconvolutionStatusItem);
    if (scalePane) {
        scalePane->SetCurrent(previewLayer);
        scalePane->DrawNow();
    }
}

// ---- Result layers -------------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::MakeNewLayers()
{
    running = false;
    StopStep();
    if (!resultVolume)
        return;
    SetWatchCursor();
    CLayerManager* target = GetTargetLM();
    const short b = layerList.front()->GetLayerDepth();
    const double top = std::ldexp(1.0, b) - 1;
    resultVolume->AutoScaleIgnoringFFTWFilter(0.0f, float(top));
    deconvolver.Reset();
    imageVolume.reset();
    psfVolume.reset();
    const CBetterString suffix = RunText(kResultSuffixText);
    CProgress progress(long(layerList.size()), RunText(kLayersProgressText), kProgressFlags, kProgressDelay);
    // A failure or a stop halfway takes the result layers made so far out of the document again.
    CAddedLayers made(*target);
    CLayer* firstMade = nullptr;
    for (std::size_t i = 1; i <= layerList.size(); ++i) {
        if (!progress.Update(long(i - 1)))
            return;
        CLayer* originalLayer = layerList[i - 1];
        QX_ASSERT(originalLayer);
        CBetterString name;
        originalLayer->GetLayerName(name);
        name += suffix;
        Str255 title;
        name.GetPStr(title);
        CLayer* layer = target->AddNewLayer(kImageLayer, short(b | kGreyTableFlag), title, false);
        QX_ASSERT(layer);
        made.Add(layer);
        if (!firstMade)
            firstMade = layer;
        {
            CLayerLocker lock(originalLayer, false);
            layer->SetLayerDepth(b, originalLayer->GetImage()->GetColours(), false, false);
        }
        *layer->GetTimeStamp() = *originalLayer->GetTimeStamp();
        MCaldrisUserDataUtils::CopyCaldrisUserData(*originalLayer, *layer);
        CLayerLocker lock(layer, true);
        ComplexPlaneToGWorld(*resultVolume, layer->GetImage(), XStackGeometry::PlaneOfLayer(long(i)));
    }
    made.Keep();
    if (!newDocument)
        return;
    // The new document shows its first result, not the live video layer it was made with.
    if (firstMade)
        target->SelectLayer(firstMade);
    if (CWindow* window = newDocument->GetWindow())
        window->Select();
}
