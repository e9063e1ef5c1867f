#pragma once

// Removes out-of-focus haze from one plane of a z-stack (nearest-neighbour deconvolution). For each neighbouring
// plane used, up to a number above and below the focus plane, a square blur kernel is built from the defocus
// point-spread function of the optics; the blurred neighbours sum to a haze image, a share of which is taken from
// the focus plane. The result is rescaled (fixed gain and offset, or an automatic stretch), optionally smoothed or
// turned into a relief, its border blanked, and written into one channel of a destination image. Colour stacks go
// channel by channel with a wavelength per channel.
//
// The stack is either document layers or plain images; planes are numbered from 1 in list order, k planes above
// the focus being plane focus - k. The work runs on the calling cooperative thread and yields every 10 ticks;
// Abort from another thread ends the running step with failure base + 6. Kernels and the haze image stay valid for
// further removals with other finishing settings until the optics, the planes or the focus change.

#include "foundation/CCollaborator.h"
#include "foundation/CPtrArray.h"
#include "controls/CStagedProcess.h"
#include "toolbox/base/MacTypes.h"

#include <complex>

class CFPImage;
class CGWorld;
class CInterpolatedArray;
class CKernelFilter;
class CLayer;
class CLayerManager;
class MFileSpec;

class CDeconvolver : public CCollaborator {
public:
    CDeconvolver();
    ~CDeconvolver() override;
    CDeconvolver(const CDeconvolver&) = delete;
    CDeconvolver& operator=(const CDeconvolver&) = delete;

    // The stack (not owned); setting one list clears the other.
    virtual void SetLayerList(CPtrArray<CLayer>* layers);
    virtual void SetGWorldList(CPtrArray<CGWorld>* images);
    virtual long GetLayerCount() const;
    // With a focus plane set, the used counts follow at once.
    virtual void SetLayerRange(long above, long below);
    virtual long GetLayersAbove() const { return layersAbove; }
    virtual long GetLayersBelow() const { return layersBelow; }
    // Fails with base + 1 without a stack; n is not compared with the stack's size.
    virtual void SetFocusLayer(long n);
    virtual long GetFocusLayer() const { return focusLayer; }

    virtual void SetRemoval(double value) { removal = value; }
    virtual double GetRemoval() const { return removal; }
    virtual void SetOffset(float value) { offset = value; }
    virtual float GetOffset() const { return offset; }
    virtual void SetGain(float value) { gain = value; }
    virtual float GetGain() const { return gain; }
    virtual void SetSmooth(bool on) { smooth = on; }
    virtual bool GetSmooth() const { return smooth; }
    virtual void SetShadow(bool on) { shadow = on; }
    virtual bool GetShadow() const { return shadow; }
    virtual void SetAutoContrast(bool on) { autoContrast = on; }
    virtual bool GetAutoContrast() const { return autoContrast; }
    // Optics; lengths in metres.
    virtual void SetZStep(double value) { zStep = value; }
    virtual double GetZStep() const { return zStep; }
    virtual void SetRStep(double value) { rStep = value; }
    virtual double GetRStep() const { return rStep; }
    virtual void SetSampleDepth(double value) { sampleDepth = value; }
    virtual double GetSampleDepth() const { return sampleDepth; }
    virtual void SetWavelength(double value) { wavelength = value; }
    virtual double GetWavelength() const { return wavelength; }
    virtual void SetOilRefIndex(double value) { oilRefIndex = value; }
    virtual double GetOilRefIndex() const { return oilRefIndex; }
    virtual void SetSampleRefIndex(double value) { sampleRefIndex = value; }
    virtual double GetSampleRefIndex() const { return sampleRefIndex; }
    virtual void SetLensMagnification(double value) { lensMagnification = value; }
    virtual double GetLensMagnification() const { return lensMagnification; }
    virtual void SetNumericalAperture(double value) { numericalAperture = value; }
    virtual double GetNumericalAperture() const { return numericalAperture; }

    // One kernel per used plane above and below from the optics; all kernels together sum to 1.
    virtual void MakeFilters();
    // Deletes every kernel and sets the border to 0; the haze image stays.
    virtual void ClearFilters();
    virtual void CalculateHaze(long channel);
    // Writes the cleared focus plane into that channel of destination, which is written only at the end.
    virtual void RemoveHaze(CGWorld* destination, long channel);
    // The whole run for a colour stack, channel by channel at 620, 520 and 456 nm.
    virtual void DeconvolveColour(CGWorld* destination);
    // The period stays 10 ticks.
    virtual void SetYieldPeriod(long) {}
    // Asks the running step to stop and yields until it has.
    virtual void Abort();
    virtual bool IsBusy() const { return busy; }
    virtual CStagedProcess* GetStagedProcess() { return &progress; }

    // Kernels from the radial profiles of two profile files, 11 x 11 and used as they are. Both files are read
    // before anything changes: a damaged file fails with base + 8 and leaves the kernels as they were.
    virtual void ReadFiltersFromText(const MFileSpec& aboveFile, const MFileSpec& belowFile);
    // The kernels above into one text file and those below into the other, each through a safe save.
    virtual void DumpFiltersToText(const MFileSpec& aboveFile, const MFileSpec& belowFile);
    // The layers of the manager, from the top down, whose depth is the reference layer's (null: the top layer's).
    virtual CPtrArray<CLayer>* MakeLayerList(CLayerManager* manager, CLayer* reference);
    virtual void GraphsToFilters(CPtrArray<CInterpolatedArray>* profiles, CPtrArray<CKernelFilter>* kernels, long size);
    // Fills a size x size kernel from a radial profile indexed in pixels; answers the sum of its values.
    virtual double GraphToFilter(CInterpolatedArray* profile, CKernelFilter* kernel, long size);
    virtual void DoYield();
    // The defocus intensity at lateral distance r and defocus z (metres).
    virtual double PSF(double r, double z);
    virtual CGWorld* LockSourceGW(long plane);
    virtual void UnlockSourceGW(long plane);
    virtual void Smooth(CFPImage* image);
    virtual void Shadow(CFPImage* image, CGWorld* destination);
    virtual void RemoveBorder(CFPImage* image, long width);
    virtual void SetupMonoProcessStages();
    virtual void SetupColourProcessStages();
    // Appends the profiles of a profile file; -50 (or the file's error) for a damaged or unreadable file.
    virtual void ReadGraphs(const MFileSpec& file, CPtrArray<CInterpolatedArray>* profiles);
    virtual void WriteFilters(CPtrArray<CKernelFilter>* kernels, const MFileSpec& file);

    static double BessJ0(double x);
    // The pupil integrand at normalised radius rho; context is the engine.
    static std::complex<double> IntegrateAllComplex(double rho, long context);

    const CPtrArray<CKernelFilter>& FiltersAbove() const { return *filtersAbove; }
    const CPtrArray<CKernelFilter>& FiltersBelow() const { return *filtersBelow; }
    long GetBorder() const { return border; }
    long GetUsedAbove() const { return usedAbove; }
    long GetUsedBelow() const { return usedBelow; }
    const CFPImage* GetHazeImage() const { return hazeImage; }

    // Module failures, relative to the plug-in's resource base.
    enum : long {
        kNoStack = 1,
        kNoFocusLayer = 2,
        kNoKernels = 4,
        kNoHaze = 5,
        kAborted = 6,
        kNotConverged = 7,
        kDamagedProfile = 8
    };
    // The yield period in ticks.
    static constexpr long kYieldPeriod = 10;

private:
    // Kernels for k = 1 .. count planes on one side (sign -1 above, +1 below).
    double MakeSideFilters(long count, long used, double sign, CPtrArray<CKernelFilter>* kernels, long stage,
        long progressStart, long borderExtra);
    // The radial profile at defocus z, sampled every quarter pixel.
    void SampleProfile(double z, CInterpolatedArray* profile);
    // Blurs the neighbours of one side into the haze.
    void AddSideHaze(long count, long used, long direction, CPtrArray<CKernelFilter>* kernels, long channel,
        long progressStart);
    // That plane's channel as a new float image.
    CFPImage* PlaneAsFloat(long plane, long channel);
    // Fixed gain and offset, or the automatic stretch over the part inside the border.
    void Rescale(CFPImage* image, short focusBits);
    void DisposeFilters(CPtrArray<CKernelFilter>* kernels);
    void Begin();
    long FailureCode(long offset) const;

    CPtrArray<CLayer>* layerList = nullptr;
    CPtrArray<CGWorld>* imageList = nullptr;
    CPtrArray<CKernelFilter>* filtersAbove;
    CPtrArray<CKernelFilter>* filtersBelow;
    long layersAbove = 1;
    long layersBelow = 1;
    long focusLayer = 0;
    long usedAbove = 0;
    long usedBelow = 0;
    CFPImage* hazeImage = nullptr;
    double removal = 1.0;
    float offset = 0.0f;
    float gain = 1.0f;
    bool smooth = false;
    bool shadow = false;
    bool autoContrast = true;
    double oilRefIndex = 1.515;
    double lensMagnification = 100.0;
    double numericalAperture = 1.3;
    double sampleRefIndex = 1.33;
    double sampleDepth = 0.0;
    double wavelength = 5.15e-7;
    double rStep = 6e-8;
    double zStep = 5e-7;
    // Set by PSF for the integrand.
    double psfZ = 0, psfTanAlpha = 0, psfK = 0, psfB = 0;
    long border = 0;
    UInt32 nextYield = 0;
    volatile bool abortRequest = false;
    volatile bool busy = false;
    CStagedProcess progress;
    long stageBase = 0;
};
