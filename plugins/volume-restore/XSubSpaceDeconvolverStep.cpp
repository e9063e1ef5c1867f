// The second phase of an iteration: the search for the entropy weight alpha and the step-length penalty P, and
// the step itself.

#include "XSubSpaceDeconvolver.h"

#include "XFFTVolume.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr double kOneThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kBracketTop = 5000.0;
constexpr long kMaxEvaluations = 10000;
constexpr double kAlphaWidth = 1.0e-5;
constexpr double kTolerance = 0.001;
constexpr double kZeroPenalty = 1.0e-7;
constexpr double kPenaltyWidth = 1.0;
constexpr double kLowestValue = 1.0e-8;

// The modelled chi-square, its penalised form and the squared length of the step for one alpha and P.
struct StepModel {
    double chiSquare = 0;
    double penalised = 0;
    double lengthSquared = 0;
};

// Off by more than the tolerance, relative to reference; a quotient that is not a number counts as off.
bool Off(double value, double reference)
{
    const double relative = std::fabs((value - reference) / reference);
    return !(relative < kTolerance);
}

} // namespace

double XSubSpaceDeconvolver::Target(double c0, double cMin, double goal)
{
    if (cMin < 0) {
        const double t = kTwoThirds * c0 + kOneThird * goal;
        return t > goal ? t : goal;
    }
    if (cMin > c0)
        return kTwoThirds * c0 + kOneThird * goal;
    return std::max(kOneThird * c0 + kTwoThirds * cMin, goal);
}

// C0 - ½ Σ c²/γ, leaving out directions without positive curvature, along which the quadratic model has no
// minimum.
double XSubSpaceDeconvolver::LowestChiSquare() const
{
    float sum = 0;
    for (unsigned long k = 1; k <= n; ++k)
        if (double(gamma[k]) > kCurvatureFloor)
            sum += c[k] * c[k] / gamma[k];
    return float(chiSquare - 0.5 * double(sum));
}

void XSubSpaceDeconvolver::AlphaAndPSearch()
{
    double alphaMin = 0;
    for (unsigned long k = 1; k <= n; ++k)
        alphaMin = std::max(alphaMin, -double(gamma[k]));
    const double target = Target(chiSquare, LowestChiSquare(), aim);

    std::vector<double> x(n + 1, 0.0);
    StepModel model;
    auto evaluate = [&](double alpha, double penalty) {
        model = StepModel { chiSquare, chiSquare, 0.0 };
        for (unsigned long k = 1; k <= n; ++k) {
            const double sk = s[k], ck = c[k], gk = gamma[k];
            x[k] = (sk * alpha - ck) / ((gk + penalty) + alpha);
            model.chiSquare += ck * x[k] + 0.5 * gk * x[k] * x[k];
            model.penalised += ck * x[k] + 0.5 * (gk + penalty) * x[k] * x[k];
            model.lengthSquared += x[k] * x[k];
        }
    };

    double pLow = 0, pHigh = kBracketTop, p = 0;
    for (long pass = 1; pass <= kMaxEvaluations; ++pass) {
        double alphaLow = alphaMin, alphaHigh = kBracketTop;
        double alpha = (alphaLow + alphaHigh) * 0.5, nextAlpha = alpha;
        bool converged = false;
        for (long evaluation = 1; evaluation <= kMaxEvaluations; ++evaluation) {
            evaluate(alpha, p);
            if (model.penalised > chiSquare)
                alphaHigh = alpha;
            else if (model.chiSquare < target || model.lengthSquared > stepLimit)
                alphaLow = alpha;
            else
                alphaHigh = alpha;
            nextAlpha = (alphaLow + alphaHigh) * 0.5;
            converged = nextAlpha < alphaMin || std::fabs(alphaHigh - alphaLow) < kAlphaWidth;
            if (converged || evaluation == kMaxEvaluations)
                break;
            alpha = nextAlpha;
        }
        const bool tooSmall = nextAlpha < alphaMin || (model.chiSquare < target && Off(model.chiSquare, target))
            || (model.penalised > chiSquare && Off(model.penalised, chiSquare))
            || (model.lengthSquared >= stepLimit && Off(model.lengthSquared, stepLimit)) || std::isnan(nextAlpha)
            || std::isnan(model.chiSquare) || std::isnan(model.penalised) || std::isnan(model.lengthSquared);
        if (tooSmall) {
            pLow = p;
            p = (p + pHigh) * 0.5;
        } else if (p > kZeroPenalty && pHigh - pLow >= kPenaltyWidth) {
            pHigh = p;
            p = (p + pLow) * 0.5;
        } else {
            break;
        }
        if (!converged)
            break;
    }
    ApplyStep(x);
}

void XSubSpaceDeconvolver::ApplyStep(const std::vector<double>& x)
{
    // The step along the directions as a step along the rows they are made of. A step that is not finite would
    // spoil every value it touches: the estimate keeps the last good one.
    std::vector<double> step(n, 0.0);
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long k = 1; k <= n; ++k)
            step[i] += x[k] * combination[(k - 1) * n + i];
    for (unsigned long k = 1; k <= n; ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(float(x[k])) || !std::isfinite(float(step[k - 1]))) {
            ReleaseIteration();
            Failure(paramErr, 0);
        }
    {
        XLock estimateLock(*estimate, kWriteLock);
        XLock rowsLock(*directions, kReadLock);
        std::vector<const float*> rows(n);
        for (unsigned long k = 1; k <= n; ++k)
            rows[k - 1] = directions->Row(k) + 1;
        float* f = estimate->Elements();
        const std::size_t stride = estimate->GetWidth(), logicalWidth = estimate->GetLogicalWidth();
        const std::size_t count = estimate->GetCount();
        std::vector<std::pair<float, float>> ranges(ParallelBlockCount(count),
            { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() });
        std::vector<double> realSums(ranges.size(), 0.0);
        realSumKnown = false;
        // Each element takes step[i] times row i, each term rounded to single precision and added in row order; no
        // value is left below the floor. The image values' range and the sum that bounds the next step are kept on
        // the way.
        ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
            volume_kernels::AddStep(n, rows.data(), step.data(), kLowestValue, f, begin, end);
            realSums[block] = XFFTVolume::RealSumOfBlock(f, begin, end, count);
            auto& [low, high] = ranges[block];
            // The image values of each row the block holds a piece of.
            for (std::size_t j = begin; j < end;) {
                const std::size_t rowStart = j - j % stride, rowEnd = std::min(end, rowStart + stride);
                const std::size_t imageEnd = std::min(rowEnd, rowStart + logicalWidth);
                if (j < imageEnd)
                    volume_kernels::ExtendRange(f + j, imageEnd - j, low, high);
                j = rowEnd;
            }
        });
        lowest = std::numeric_limits<float>::infinity();
        highest = -std::numeric_limits<float>::infinity();
        for (const auto& [low, high] : ranges) {
            lowest = std::min(lowest, low);
            highest = std::max(highest, high);
        }
        realSum = std::accumulate(realSums.begin(), realSums.end(), 0.0);
        realSumKnown = true;
    }
    ++completedIterations;
    stepSinceSetup = true;
    ReleaseIteration();
}
