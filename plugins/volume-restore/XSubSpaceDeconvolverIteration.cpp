// The first phase of an iteration: the chi-square of the estimate, the search directions and the quadratic
// models of entropy and chi-square along them.

#include "XSubSpaceDeconvolver.h"

#include "XFFTVolume.h"
#include "XGramPass.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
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
    // The blurred estimate is made in new storage, the copy taken on the way into the first transform.
    XFFTVolume v(estimate->GetLogicalWidth(), estimate->GetHeight(), estimate->GetDepth());
    if (!stepSinceSetup) {
        // No model of the data yet: the variance comes from the data themselves. The count of iterations goes on
        // over set-ups, but each set-up starts from the data again.
        FirstVariance(v);
        v.FourierConvolution(*psf);
    } else {
        v.ConvolutionOf(*estimate, *psf);
    }
    // Once a step was taken the variance is the blurred estimate, which the residual starts from as well; the
    // residual is then written into a new volume on its way.
    XFFTVolume w(v.GetLogicalWidth(), v.GetHeight(), v.GetDepth());
    if (!stepSinceSetup)
        w.ConvolutionOf(*estimate, *psf);
    ReleaseIteration();
    n = kDirections;
    // Every element of every row is written below before any is read.
    directions = std::make_unique<XMatrix<float>>(n, w.GetCount(), XMatrix<float>::Contents::kToBeWritten);
    if (!realSumKnown) {
        realSum = estimate->FindRealSum();
        realSumKnown = true;
    }
    stepLimit = kStepShare * realSum;

    CalcInitChiSqr(stepSinceSetup ? &v : nullptr, w, v);
    CompleteStage(2);
    // The chi-square gradient is made in w and rows 1 and 2 from it in the same pass.
    SetSubspaceVectors1and2(w, v);
    CompleteStage(3);
    CompleteStage(4);
    gamma.assign(n + 1, 0.0f);
    Projections projections;
    {
        // The estimate stays as it is until the step: its chi-square gradient serves the projections at the end
        // too. The gradient stays with g, and w takes new storage instead of a copy of it.
        const XFFTVolume g(w);
        w = XFFTVolume(v.GetLogicalWidth(), v.GetHeight(), v.GetDepth());
        SetSubspaceVectors3(w, v);
        // The rows' Gram matrix is taken as the last row is written.
        XMatrix<float> gram(n, n);
        SetSubspaceVectors4(w, v, gram);
        CompleteStage(8);
        // The rows are made orthonormal but left undivided by their lengths: the curvature and the final rotation
        // divide them on their way, which saves a pass over every row. The rows' projections on the gradients ride
        // on the rotation.
        projections = OrthogonaliseAndProject(g, gram);
    }
    std::vector<float> lengths(n);
    for (unsigned long k = 1; k <= n; ++k)
        lengths[k - 1] = std::sqrt(gamma[k]);
    CompleteStage(9);
    // The gradient's storage serves the curvature's second work volume, which takes the rows two at a time.
    XFFTVolume second(v.GetLogicalWidth(), v.GetHeight(), v.GetDepth());
    subspace = std::make_unique<XMatrix<float>>(n, n);
    directions->CreateSubSpaceMatrix(*subspace, w, *psf, v, lengths.data(), &second);
    CompleteStage(10);
    XMatrix<float> rotation = subspace->Jacobi(gamma.data());
    rotation.Transpose();
    {
        // Direction k is the sum over i of rotation(k, i) times row i divided by its length.
        XLock rotationLock(rotation, kReadLock);
        combination.assign(std::size_t(n) * n, 0.0);
        for (unsigned long k = 1; k <= n; ++k) {
            for (unsigned long i = 1; i <= n; ++i)
                combination[(k - 1) * n + (i - 1)] = double(rotation(k, i) * (1.0f / lengths[i - 1]));
        }
    }
    CompleteStage(11);
    CompleteStage(12);
    CalcSDerivAndCDeriv(projections);
    CompleteStage(13);
    CompleteStage(14);
    subspace.reset();
}

// v = d + 1.3, the image and its offset in one pass.
void XSubSpaceDeconvolver::FirstVariance(XFFTVolume& v) const
{
    XLock vLock(v, kWriteLock);
    XLock dLock(*image, kReadLock);
    float* variance = v.Elements();
    const float* data = image->Elements();
    ForEachBlock(v.GetCount(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            variance[j] = data[j] + kFirstVarianceOffset;
    });
}

// The residual B(f) - d goes into w and is weighed in the same pass; B(f) is in blurred, or in w when blurred is
// null.
void XSubSpaceDeconvolver::CalcInitChiSqr(const XFFTVolume* blurred, XFFTVolume& w, const XFFTVolume& v)
{
    XLock wLock(w, kWriteLock);
    XLock dLock(*image, kReadLock);
    XLock vLock(v, kReadLock);
    float* residual = w.Elements();
    const float* data = image->Elements();
    const float* variance = v.Elements();
    // v is only ever read here, so its lock serves when it is the blurred estimate.
    QX_ASSERT(!blurred || blurred == &v);
    const float* model = blurred ? variance : residual;
    const std::size_t count = w.GetCount();
    std::vector<double> blockSums(ParallelBlockCount(count), 0.0);
    std::vector<std::size_t> firstNaN(blockSums.size(), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            residual[j] = model[j] - data[j];
        const double sum = volume_kernels::SumOfSquaresOver(residual + begin, variance + begin, end - begin);
        // A value that is not a number makes the sum one too: only then are the values searched.
        if (std::isnan(sum))
            for (std::size_t j = begin; j < end; ++j)
                if (std::isnan(residual[j]) || std::isnan(variance[j])) {
                    firstNaN[block] = j;
                    return;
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

// w holds the residual: it becomes the chi-square gradient g = 2 Bᵀ(B(f) - d) / v, and rows 1 and 2 take the
// entropy and chi-square gradients in the metric of f, in one pass.
void XSubSpaceDeconvolver::SetSubspaceVectors1and2(XFFTVolume& w, const XFFTVolume& v)
{
    w.TransposeFourierConvolution(*psf);
    XLock wLock(w, kWriteLock);
    XLock vLock(v, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XMatrixRowLock<float> row1Lock(*directions, 1, kWriteLock);
    XMatrixRowLock<float> row2Lock(*directions, 2, kWriteLock);
    float* gradient = w.Elements();
    const float* variance = v.Elements();
    const float* f = estimate->Elements();
    float* row1 = directions->Row(1) + 1;
    float* row2 = directions->Row(2) + 1;
    const std::size_t count = w.GetCount();
    std::vector<std::size_t> firstNaN(ParallelBlockCount(count), count);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            gradient[j] = gradient[j] * 2.0f / variance[j];
        const float* found = std::find_if(gradient + begin, gradient + end, [](float g) { return std::isnan(g); });
        if (found != gradient + end)
            firstNaN[block] = std::size_t(found - gradient);
        float* entropyGradient = BlockScratch();
        volume_kernels::EntropyGradients(f + begin, m, end - begin, entropyGradient);
        for (std::size_t j = begin; j < end; ++j) {
            row1[j] = f[j] * entropyGradient[j - begin];
            row2[j] = gradient[j] * f[j];
        }
    });
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        const float* chiSqrVolPtr = gradient + nanAt;
        QX_ASSERT(!std::isnan(*chiSqrVolPtr));
    }
}

void XSubSpaceDeconvolver::SetSubspaceVectors3(XFFTVolume& w, const XFFTVolume& v)
{
    CurvatureOfRow(3, w, v);
}

void XSubSpaceDeconvolver::SetSubspaceVectors4(XFFTVolume& w, const XFFTVolume& v, XMatrix<float>& gram)
{
    CurvatureOfRow(4, w, v, &gram);
}

// Row target = 2 f Bᵀ(B(row target - 2)) / v: the chi-square curvature applied to a direction, in the metric of
// f, w taking the convolutions. The same pass takes the Gram matrix of rows 1 to target into gram when given,
// row target's block while it is in the cache.
void XSubSpaceDeconvolver::CurvatureOfRow(
    unsigned long target, XFFTVolume& w, const XFFTVolume& v, XMatrix<float>* gram)
{
    const std::size_t count = w.GetCount();
    {
        XMatrixRowLock<float> sourceLock(*directions, target - 2, kReadLock);
        w.CorrelatedConvolutionOf(directions->Row(target - 2) + 1, *psf);
    }
    // Divided by v, weighed by f and doubled on its way into the row.
    XLock wLock(w, kWriteLock);
    XLock vLock(v, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XMatrixRowLock<float> rowLock(*directions, target, kWriteLock);
    std::vector<std::unique_ptr<XMatrixRowLock<float>>> earlierLocks;
    std::vector<const float*> rows;
    std::optional<XGramPass> gramPass;
    if (gram) {
        for (unsigned long k = 1; k < target; ++k) {
            earlierLocks.push_back(std::make_unique<XMatrixRowLock<float>>(*directions, k, kReadLock));
            rows.push_back(directions->Row(k) + 1);
        }
        rows.push_back(directions->Row(target) + 1);
        gramPass.emplace(target, *estimate, count);
    }
    float* curved = w.Elements();
    const float* variance = v.Elements();
    const float* f = estimate->Elements();
    float* row = directions->Row(target) + 1;
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            row[j] = curved[j] / variance[j] * f[j] * 2.0f;
        if (gramPass)
            gramPass->Block(block, begin, end, rows.data());
    });
    if (gramPass) {
        XLock gramLock(*gram, kWriteLock);
        gramPass->Finish(*gram);
    }
}

// The rotation of the rows into an orthogonal set with their projections on the chi-square gradient g and the
// entropy gradient of the estimate, taken block by block as the rotated rows are written, once per element for
// all the rows. n becomes the count of rows kept; the projections are those of the rows kept.
XSubSpaceDeconvolver::Projections XSubSpaceDeconvolver::OrthogonaliseAndProject(
    const XFFTVolume& g, const XMatrix<float>& gram)
{
    const unsigned long rows = n;
    XLock gLock(g, kReadLock);
    XLock fLock(*estimate, kReadLock);
    const float* gradient = g.Elements();
    const float* f = estimate->Elements();
    const std::size_t count = g.GetCount();
    std::vector<float> blockSums(ParallelBlockCount(count) * 2 * rows, 0.0f);
    // The first value that is not a number, of the gradient and of each row, block by block.
    std::vector<std::size_t> firstNaN(ParallelBlockCount(count) * (rows + 1), count);
    const auto project = [&](std::size_t block, std::size_t begin, std::size_t end, const float* const* rotated) {
        end = std::min(end, count);
        if (begin >= end)
            return;
        bool nan = false;
        for (unsigned long k = 0; k <= rows; ++k) {
            const float* values = k == 0 ? gradient : rotated[k - 1];
            const float* found = std::find_if(values + begin, values + end, [](float x) { return std::isnan(x); });
            if (found != values + end) {
                firstNaN[block * (rows + 1) + k] = std::size_t(found - values);
                nan = true;
            }
        }
        if (nan)
            return;
        float* entropyGradient = BlockScratch();
        volume_kernels::EntropyGradients(f + begin, m, end - begin, entropyGradient);
        const OffsetRows<float> blockRows(rotated, rows, begin);
        const float* values[] = { gradient + begin, entropyGradient };
        volume_kernels::AddProjections(
            rows, blockRows.Get(), 2, values, 0, end - begin, blockSums.data() + block * 2 * rows);
    };
    std::vector<unsigned long> kept;
    n = directions->Orthogonalise(*estimate, gamma.data(), kOrthonormalTolerance, &gram, project, &kept);
    // A value that is not a number in the gradient or in a kept row fails as the projections' checks do.
    std::size_t nanAt = count;
    for (std::size_t at = 0; at < firstNaN.size(); at += rows + 1) {
        nanAt = std::min(nanAt, firstNaN[at]);
        for (unsigned long row : kept)
            nanAt = std::min(nanAt, firstNaN[at + row]);
    }
    if (nanAt < count) {
        XLock rowsLock(*directions, kReadLock);
        for (unsigned long k = 1; k <= n; ++k) {
            const float* subSpacePtr = directions->Row(k) + 1 + nanAt;
            QX_ASSERT(!std::isnan(*subSpacePtr));
        }
        const float* guessPtr = gradient + nanAt;
        QX_ASSERT(!std::isnan(*guessPtr));
    }
    const std::vector<float> sums = SumBlocks(blockSums, 2 * rows);
    Projections projections { std::vector<float>(n), std::vector<float>(n) };
    for (unsigned long i = 0; i < n; ++i) {
        projections.onGradient[i] = sums[kept[i] - 1];
        projections.onEntropy[i] = sums[rows + kept[i] - 1];
    }
    return projections;
}

// The projections of the directions on the chi-square and entropy gradients, c and s, from those of the rows they
// are made of.
void XSubSpaceDeconvolver::CalcSDerivAndCDeriv(const Projections& projections)
{
    c.assign(n + 1, 0.0f);
    s.assign(n + 1, 0.0f);
    for (unsigned long k = 1; k <= n; ++k) {
        double chi = 0, entropy = 0;
        for (unsigned long i = 0; i < n; ++i) {
            chi += combination[(k - 1) * n + i] * double(projections.onGradient[i]);
            entropy += combination[(k - 1) * n + i] * double(projections.onEntropy[i]);
        }
        c[k] = float(chi);
        s[k] = float(entropy);
    }
}
