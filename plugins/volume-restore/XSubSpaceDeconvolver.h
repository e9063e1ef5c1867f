#pragma once

// Maximum-entropy deconvolution in a small subspace. Every iteration builds up to four search directions from
// the gradients of the entropy (default level m, metric 1/f) and of the chi-square misfit, models both as
// quadratics in the subspace they span, and takes the step that maximises the entropy for a chi-square target
// within a limit on the step length. All per-element work runs over every stored value of the volumes, the
// two reserved values of each row included.

#include "XDeconvolver.h"
#include "XMatrix.h"

#include <memory>
#include <vector>

class XFFTVolume;
class XKernelPower;
class XKernelSpectrum;

class XSubSpaceDeconvolver : public XDeconvolver {
public:
    XSubSpaceDeconvolver();
    ~XSubSpaceDeconvolver() override;

    // Prepares the three volumes of equal size: the image becomes the prepared data, the PSF its spectrum laid
    // out for the convolutions' transforms along z (XKernelSpectrum), and the estimate the first estimate, half the
    // data's self-weighted geometric mean. An odd width, height or
    // depth fails with the module's error 8, data or a PSF with a value that is not finite with paramErr, in
    // both cases before any volume changes.
    void Setup(XFFTVolume* anImage, XFFTVolume* aPSF, XFFTVolume* aDeconvolvedImage) override;
    void Iterate() override;
    void Reset() override;
    unsigned long GetCompletedIterations() const override { return completedIterations; }
    double GetError() const override { return error; }
    double GetConfidence() const override { return confidence; }
    bool GetHasFinished() override { return finished; }
    bool GetEstimateRange(float& minimum, float& maximum) const override;
    void GetStatusMsg(CBetterString& message) const override;

    // The two phases of an iteration, public for the tests that check each against a reference.
    void SetupForIteration();
    void AlphaAndPSearch();

    // The chi-square target of an iteration for the chi-square c0 of the estimate, the lowest modelled
    // chi-square cMin and the aim.
    static double Target(double c0, double cMin, double aim);

    // The model of the iteration under way, left by SetupForIteration.
    unsigned long GetDirectionCount() const { return n; }
    double GetChiSquare() const { return chiSquare; }
    double GetStepLimit() const { return stepLimit; }
    double GetDefaultLevel() const { return m; }
    double GetAim() const { return aim; }
    // The rows the directions are made of: direction k is the sum over i of GetCombination()[(k - 1) × n + i - 1]
    // times row i.
    const XMatrix<float>* GetDirections() const { return directions.get(); }
    const std::vector<double>& GetCombination() const { return combination; }
    const std::vector<float>& GetEntropyGradients() const { return s; }
    const std::vector<float>& GetChiSquareGradients() const { return c; }
    const std::vector<float>& GetCurvatures() const { return gamma; }

    // For tests of the search alone: a model of n directions whose rows are given.
    void SetModel(std::unique_ptr<XMatrix<float>> rows, std::vector<float> entropyGradients,
        std::vector<float> chiSquareGradients, std::vector<float> curvatures, double c0, double limit);

    // Gradient terms whose curvature is at or below this are left out of the lowest modelled chi-square.
    static constexpr double kCurvatureFloor = 1e-12;

private:
    void CompleteStage(long stage);
    void CheckInput(const XFFTVolume& image, const XFFTVolume& psf, const XFFTVolume& estimate) const;
    void PrepareData();
    void ReleaseIteration();

    void FirstVariance(XFFTVolume& v) const;
    // The projections of rows of the direction matrix on the chi-square and the entropy gradient.
    struct Projections {
        std::vector<float> onGradient;
        std::vector<float> onEntropy;
    };
    void SetSubspaceVectors1and2(const XFFTVolume& model, XFFTVolume& w, const XFFTVolume& v, Projections& made);
    std::vector<double> SetSubspaceVectors3and4(
        XFFTVolume& w, XFFTVolume& second, const XFFTVolume& v, Projections& made);
    Projections OrthogonaliseAndProject(const std::vector<double>& gram, const Projections& made);
    void CalcSDerivAndCDeriv(const Projections& projections);

    double LowestChiSquare() const;
    void ApplyStep(const std::vector<double>& x);

    unsigned long completedIterations = 0;
    bool finished = false;
    // Whether a step was taken since the last set-up: the first iteration after one models the data alone.
    bool stepSinceSetup = false;
    // The estimate's image range, kept as set-up and every step write the estimate.
    bool rangeKnown = false;
    float lowest = 0;
    float highest = 0;
    // FindRealSum of the estimate, kept as every step writes it.
    bool realSumKnown = false;
    double realSum = 0;
    XFFTVolume* image = nullptr;
    XFFTVolume* psf = nullptr;
    // The squared magnitudes of the PSF's spectrum, made at set-up, for the convolutions followed by their
    // correlation.
    std::unique_ptr<XKernelPower> psfPower;
    // The PSF's spectrum in the same layout, in the PSF's own storage, for the convolutions by it.
    std::unique_ptr<XKernelSpectrum> psfSpectrum;
    XFFTVolume* estimate = nullptr;
    std::unique_ptr<XMatrix<float>> directions;
    // The search directions as combinations of the rows of the direction matrix, n by n, row-major: the rows
    // stay as they were made orthogonal, and the curvature's eigen-rotation rides on the projections and the step.
    std::vector<double> combination;
    std::unique_ptr<XMatrix<float>> subspace;
    unsigned long n = 4;
    double chiSquare = 0;
    double stepLimit = 0;
    std::vector<float> s;
    std::vector<float> c;
    std::vector<float> gamma;
    double aim = 0;
    double m = 0;
    double error = 0;
    double confidence = 0;
    double imageTotal = 0;
};
