// The first phase of an iteration: the chi-square of the estimate, the search directions and the quadratic
// models of entropy and chi-square along them.

#include "XSubSpaceDeconvolver.h"

#include "XFFTVolume.h"
#include "XGramPass.h"
#include "XKernelPower.h"
#include "XKernelSpectrum.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
    QX_ASSERT(psfPower && psfSpectrum);
    // The blurred estimate is made in new storage, the copy taken on the way into the first transform.
    XFFTVolume v(estimate->GetLogicalWidth(), estimate->GetHeight(), estimate->GetDepth());
    if (!stepSinceSetup) {
        // No model of the data yet: the variance comes from the data themselves. The count of iterations goes on
        // over set-ups, but each set-up starts from the data again.
        FirstVariance(v);
        v.FourierConvolution(*psfSpectrum);
    } else {
        v.ConvolutionOf(*estimate, *psfSpectrum);
    }
    // Once a step was taken the variance is the blurred estimate, which the residual starts from as well; the
    // residual is then made in a new volume on its way into the correlation.
    XFFTVolume w(v.GetLogicalWidth(), v.GetHeight(), v.GetDepth());
    if (!stepSinceSetup)
        w.ConvolutionOf(*estimate, *psfSpectrum);
    ReleaseIteration();
    n = kDirections;
    // Every element of every row is written below before any is read.
    directions = std::make_unique<XMatrix<float>>(n, w.GetCount(), XMatrix<float>::Contents::kToBeWritten);
    if (!realSumKnown) {
        realSum = estimate->FindRealSum();
        realSumKnown = true;
    }
    stepLimit = kStepShare * realSum;

    CompleteStage(2);
    // The rows' projections on the chi-square and entropy gradients are taken as the rows are made; the
    // rotation into an orthogonal set carries them over.
    Projections made { std::vector<float>(n), std::vector<float>(n) };
    SetSubspaceVectors1and2(stepSinceSetup ? v : w, w, v, made);
    CompleteStage(3);
    CompleteStage(4);
    gamma.assign(n + 1, 0.0f);
    // The curvature's second work volume, which curves rows 1 and 2 at once with w and later the rows two at a
    // time.
    XFFTVolume second(v.GetLogicalWidth(), v.GetHeight(), v.GetDepth());
    // The rows' Gram matrix is taken as the last rows are written.
    const std::vector<double> gram = SetSubspaceVectors3and4(w, second, v, made);
    CompleteStage(8);
    // The rows are made orthogonal but left undivided by their lengths: the curvature and the final rotation
    // divide them on their way, which saves a pass over every row.
    const Projections projections = OrthogonaliseAndProject(gram, made);
    std::vector<float> lengths(n);
    for (unsigned long k = 1; k <= n; ++k)
        lengths[k - 1] = std::sqrt(gamma[k]);
    CompleteStage(9);
    subspace = std::make_unique<XMatrix<float>>(n, n);
    directions->CreateSubSpaceMatrix(*subspace, w, *psfPower, v, lengths.data(), &second);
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

// The residual B(f) - d, B(f) being in `model` (v or w), is made in w group by group of rows on its way into the
// correlation, and weighed by the variance v on the same way: the chi-square. Rows 1 and 2 then take the entropy
// gradient E and the chi-square gradient g = 2 Bᵀ(B(f) - d) / v in the metric of f, g formed as the correlation
// leaves its rows, and the rows' projections on both gradients are taken in the same pass.
void XSubSpaceDeconvolver::SetSubspaceVectors1and2(
    const XFFTVolume& model, XFFTVolume& w, const XFFTVolume& v, Projections& made)
{
    QX_ASSERT(&model == &v || &model == &w);
    XLock wLock(w, kWriteLock);
    XLock dLock(*image, kReadLock);
    XLock vLock(v, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XMatrixRowLock<float> row1Lock(*directions, 1, kWriteLock);
    XMatrixRowLock<float> row2Lock(*directions, 2, kWriteLock);
    float* residual = w.Elements();
    const float* data = image->Elements();
    const float* variance = v.Elements();
    const float* blurred = &model == &v ? variance : residual;
    const float* f = estimate->Elements();
    float* row1 = directions->Row(1) + 1;
    float* row2 = directions->Row(2) + 1;
    const std::size_t count = w.GetCount(), stride = w.GetWidth();
    const std::size_t slots = RowPieceSlots(w.GetHeight() * w.GetDepth(), stride);
    std::vector<double> chiSums(slots, 0.0);
    // The first residual or variance that is not a number, and the residual there: the residual itself goes into
    // the correlation.
    std::vector<std::size_t> firstChiNaN(slots, count);
    std::vector<float> residualAtNaN(slots, 0.0f);
    const auto residualPiece = [&](std::size_t slot, std::size_t begin, std::size_t end) {
        volume_kernels::Differences(blurred + begin, data + begin, end - begin, residual + begin);
        const double sum = volume_kernels::SumOfSquaresOver(residual + begin, variance + begin, end - begin);
        // A value that is not a number makes the sum one too: only then are the values searched.
        if (std::isnan(sum))
            for (std::size_t j = begin; j < end; ++j)
                if (std::isnan(residual[j]) || std::isnan(variance[j])) {
                    firstChiNaN[slot] = j;
                    residualAtNaN[slot] = residual[j];
                    return;
                }
        chiSums[slot] = sum;
    };
    std::vector<std::size_t> firstNaN(slots, count);
    std::vector<float> blockSums(slots * 4, 0.0f);
    const auto piece = [&](std::size_t slot, std::size_t begin, std::size_t end) {
        const std::size_t length = end - begin;
        float* gradient = BlockScratch();
        float* entropyGradient = gradient + length;
        // Row 2, the gradient in the metric of f, is written as the gradient is made.
        volume_kernels::ScaledQuotients(
            residual + begin, variance + begin, 2.0f, length, gradient, f + begin, row2 + begin);
        const std::size_t found = volume_kernels::FirstNaN(gradient, length);
        if (found != length)
            firstNaN[slot] = begin + found;
        volume_kernels::EntropyGradients(f + begin, m, length, entropyGradient);
        volume_kernels::Products(f + begin, entropyGradient, length, row1 + begin);
        const float* rows[] = { row1 + begin, row2 + begin };
        const float* values[] = { gradient, entropyGradient };
        volume_kernels::AddProjections(2, rows, 2, values, 0, length, blockSums.data() + slot * 4);
    };
    w.TransposeFourierConvolution(
        *psfSpectrum, [&](std::size_t first, std::size_t rows) { ForEachRowPiece(first, rows, stride, residualPiece); },
        [&](std::size_t first, std::size_t rows) { ForEachRowPiece(first, rows, stride, piece); });
    const std::size_t chiNaNSlot
        = std::size_t(std::min_element(firstChiNaN.begin(), firstChiNaN.end()) - firstChiNaN.begin());
    if (firstChiNaN[chiNaNSlot] < count) {
        const float* chiSqrVal = &residualAtNaN[chiNaNSlot];
        const float* varPtr = variance + firstChiNaN[chiNaNSlot];
        QX_ASSERT(!std::isnan(*chiSqrVal));
        QX_ASSERT(!std::isnan(*varPtr));
    }
    chiSquare = 0.0;
    for (double sum : chiSums)
        chiSquare += sum;
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        const float chiSqrVol = residual[nanAt] / variance[nanAt] * 2.0f;
        const float* chiSqrVolPtr = &chiSqrVol;
        QX_ASSERT(!std::isnan(*chiSqrVolPtr));
    }
    // Row a + 1 on values b (g, then E) at b × 2 + a.
    const std::vector<float> sums = SumBlocks(blockSums, 4);
    for (std::size_t a = 0; a < 2; ++a) {
        made.onGradient[a] = sums[a];
        made.onEntropy[a] = sums[2 + a];
    }
}

// Rows 3 and 4 = 2 f Bᵀ(B(row 1 or 2)) / v: the chi-square curvature applied to rows 1 and 2, in the metric of f, w
// and second taking the convolutions. The same pass takes the Gram matrix of the four rows and the new rows'
// projections on the gradients, which rows 1 and 2 give: with c = 2 Bᵀ(B(row)) / v, f c · g = c · row 2 and
// f c · E = c · row 1. Answers the Gram matrix, in double precision.
std::vector<double> XSubSpaceDeconvolver::SetSubspaceVectors3and4(
    XFFTVolume& w, XFFTVolume& second, const XFFTVolume& v, Projections& made)
{
    {
        XMatrixRowLock<float> sourceLock(*directions, 1, kReadLock);
        w.CorrelatedConvolutionOf(directions->Row(1) + 1, *psfPower);
    }
    XLock wLock(w, kReadLock);
    XLock secondLock(second, kWriteLock);
    XLock vLock(v, kReadLock);
    XLock fLock(*estimate, kReadLock);
    XMatrixRowLock<float> row1Lock(*directions, 1, kReadLock);
    XMatrixRowLock<float> row2Lock(*directions, 2, kReadLock);
    XMatrixRowLock<float> row3Lock(*directions, 3, kWriteLock);
    XMatrixRowLock<float> row4Lock(*directions, 4, kWriteLock);
    float* const rows[]
        = { directions->Row(1) + 1, directions->Row(2) + 1, directions->Row(3) + 1, directions->Row(4) + 1 };
    const float* const curved[] = { w.Elements(), second.Elements() };
    const float* variance = v.Elements();
    const float* f = estimate->Elements();
    const std::size_t count = w.GetCount(), stride = w.GetWidth();
    const std::size_t slots = RowPieceSlots(w.GetHeight() * w.GetDepth(), stride);
    XGramPass gramPass(4, *estimate, count, slots);
    std::vector<float> blockSums(slots * 4, 0.0f);
    const auto piece = [&](std::size_t slot, std::size_t begin, std::size_t end) {
        const std::size_t length = end - begin;
        float* curvatures = BlockScratch();
        for (std::size_t a = 0; a < 2; ++a)
            volume_kernels::ScaledQuotients(curved[a] + begin, variance + begin, 2.0f, length, curvatures + a * length,
                f + begin, rows[2 + a] + begin);
        gramPass.Block(slot, begin, end, rows);
        const float* sourceRows[] = { rows[0] + begin, rows[1] + begin };
        const float* values[] = { curvatures, curvatures + length };
        volume_kernels::AddProjections(2, sourceRows, 2, values, 0, length, blockSums.data() + slot * 4);
    };
    // Row 2's curvature is taken as its rows leave the last transform, w's as the same rows of w are read.
    second.CorrelatedConvolutionOf(rows[1], *psfPower,
        [&](std::size_t first, std::size_t rowCount) { ForEachRowPiece(first, rowCount, stride, piece); });
    // Row a + 1 on the curvature of row b + 1 at b × 2 + a.
    const std::vector<float> sums = SumBlocks(blockSums, 4);
    for (std::size_t b = 0; b < 2; ++b) {
        made.onGradient[2 + b] = sums[b * 2 + 1];
        made.onEntropy[2 + b] = sums[b * 2];
    }
    return gramPass.Sums();
}

// The rotation of the rows into an orthogonal set, and the projections of the rows kept on the chi-square and
// entropy gradients from those of the rows as they were made. Which rows are kept follows from the Gram matrix,
// so that only those are written. n becomes the count of rows kept.
XSubSpaceDeconvolver::Projections XSubSpaceDeconvolver::OrthogonaliseAndProject(
    const std::vector<double>& gram, const Projections& made)
{
    const unsigned long rows = n;
    const std::size_t count = estimate->GetCount();
    // The first value that is not a number of each kept row, block by block; which rows are kept is known before
    // the pass.
    std::vector<std::size_t> firstNaN(ParallelBlockCount(count) * rows, count);
    std::vector<unsigned long> kept;
    const auto check = [&](std::size_t block, std::size_t begin, std::size_t end, const float* const* rotated) {
        end = std::min(end, count);
        for (std::size_t k = 0; k < kept.size() && begin < end; ++k) {
            const std::size_t found = begin + volume_kernels::FirstNaN(rotated[k] + begin, end - begin);
            if (found != end)
                firstNaN[block * rows + k] = found;
        }
    };
    std::vector<float> rotation;
    n = directions->OrthogonaliseFromGram(gram, gamma.data(), kOrthonormalTolerance, check, &kept, &rotation);
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        XLock rowsLock(*directions, kReadLock);
        for (unsigned long k = 1; k <= n; ++k) {
            const float* subSpacePtr = directions->Row(k) + 1 + nanAt;
            QX_ASSERT(!std::isnan(*subSpacePtr));
        }
    }
    Projections projections { std::vector<float>(n), std::vector<float>(n) };
    for (unsigned long i = 0; i < n; ++i) {
        double chi = 0, entropy = 0;
        for (unsigned long j = 0; j < rows; ++j) {
            const double factor = rotation[(kept[i] - 1) * rows + j];
            chi += factor * double(made.onGradient[j]);
            entropy += factor * double(made.onEntropy[j]);
        }
        projections.onGradient[i] = float(chi);
        projections.onEntropy[i] = float(entropy);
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
