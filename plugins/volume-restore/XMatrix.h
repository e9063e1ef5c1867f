#pragma once

// A matrix whose rows may be millions of elements long: each row is a memory handle of its own, so that one row
// of a huge matrix can be locked and streamed while the others stay put. Rows and columns are numbered from 1;
// float 0 of each row belongs to no element. Besides storage it holds the small dense algebra of the
// deconvolver and the operations that treat its rows as vectors over the stored elements of an FFT volume
// (column k is flat element k - 1). Only the float instance exists.

#include "memory/XLock.h"
#include "memory/XMemoryHandle.h"

#include "foundation/FailureReporting.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class XFFTVolume;
class XKernelPower;

template <typename T> class XMatrix : public XLockable {
public:
    XMatrix() = default;
    XMatrix(unsigned long rows, unsigned long columns);
    // Rows whose every element the caller writes before it reads any: only float 0 of each row is cleared.
    enum class Contents { kCleared, kToBeWritten };
    XMatrix(unsigned long rows, unsigned long columns, Contents contents);
    XMatrix(const XMatrix& other);
    // Gives this matrix the other's contents; rows are shared until one side writes them.
    XMatrix& operator=(const XMatrix& other);
    ~XMatrix() override;

    void AllocateMatrix(unsigned long rows, unsigned long columns, Contents contents = Contents::kCleared);
    void Copy(const XMatrix& other);

    unsigned long GetNumberOfRows() const { return numberOfRows; }
    unsigned long GetNumberOfColumns() const { return numberOfColumns; }

    // Valid only while the element's row is locked.
    T& operator()(unsigned long rowPos, unsigned long colPos) const
    {
        QX_ASSERT((rowPos > 0) && (rowPos <= numberOfRows));
        QX_ASSERT((colPos > 0) && (colPos <= numberOfColumns));
        QX_ASSERT(matrix[rowPos]);
        return matrix[rowPos][colPos];
    }
    // The locked row, indexed by column number (its element 0 belongs to no element).
    T* Row(unsigned long row) const
    {
        QX_ASSERT((row > 0) && (row <= numberOfRows));
        QX_ASSERT(matrix[row]);
        return matrix[row];
    }

    void DeleteRow(unsigned long row);
    void RowDivide(T divisor, unsigned long row);
    // Row r divided by divisors[r - 1], every row in one pass.
    void RowsDivide(const T* divisors);

    // Square matrices.
    void Transpose();
    void ForceSymmetric();
    // Work on columns [begin, end) of the rows (each indexed from column 1 at 0), block numbered as a pass over
    // the elements numbers it.
    using BlockWork = std::function<void(std::size_t block, std::size_t begin, std::size_t end, const T* const* rows)>;
    // This matrix A becomes K·A. then, if given, runs on each block of columns as soon as it is combined, while
    // its values are still in the cache.
    void PreMult(const XMatrix& k, const BlockWork& then = {});
    // The eigenvectors of this symmetric matrix as the columns of the result, eigenvalue i in d[i] (d[0] is not
    // touched); cyclic Jacobi rotations, not sorted. A method that has not converged after 50 sweeps answers
    // where it stands.
    XMatrix Jacobi(T* d) const;

    // G(i, j) = the sum over the elements of row j / f times row i, passing over elements whose weight is 0.
    void MatrixDotProduct(XMatrix& g, const XFFTVolume& f) const;
    // Makes the rows orthonormal in the metric 1/f and keeps only those whose squared length exceeds tol times
    // the longest; e[1 ...] receives the squared lengths before normalising. Answers the number of rows kept.
    unsigned long OrthoNormalise(const XFFTVolume& f, T* e, T tol);
    // The same but the rows kept are left orthogonal, not divided by their lengths, which saves a pass over
    // them: whoever uses them next divides by the square roots of e[1 ...] on the way.
    // gram, when given, is what MatrixDotProduct with f gives, taken by whoever wrote the rows last.
    // alsoRotated, when given, runs on each block of the rotated rows, all n of them, while they are in the cache;
    // kept, when given, receives which of those rows (counted from 1) are kept, in order; rotation, when given,
    // the n by n factors, row-major, with which rotated row r became the sum over i of rotation[(r - 1) × n + i - 1]
    // times row i as it was.
    unsigned long Orthogonalise(const XFFTVolume& f, T* e, T tol, const XMatrix* gram = nullptr,
        const BlockWork& alsoRotated = {}, std::vector<unsigned long>* kept = nullptr,
        std::vector<T>* rotation = nullptr);
    // The same as Orthogonalise, but the squared lengths of the rotated rows are taken before the rotation from the
    // rows' Gram matrix in double precision, wideGram (n × n, row-major), so that only the rows kept are rotated and
    // written, by a pass that reads the rows alone; alsoRotated sees the kept rows, and kept is filled before the
    // pass.
    unsigned long OrthogonaliseFromGram(const std::vector<double>& wideGram, T* e, T tol,
        const BlockWork& alsoRotated = {}, std::vector<unsigned long>* kept = nullptr,
        std::vector<T>* rotation = nullptr);
    // S(i, j) = row i · 2 Bᵀ(B(row j)) / v, symmetrised, where B convolves with the kernel whose squared magnitudes
    // h holds. w is overwritten. With lengths, the rows are taken as divided by lengths[i - 1]. With a second work
    // volume of w's shape, also overwritten, the rows are curved two at a time and the rows and v read once for
    // each pair.
    void CreateSubSpaceMatrix(XMatrix& s, XFFTVolume& w, const XKernelPower& h, const XFFTVolume& v,
        const T* lengths = nullptr, XFFTVolume* second = nullptr) const;

    // For the row lock.
    void RowLocked(unsigned long row) const;
    void RowUnlocked(unsigned long row) const;
    const XMemoryHandle& RowStorage(unsigned long row) const;

protected:
    void LockSelf(XLockMode mode) const override;
    void UnlockSelf(XLockMode mode) const override;

private:
    void Release();
    void SetIdentity();
    std::vector<T> CurvatureProjections(unsigned long n, unsigned long first, std::span<XFFTVolume* const> curved,
        const XKernelPower& h, const XFFTVolume& v) const;

    // Each row's memory begins with a few floats before float 0, so that column 1 lies 16 bytes into the block:
    // a row has the alignment of a volume's elements and goes straight into its transforms.
    static constexpr std::size_t kLead = 3;

    unsigned long numberOfRows = 0;
    unsigned long numberOfColumns = 0;
    mutable std::vector<T*> matrix;
    std::vector<std::unique_ptr<XMemoryHandle>> storage;
};

// A scoped lock on one row of a matrix.
template <typename T> class XMatrixRowLock : public XLock {
public:
    XMatrixRowLock(const XMatrix<T>& matrix, unsigned long row, XLockMode mode);
    XMatrixRowLock(const XMatrixRowLock&) = delete;
    XMatrixRowLock& operator=(const XMatrixRowLock&) = delete;
    ~XMatrixRowLock() override;

private:
    const XMatrix<T>* matrix;
    unsigned long row;
};
