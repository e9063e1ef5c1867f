#include "XGramPass.h"

#include "XFFTVolume.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include <algorithm>
#include <cmath>

XGramPass::XGramPass(unsigned long rowCount, const XFFTVolume& f, std::size_t columns, std::size_t slots)
    : n(rowCount)
    , weights(f.Elements())
    , count(std::min<std::size_t>(f.GetCount(), columns))
    , products(std::size_t(n) * n)
    , blockSums((slots ? slots : ParallelBlockCount(count)) * products, 0.0)
    , firstNaN(slots ? slots : ParallelBlockCount(count), count)
{
}

void XGramPass::Block(std::size_t block, std::size_t begin, std::size_t end, const float* const* rows)
{
    end = std::min(end, count);
    if (begin >= end)
        return;
    const std::size_t nan = begin + volume_kernels::FirstNaN(weights + begin, end - begin);
    if (nan != end) {
        firstNaN[block] = nan;
        return;
    }
    volume_kernels::AddGramSums(n, rows, weights, begin, end, blockSums.data() + block * products);
}

std::vector<double> XGramPass::Sums() const
{
    const std::size_t nanAt = *std::min_element(firstNaN.begin(), firstNaN.end());
    if (nanAt < count) {
        const float* imagePtr = weights + nanAt;
        QX_ASSERT(!std::isnan(*imagePtr));
    }
    return SumBlocks(blockSums, products);
}

void XGramPass::Finish(XMatrix<float>& g) const
{
    const std::vector<double> sums = Sums();
    const unsigned long columns = std::min(n, g.GetNumberOfColumns());
    for (unsigned long i = 1; i <= n; ++i)
        for (unsigned long j = 1; j <= columns; ++j)
            g(i, j) = float(sums[std::size_t(i - 1) * n + (j - 1)]);
}
