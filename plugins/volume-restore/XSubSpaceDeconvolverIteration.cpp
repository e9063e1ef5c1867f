// The first phase of an iteration: the chi-square of the estimate, the search directions and the quadratic
// models of entropy and chi-square along them.

#include "XSubSpaceDeconvolver.h"

#include "XFFTVolume.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float kFirstVarianceOffset = 1.3f;
constexpr double kStepShare = 0.15;
constexpr float kOrthonormalTolerance = 1.0e-6f;
constexpr unsigned long kDirections = 4;

} // namespace

float XSubSpaceDeconvolver::EntropyGradient(float f) const
{
    return -float(std::log(double(f) / m));
}

void XSubSpaceDeconvolver::SetupForIteration()
{
    finished = false;
    XFFTVolume v(*estimate);
    if (completedIterations == 0) {
        // No model of the data yet: the variance comes from the data themselves.
        v = *image;
        v += kFirstVarianceOffset;
    }
    v.FourierConvolution(*psf);
    XFFTVolume w(*estimate);
    ReleaseIteration();
    n = kDirections;
    directions = std::make_unique<XMatrix<float>>(n, w.GetCount());
    stepLimit = kStepShare * w.FindRealSum();

    CalcInitChiSqr(w, v);
    CompleteStage(2);
    CalcGradLengths(w, v);
    CompleteStage(3);
    SetSubspaceVectors1and2(w);
    CompleteStage(4);
    SetSubspaceVectors3(w, v);
    SetSubspaceVectors4(w, v);
    CompleteStage(8);

    gamma.assign(n + 1, 0.0f);
    n = directions->OrthoNormalise(*estimate, gamma.data(), kOrthonormalTolerance);
    CompleteStage(9);
    subspace = std::make_unique<XMatrix<float>>(n, n);
    directions->CreateSubSpaceMatrix(*subspace, w, *psf, v);
    CompleteStage(10);
    XMatrix<float> rotation = subspace->Jacobi(gamma.data());
    rotation.Transpose();
    directions->PreMult(rotation);
    CompleteStage(11);
    CalcSDerivAndCDeriv(w, v);
    CompleteStage(13);
    CompleteStage(14);
    subspace.reset();
}

void XSubSpaceDeconvolver::CalcInitChiSqr(XFFTVolume& w, const XFFTVolume& v)
{
    w.FourierConvolution(*psf);
    w -= *image;
    XLock wLock(w, kReadLock);
    XLock vLock(v, kReadLock);
    chiSquare = 0.0;
    for (std::size_t j = 0, count = w.GetCount(); j < count; ++j) {
        const float* chiSqrVal = &w[j];
        const float* varPtr = &v[j];
        QX_ASSERT(!std::isnan(*chiSqrVal));
        QX_ASSERT(!std::isnan(*varPtr));
        chiSquare += *chiSqrVal * *chiSqrVal / *varPtr;
    }
}

void XSubSpaceDeconvolver::CalcGradLengths(XFFTVolume& w, const XFFTVolume& v)
{
    w.TransposeFourierConvolution(*psf);
    w *= 2.0f;
    w /= v;
    XLock wLock(w, kReadLock);
    XLock fLock(*estimate, kReadLock);
    for (std::size_t j = 0, count = w.GetCount(); j < count; ++j) {
        const float* chiSqrVolPtr = &w[j];
        QX_ASSERT(!std::isnan(*chiSqrVolPtr));
    }
}

void XSubSpaceDeconvolver::SetSubspaceVectors1and2(XFFTVolume& w)
{
    XMatrixRowLock<float> row1Lock(*directions, 1, kWriteLock);
    XMatrixRowLock<float> row2Lock(*directions, 2, kWriteLock);
    XLock wLock(w, kReadLock);
    XLock fLock(*estimate, kReadLock);
    float* row1 = directions->Row(1) + 1;
    float* row2 = directions->Row(2) + 1;
    const float* g = w.Elements();
    const float* f = estimate->Elements();
    for (std::size_t j = 0, count = w.GetCount(); j < count; ++j) {
        row1[j] = f[j] * EntropyGradient(f[j]);
        row2[j] = g[j] * f[j];
    }
}

void XSubSpaceDeconvolver::SetSubspaceVectors3(XFFTVolume& w, const XFFTVolume& v)
{
    CurvatureOfRow(1, 3, w, v);
}

void XSubSpaceDeconvolver::SetSubspaceVectors4(XFFTVolume& w, const XFFTVolume& v)
{
    CurvatureOfRow(2, 4, w, v);
}

// Row target = 2 f Bᵀ(B(row source)) / v: the chi-square curvature applied to a direction, in the metric of f.
void XSubSpaceDeconvolver::CurvatureOfRow(unsigned long source, unsigned long target, XFFTVolume& w,
    const XFFTVolume& v)
{
    const std::size_t count = w.GetCount();
    {
        XLock wLock(w, kWriteLock);
        XMatrixRowLock<float> rowLock(*directions, source, kReadLock);
        std::memcpy(w.Elements(), directions->Row(source) + 1, count * sizeof(float));
    }
    w.FourierConvolution(*psf);
    w.TransposeFourierConvolution(*psf);
    w /= v;
    w *= *estimate;
    w *= 2.0f;
    XLock wLock(w, kReadLock);
    XMatrixRowLock<float> rowLock(*directions, target, kWriteLock);
    std::memcpy(directions->Row(target) + 1, w.Elements(), count * sizeof(float));
}

void XSubSpaceDeconvolver::CalcSDerivAndCDeriv(XFFTVolume& w, const XFFTVolume& v)
{
    w = *estimate;
    w.FourierConvolution(*psf);
    w -= *image;
    w.TransposeFourierConvolution(*psf);
    w *= 2.0f;
    w /= v;
    CompleteStage(12);
    c.assign(n + 1, 0.0f);
    s.assign(n + 1, 0.0f);
    XLock wLock(w, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XLock rowsLock(*directions, kReadLock);
    const float* g = w.Elements();
    const float* f = estimate->Elements();
    std::vector<const float*> rows(n + 1);
    for (unsigned long k = 1; k <= n; ++k)
        rows[k] = directions->Row(k) + 1;
    // Each projection is summed in element order; the logarithm is taken once per element for all of them.
    for (std::size_t j = 0, count = w.GetCount(); j < count; ++j) {
        const float* guessPtr = g + j;
        const float entropyGradient = EntropyGradient(f[j]);
        for (unsigned long k = 1; k <= n; ++k) {
            const float* subSpacePtr = rows[k] + j;
            QX_ASSERT(!std::isnan(*subSpacePtr));
            QX_ASSERT(!std::isnan(*guessPtr));
            c[k] += *guessPtr * *subSpacePtr;
            s[k] += entropyGradient * *subSpacePtr;
        }
    }
}
