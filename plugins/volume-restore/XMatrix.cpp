#include "XMatrix.h"

#include "XFFTVolume.h"
#include "XGramPass.h"
#include "XKernelPower.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

template <typename T> XMatrix<T>::XMatrix(unsigned long rows, unsigned long columns)
{
    AllocateMatrix(rows, columns);
}

template <typename T> XMatrix<T>::XMatrix(unsigned long rows, unsigned long columns, Contents contents)
{
    AllocateMatrix(rows, columns, contents);
}

template <typename T>
XMatrix<T>::XMatrix(const XMatrix& other)
    : XLockable()
{
    Copy(other);
}

template <typename T> XMatrix<T>& XMatrix<T>::operator=(const XMatrix& other)
{
    if (&other == this)
        return *this;
    Release();
    Copy(other);
    return *this;
}

template <typename T> XMatrix<T>::~XMatrix()
{
    for (const auto& handle : storage)
        XCHECK_IN_DESTRUCTOR(!handle->IsLocked());
}

template <typename T> void XMatrix<T>::Release()
{
    for (const auto& handle : storage)
        QX_ASSERT(!handle->IsLocked());
    storage.clear();
    matrix.clear();
    numberOfRows = numberOfColumns = 0;
}

template <typename T> void XMatrix<T>::AllocateMatrix(unsigned long rows, unsigned long columns, Contents contents)
{
    QX_ASSERT(storage.size() == 0);
    const std::size_t rowBytes = XVolume<T>::ByteCount(kLead + std::size_t(columns) + 1, 1, 1);
    matrix.assign(std::size_t(rows) + 1, nullptr);
    storage.reserve(rows);
    for (unsigned long r = 1; r <= rows; ++r) {
        auto handle = std::make_unique<XMemoryHandle>(rowBytes);
        if (contents == Contents::kCleared) {
            handle->Clear(0);
        } else {
            XLock lock(*handle, kWriteLock);
            static_cast<T*>(handle->GetData())[kLead] = T(0);
        }
        storage.push_back(std::move(handle));
    }
    numberOfRows = rows;
    numberOfColumns = columns;
}

template <typename T> void XMatrix<T>::Copy(const XMatrix& other)
{
    QX_ASSERT(storage.size() == 0);
    storage.reserve(other.storage.size());
    for (const auto& handle : other.storage)
        storage.push_back(std::make_unique<XMemoryHandle>(*handle));
    numberOfRows = other.numberOfRows;
    numberOfColumns = other.numberOfColumns;
    matrix.assign(std::size_t(numberOfRows) + 1, nullptr);
}

template <typename T> void XMatrix<T>::LockSelf(XLockMode mode) const
{
    unsigned long locked = 0;
    try {
        for (; locked < numberOfRows; ++locked) {
            XLockable::LockFor(*storage[locked], mode);
            matrix[locked + 1] = static_cast<T*>(storage[locked]->GetData()) + kLead;
        }
    } catch (...) {
        // A row that could not be had leaves no other row locked on its account.
        for (unsigned long r = 0; r < locked; ++r) {
            XLockable::UnlockFor(*storage[r], mode);
            if (!storage[r]->IsLocked())
                matrix[r + 1] = nullptr;
        }
        throw;
    }
}

template <typename T> void XMatrix<T>::UnlockSelf(XLockMode mode) const
{
    for (unsigned long r = 1; r <= numberOfRows; ++r) {
        XLockable::UnlockFor(*storage[r - 1], mode);
        if (!storage[r - 1]->IsLocked())
            matrix[r] = nullptr;
    }
}

template <typename T> const XMemoryHandle& XMatrix<T>::RowStorage(unsigned long row) const
{
    QX_ASSERT(row > 0);
    QX_ASSERT(row <= storage.size());
    return *storage[row - 1];
}

template <typename T> void XMatrix<T>::RowLocked(unsigned long row) const
{
    matrix[row] = static_cast<T*>(RowStorage(row).GetData()) + kLead;
}

template <typename T> void XMatrix<T>::RowUnlocked(unsigned long row) const
{
    if (RowStorage(row).GetLockCount() <= 1)
        matrix[row] = nullptr;
}

template <typename T> void XMatrix<T>::DeleteRow(unsigned long row)
{
    QX_ASSERT(row <= numberOfRows);
    const bool exists = row > 0 && row <= storage.size();
    QX_ASSERT(exists);
    auto i = storage.begin() + long(row - 1);
    QX_ASSERT(!(*i)->IsLocked());
    storage.erase(i);
    --numberOfRows;
}

template <typename T> void XMatrix<T>::RowDivide(T divisor, unsigned long row)
{
    XLock lock(*this, kWriteLock);
    const T reciprocal = T(1) / divisor;
    T* elements = Row(row) + 1;
    ForEachBlock(numberOfColumns, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c)
            elements[c] *= reciprocal;
    });
}

template <typename T> void XMatrix<T>::RowsDivide(const T* divisors)
{
    if (numberOfRows == 0)
        return;
    XLock lock(*this, kWriteLock);
    std::vector<T> reciprocals(numberOfRows);
    std::vector<T*> rows(numberOfRows);
    for (unsigned long r = 1; r <= numberOfRows; ++r) {
        reciprocals[r - 1] = T(1) / divisors[r - 1];
        rows[r - 1] = Row(r) + 1;
    }
    ForEachBlock(numberOfColumns, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (unsigned long r = 0; r < numberOfRows; ++r)
            for (std::size_t c = begin; c < end; ++c)
                rows[r][c] *= reciprocals[r];
    });
}

template <typename T> void XMatrix<T>::Transpose()
{
    XLock lock(*this, kWriteLock);
    XMatrix& a = *this;
    for (unsigned long r = 1; r < numberOfRows; ++r)
        for (unsigned long c = r + 1; c <= numberOfRows; ++c)
            std::swap(a(r, c), a(c, r));
}

template <typename T> void XMatrix<T>::ForceSymmetric()
{
    XLock lock(*this, kWriteLock);
    XMatrix& a = *this;
    for (unsigned long r = 1; r < numberOfRows; ++r)
        for (unsigned long c = r + 1; c <= numberOfRows; ++c)
            a(r, c) = a(c, r) = (a(r, c) + a(c, r)) * T(0.5);
}

template <typename T> void XMatrix<T>::PreMult(const XMatrix& k, const BlockWork& then)
{
    XLock kLock(k, kReadLock);
    XLock lock(*this, kWriteLock);
    const unsigned long n = numberOfRows;
    const unsigned long vectorDepth = n;
    QX_ASSERT(vectorDepth == k.GetNumberOfColumns());
    QX_ASSERT(k.GetNumberOfRows() == n);
    // Columns are independent: each is formed whole before it is written back.
    std::vector<T> factors(std::size_t(n) * n);
    std::vector<T*> columnOne(n);
    for (unsigned long r = 1; r <= n; ++r) {
        for (unsigned long i = 1; i <= n; ++i)
            factors[std::size_t(r - 1) * n + (i - 1)] = k.Row(r)[i];
        columnOne[r - 1] = Row(r) + 1;
    }
    ForEachBlock(numberOfColumns, [&](std::size_t block, std::size_t begin, std::size_t end) {
        volume_kernels::Combine(n, n, columnOne.data(), factors.data(), begin, end);
        if (then)
            then(block, begin, end, columnOne.data());
    });
}

template <typename T> void XMatrix<T>::SetIdentity()
{
    XLock lock(*this, kWriteLock);
    for (unsigned long r = 1; r <= numberOfRows; ++r)
        for (unsigned long c = 1; c <= numberOfColumns; ++c)
            (*this)(r, c) = r == c ? T(1) : T(0);
}

namespace {

// Replaces the pair (x, y) by its rotation through the angle whose sine is s, with tau = s / (1 + cos).
template <typename T> void Rotate(T& x, T& y, double s, double tau)
{
    const double g = x, h = y;
    x = T(g - s * (h + g * tau));
    y = T(h + s * (g - h * tau));
}

} // namespace

template <typename T> XMatrix<T> XMatrix<T>::Jacobi(T* d) const
{
    QX_ASSERT(numberOfRows == numberOfColumns);
    const unsigned long n = numberOfRows;
    // Fresh matrices rather than shared copies, so that the caller may hold a lock on this one.
    XMatrix v(n, n);
    v.SetIdentity();
    XMatrix a(n, n);
    XLock vLock(v, kWriteLock);
    XLock aLock(a, kWriteLock);
    {
        XLock lock(*this, kReadLock);
        for (unsigned long r = 1; r <= n; ++r)
            std::copy_n(Row(r) + 1, n, a.Row(r) + 1);
    }
    std::vector<double> b(std::size_t(n) + 1), z(std::size_t(n) + 1);
    for (unsigned long p = 1; p <= n; ++p) {
        d[p] = a(p, p);
        b[p] = d[p];
        z[p] = 0;
    }
    for (int sweep = 1; sweep <= 50; ++sweep) {
        double sm = 0;
        for (unsigned long p = 1; p < n; ++p)
            for (unsigned long q = p + 1; q <= n; ++q)
                sm += std::fabs(a(p, q));
        if (sm == 0.0)
            break;
        const double threshold = sweep < 4 ? 0.2 * sm / double(n * n) : 0.0;
        for (unsigned long p = 1; p < n; ++p)
            for (unsigned long q = p + 1; q <= n; ++q) {
                const double g = 100.0 * std::fabs(a(p, q));
                if (sweep > 4 && std::fabs(double(d[p])) + g == std::fabs(double(d[p]))
                    && std::fabs(double(d[q])) + g == std::fabs(double(d[q]))) {
                    a(p, q) = 0;
                    continue;
                }
                if (!(std::fabs(a(p, q)) > threshold))
                    continue;
                double h = T(d[q] - d[p]);
                double t;
                if (std::fabs(h) + g == std::fabs(h)) {
                    t = a(p, q) / h;
                } else {
                    const double theta = 0.5 * h / a(p, q);
                    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    if (theta < 0.0)
                        t = -t;
                }
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                h = t * a(p, q);
                z[p] -= h;
                z[q] += h;
                d[p] = T(d[p] - h);
                d[q] = T(d[q] + h);
                a(p, q) = 0;
                for (unsigned long j = 1; j < p; ++j)
                    Rotate(a(j, p), a(j, q), s, tau);
                for (unsigned long j = p + 1; j < q; ++j)
                    Rotate(a(p, j), a(j, q), s, tau);
                for (unsigned long j = q + 1; j <= n; ++j)
                    Rotate(a(p, j), a(q, j), s, tau);
                for (unsigned long j = 1; j <= n; ++j)
                    Rotate(v(j, p), v(j, q), s, tau);
            }
        for (unsigned long p = 1; p <= n; ++p) {
            b[p] += z[p];
            d[p] = T(b[p]);
            z[p] = 0;
        }
    }
    return v;
}

template <typename T> void XMatrix<T>::MatrixDotProduct(XMatrix& g, const XFFTVolume& f) const
{
    XLock fLock(f, kReadLock);
    XLock gLock(g, kWriteLock);
    XLock lock(*this, kReadLock);
    const unsigned long n = numberOfRows;
    QX_ASSERT(g.GetNumberOfRows() >= n);
    // The n² sums run side by side in one pass over the rows.
    std::vector<const T*> rows(std::size_t(n) + 1);
    for (unsigned long r = 1; r <= n; ++r)
        rows[r] = Row(r) + 1;
    XGramPass pass(n, f, numberOfColumns);
    ForEachBlock(pass.Count(),
        [&](std::size_t block, std::size_t begin, std::size_t end) { pass.Block(block, begin, end, rows.data() + 1); });
    pass.Finish(g);
}

template <typename T> unsigned long XMatrix<T>::OrthoNormalise(const XFFTVolume& f, T* e, T tol)
{
    const unsigned long kept = Orthogonalise(f, e, tol);
    std::vector<T> lengths(kept);
    for (unsigned long i = 1; i <= kept; ++i)
        lengths[i - 1] = std::sqrt(e[i]);
    RowsDivide(lengths.data());
    return kept;
}

template <typename T>
unsigned long XMatrix<T>::Orthogonalise(const XFFTVolume& f, T* e, T tol, const XMatrix* gram,
    const BlockWork& alsoRotated, std::vector<unsigned long>* kept, std::vector<T>* rotation)
{
    const unsigned long n = numberOfRows;
    XMatrix g(n, n);
    e[0] = 0;
    if (gram)
        g = *gram;
    else
        MatrixDotProduct(g, f);
    XMatrix v = g.Jacobi(e);
    v.Transpose();
    if (rotation) {
        XLock vLock(v, kReadLock);
        rotation->resize(std::size_t(n) * n);
        for (unsigned long r = 1; r <= n; ++r)
            std::copy_n(v.Row(r) + 1, n, rotation->begin() + long(std::size_t(r - 1) * n));
    }
    {
        // The rotated rows' Gram sums are taken in the same pass as the rotation.
        XLock fLock(f, kReadLock);
        XLock gLock(g, kWriteLock);
        XGramPass pass(n, f, numberOfColumns);
        PreMult(v, [&](std::size_t block, std::size_t begin, std::size_t end, const T* const* rows) {
            pass.Block(block, begin, end, rows);
            if (alsoRotated)
                alsoRotated(block, begin, end, rows);
        });
        pass.Finish(g);
        for (unsigned long i = 1; i <= n; ++i)
            e[i] = g(i, i);
    }
    T largest = -std::numeric_limits<T>::infinity();
    for (unsigned long i = 1; i <= n; ++i)
        largest = std::max(largest, e[i]);
    const T limit = largest * tol;
    std::vector<unsigned long> rotated(n);
    for (unsigned long i = 1; i <= n; ++i)
        rotated[i - 1] = i;
    unsigned long i = 1;
    while (i <= numberOfRows) {
        if (e[i] > limit) {
            const T* eigenvalues = e;
            QX_ASSERT(eigenvalues[i] > 0.0);
            ++i;
        } else {
            for (unsigned long k = i; k < numberOfRows; ++k)
                e[k] = e[k + 1];
            DeleteRow(i);
            rotated.erase(rotated.begin() + long(i - 1));
        }
    }
    if (kept)
        *kept = std::move(rotated);
    return numberOfRows;
}

template <typename T>
unsigned long XMatrix<T>::OrthogonaliseFromGram(const std::vector<double>& wideGram, T* e, T tol,
    const BlockWork& alsoRotated, std::vector<unsigned long>* kept, std::vector<T>* rotation)
{
    const unsigned long n = numberOfRows;
    QX_ASSERT(wideGram.size() == std::size_t(n) * n);
    XMatrix g(n, n);
    {
        XLock gLock(g, kWriteLock);
        for (unsigned long r = 1; r <= n; ++r)
            for (unsigned long c = 1; c <= n; ++c)
                g(r, c) = T(wideGram[std::size_t(r - 1) * n + (c - 1)]);
    }
    e[0] = 0;
    XMatrix v = g.Jacobi(e);
    v.Transpose();
    std::vector<T> factors(std::size_t(n) * n);
    {
        XLock vLock(v, kReadLock);
        for (unsigned long r = 1; r <= n; ++r)
            std::copy_n(v.Row(r) + 1, n, factors.begin() + long(std::size_t(r - 1) * n));
    }
    // Rotated row r, the sum over a of factors(r, a) times row a, has the squared length factors(r)ᵀ G factors(r).
    T largest = -std::numeric_limits<T>::infinity();
    for (unsigned long r = 1; r <= n; ++r) {
        const T* f = factors.data() + std::size_t(r - 1) * n;
        double length = 0;
        for (unsigned long a = 0; a < n; ++a)
            for (unsigned long b = 0; b < n; ++b)
                length += double(f[a]) * wideGram[std::size_t(a) * n + b] * double(f[b]);
        e[r] = T(length);
        largest = std::max(largest, e[r]);
    }
    const T limit = largest * tol;
    std::vector<unsigned long> rotated;
    std::vector<T> keptFactors;
    for (unsigned long r = 1; r <= n; ++r) {
        if (!(e[r] > limit))
            continue;
        const T* eigenvalues = e;
        QX_ASSERT(eigenvalues[r] > 0.0);
        rotated.push_back(r);
        keptFactors.insert(keptFactors.end(), factors.begin() + long(std::size_t(r - 1) * n),
            factors.begin() + long(std::size_t(r) * n));
    }
    const unsigned long m = rotated.size();
    for (unsigned long i = 1; i <= m; ++i)
        e[i] = e[rotated[i - 1]];
    if (kept)
        *kept = rotated;
    if (m > 0) {
        XLock lock(*this, kWriteLock);
        std::vector<T*> rows(n);
        for (unsigned long r = 1; r <= n; ++r)
            rows[r - 1] = Row(r) + 1;
        // The kept rows take the first m rows' storage, each block formed whole before it is written back.
        ForEachBlock(numberOfColumns, [&](std::size_t block, std::size_t begin, std::size_t end) {
            volume_kernels::Combine(n, m, rows.data(), keptFactors.data(), begin, end);
            if (alsoRotated)
                alsoRotated(block, begin, end, rows.data());
        });
    }
    while (numberOfRows > m)
        DeleteRow(numberOfRows);
    if (rotation)
        *rotation = std::move(factors);
    return m;
}

template <typename T>
void XMatrix<T>::CreateSubSpaceMatrix(
    XMatrix& s, XFFTVolume& w, const XKernelPower& h, const XFFTVolume& v, const T* lengths, XFFTVolume* second) const
{
    XLock sLock(s, kWriteLock);
    const unsigned long n = s.GetNumberOfRows();
    QX_ASSERT(w.GetCount() <= numberOfColumns);
    XFFTVolume* works[] = { &w, second };
    // With a second work volume two rows' curvatures are made before the pass that projects the rows on them,
    // which then reads the rows and v once for both.
    const unsigned long together = second ? 2 : 1;
    for (unsigned long first = 1; first <= n; first += together) {
        const unsigned long count = std::min(together, n - first + 1);
        const std::vector<T> sums = CurvatureProjections(n, first, { works, count }, h, v);
        for (unsigned long j = 0; j < count; ++j)
            for (unsigned long i = 1; i <= n; ++i) {
                const T sum = sums[j * n + (i - 1)];
                s(i, first + j) = lengths ? sum / (lengths[i - 1] * lengths[first + j - 1]) : sum;
            }
    }
    s.ForceSymmetric();
}

// Rows first, first + 1, ... curved, each into its volume, Bᵀ(B(row)); answers the sums of the first n rows times
// the curvatures 2 Bᵀ(B(row)) / v, volume by volume. The sums are taken as the last volume's rows leave its
// transform, which reads the rows and v once for every volume and the last volume not at all.
template <typename T>
std::vector<T> XMatrix<T>::CurvatureProjections(unsigned long n, unsigned long first,
    std::span<XFFTVolume* const> curved, const XKernelPower& h, const XFFTVolume& v) const
{
    const std::size_t m = curved.size();
    // Each row goes straight into the first transform: its copy is taken on the way.
    for (std::size_t j = 0; j + 1 < m; ++j) {
        XMatrixRowLock<T> rowLock(*this, first + j, kReadLock);
        curved[j]->CorrelatedConvolutionOf(Row(first + j) + 1, h);
    }
    XFFTVolume& last = *curved.back();
    std::vector<std::unique_ptr<XLock>> locks;
    std::vector<const float*> values(m);
    for (std::size_t j = 0; j < m; ++j) {
        locks.push_back(std::make_unique<XLock>(*curved[j], j + 1 < m ? kReadLock : kWriteLock));
        values[j] = curved[j]->Elements();
    }
    XLock vLock(v, kReadLock);
    XLock lock(*this, kReadLock);
    const float* variance = v.Elements();
    std::vector<const T*> rows(n);
    for (unsigned long i = 1; i <= n; ++i)
        rows[i - 1] = Row(i) + 1;
    const std::size_t stride = last.GetWidth();
    const std::size_t slots = RowPieceSlots(last.GetHeight() * last.GetDepth(), stride);
    std::vector<T> blockSums(slots * n * m, T(0));
    const auto piece = [&](std::size_t slot, std::size_t begin, std::size_t end) {
        // The curvatures, divided and doubled where they are used, side by side in the piece's scratch.
        float* scratch = BlockScratch();
        const std::size_t length = end - begin;
        QX_ASSERT(m <= kScratchBlocks);
        std::array<const float*, 2> curvatures {};
        for (std::size_t j = 0; j < m; ++j) {
            float* curvature = scratch + j * length;
            volume_kernels::ScaledQuotients(values[j] + begin, variance + begin, 2.0f, length, curvature);
            curvatures[j] = curvature;
        }
        const OffsetRows<float> blockRows(rows.data(), n, begin);
        volume_kernels::AddProjections(
            n, blockRows.Get(), m, curvatures.data(), 0, length, blockSums.data() + slot * n * m);
    };
    last.CorrelatedConvolutionOf(Row(first + static_cast<unsigned long>(m) - 1) + 1, h,
        [&](std::size_t firstRow, std::size_t count) { ForEachRowPiece(firstRow, count, stride, piece); });
    return SumBlocks(blockSums, n * m);
}

template <typename T>
XMatrixRowLock<T>::XMatrixRowLock(const XMatrix<T>& m, unsigned long r, XLockMode mode)
    : XLock(m.RowStorage(r), mode)
    , matrix(&m)
    , row(r)
{
    matrix->RowLocked(row);
}

template <typename T> XMatrixRowLock<T>::~XMatrixRowLock()
{
    try {
        matrix->RowUnlocked(row);
    } catch (...) {
        // Logged by the assertion that raised it; the row's own lock is still released below.
    }
}

template class XMatrix<float>;
template class XMatrixRowLock<float>;
