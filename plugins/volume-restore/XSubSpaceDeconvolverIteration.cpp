// The first phase of an iteration: the chi-square of the estimate, the search directions and the quadratic
// models of entropy and chi-square along them.

#include "XSubSpaceDeconvolver.h"

#include "XFFTVolume.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kFirstVarianceOffset = 1.3f;
constexpr double kStepShare = 0.15;
constexpr float kOrthonormalTolerance = 1.0e-6f;
constexpr unsigned long kDirections = 4;

} // namespace

void XSubSpaceDeconvolver::SetupForIteration()
{
    finished = false;
    XFFTVolume v(*estimate);
    if (!stepSinceSetup) {
        // No model of the data yet: the variance comes from the data themselves. The count of iterations goes on
        // over set-ups, but each set-up starts from the data again.
        v = *image;
        v += kFirstVarianceOffset;
    }
    v.FourierConvolution(*psf);
    // Once a step was taken the variance is the blurred estimate, which the residual starts from as well.
    XFFTVolume w(stepSinceSetup ? v : *estimate);
    if (!stepSinceSetup)
        w.FourierConvolution(*psf);
    ReleaseIteration();
    n = kDirections;
    directions = std::make_unique<XMatrix<float>>(n, w.GetCount());
    stepLimit = kStepShare * estimate->FindRealSum();

    CalcInitChiSqr(w, v);
    CompleteStage(2);
    CalcGradLengths(w, v);
    CompleteStage(3);
    // The estimate stays as it is until the step: its chi-square gradient serves the projections at the end too.
    const XFFTVolume g(w);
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
    CalcSDerivAndCDeriv(g);
    CompleteStage(13);
    CompleteStage(14);
    subspace.reset();
}

// w holds the blurred estimate B(f).
void XSubSpaceDeconvolver::CalcInitChiSqr(XFFTVolume& w, const XFFTVolume& v)
{
    // The residual B(f) - d is left in w and weighed in the same pass.
    XLock wLock(w, kWriteLock);
    XLock dLock(*image, kReadLock);
    XLock vLock(v, kReadLock);
    float* residual = w.Elements();
    const float* data = image->Elements();
    const float* variance = v.Elements();
    const std::size_t count = w.GetCount();
    std::vector<double> blockSums(ParallelBlockCount(count), 0.0);
    std::vector<std::size_t> firstNaN(blockSums.size(), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        double sum = 0.0;
        for (std::size_t j = begin; j < end; ++j)
            residual[j] -= data[j];
        for (std::size_t j = begin; j < end; ++j) {
            if (std::isnan(residual[j]) || std::isnan(variance[j])) {
                firstNaN[block] = j;
                return;
            }
            sum += residual[j] * residual[j] / variance[j];
        }
        blockSums[block] = sum;
    });
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        const float* chiSqrVal = residual + nanAt;
        const float* varPtr = variance + nanAt;
        QX_ASSERT(!std::isnan(*chiSqrVal));
        QX_ASSERT(!std::isnan(*varPtr));
    }
    chiSquare = 0.0;
    for (double sum : blockSums)
        chiSquare += sum;
}

void XSubSpaceDeconvolver::CalcGradLengths(XFFTVolume& w, const XFFTVolume& v)
{
    w.TransposeFourierConvolution(*psf);
    XLock wLock(w, kWriteLock);
    XLock vLock(v, kReadLock);
    float* gradient = w.Elements();
    const float* variance = v.Elements();
    const std::size_t count = w.GetCount();
    std::vector<std::size_t> firstNaN(ParallelBlockCount(count), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            gradient[j] = gradient[j] * 2.0f / variance[j];
        const float* found = std::find_if(gradient + begin, gradient + end, [](float g) { return std::isnan(g); });
        if (found != gradient + end)
            firstNaN[block] = std::size_t(found - gradient);
    });
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        const float* chiSqrVolPtr = gradient + nanAt;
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
    ForEachBlock(w.GetCount(), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<float> entropyGradient(end - begin);
        volume_kernels::EntropyGradients(f + begin, m, end - begin, entropyGradient.data());
        for (std::size_t j = begin; j < end; ++j) {
            row1[j] = f[j] * entropyGradient[j - begin];
            row2[j] = g[j] * f[j];
        }
    });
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
void XSubSpaceDeconvolver::CurvatureOfRow(
    unsigned long source, unsigned long target, XFFTVolume& w, const XFFTVolume& v)
{
    const std::size_t count = w.GetCount();
    {
        XLock wLock(w, kWriteLock);
        XMatrixRowLock<float> rowLock(*directions, source, kReadLock);
        CopyInBlocks(w.Elements(), directions->Row(source) + 1, count);
    }
    w.CorrelatedConvolution(*psf);
    // Divided by v, weighed by f and doubled on its way into the row.
    XLock wLock(w, kReadLock);
    XLock vLock(v, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XMatrixRowLock<float> rowLock(*directions, target, kWriteLock);
    const float* curved = w.Elements();
    const float* variance = v.Elements();
    const float* f = estimate->Elements();
    float* row = directions->Row(target) + 1;
    ForEachBlock(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            row[j] = curved[j] / variance[j] * f[j] * 2.0f;
    });
}

// g holds the chi-square gradient 2 Bᵀ(B(f) - d) / v of the estimate.
void XSubSpaceDeconvolver::CalcSDerivAndCDeriv(const XFFTVolume& g)
{
    CompleteStage(12);
    c.assign(n + 1, 0.0f);
    s.assign(n + 1, 0.0f);
    XLock gLock(g, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XLock rowsLock(*directions, kReadLock);
    const float* gradient = g.Elements();
    const float* f = estimate->Elements();
    std::vector<const float*> rows(n + 1);
    for (unsigned long k = 1; k <= n; ++k)
        rows[k] = directions->Row(k) + 1;
    // The logarithm is taken once per element for all the projections.
    const std::size_t count = g.GetCount();
    std::vector<float> blockSums(ParallelBlockCount(count) * 2 * n, 0.0f);
    std::vector<std::size_t> firstNaN(ParallelBlockCount(count), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        // The entropy gradient of each element, then the projections of the directions on it and on the
        // chi-square gradient in one pass over the rows.
        const std::size_t length = end - begin;
        std::vector<float> entropyGradients(length);
        float* entropyGradient = entropyGradients.data();
        for (std::size_t j = begin; j < end; ++j) {
            bool nan = std::isnan(gradient[j]);
            for (unsigned long k = 1; k <= n && !nan; ++k)
                nan = std::isnan(rows[k][j]);
            if (nan) {
                firstNaN[block] = j;
                return;
            }
        }
        volume_kernels::EntropyGradients(f + begin, m, length, entropyGradient);
        std::vector<const float*> blockRows(n);
        for (unsigned long k = 1; k <= n; ++k)
            blockRows[k - 1] = rows[k] + begin;
        const float* values[] = { gradient + begin, entropyGradient };
        volume_kernels::AddProjections(n, blockRows.data(), 2, values, 0, length, blockSums.data() + block * 2 * n);
    });
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        for (unsigned long k = 1; k <= n; ++k) {
            const float* subSpacePtr = rows[k] + nanAt;
            QX_ASSERT(!std::isnan(*subSpacePtr));
        }
        const float* guessPtr = gradient + nanAt;
        QX_ASSERT(!std::isnan(*guessPtr));
    }
    for (std::size_t at = 0; at < blockSums.size(); at += 2 * n)
        for (unsigned long k = 1; k <= n; ++k) {
            c[k] += blockSums[at + k - 1];
            s[k] += blockSums[at + n + k - 1];
        }
}
