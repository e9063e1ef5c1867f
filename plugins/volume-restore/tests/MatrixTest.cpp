// Matrices: storage and row locks, the small dense algebra (Jacobi against scipy's eigh), and the operations
// that treat rows as vectors over an FFT volume (against numpy).

#include "XFFTVolume.h"
#include "XGramPass.h"
#include "XKernelPower.h"
#include "XMatrix.h"
#include "XParallelBlocks.h"
#include "memory/XMemoryManager.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

using quorvex_test::FailureOf;

namespace {

using Rows = std::vector<std::vector<float>>;

// Converts between zero-based nested vectors and the matrices, whose rows and columns count from
// 1. Make, Read and Fill each take the lock they need and drop it before returning, so a test body
// can lock, delete or rotate rows straight after calling them.
class MatrixTest : public ::testing::Test {
protected:
    // As a fixture member it is built before the test body runs and outlives the matrices and
    // volumes declared there.
    XMemoryManager manager;

    // The first row sets the column count, so the rows should be equally long: a longer one would
    // run into the column check of operator(), a shorter one would leave zeros at its end. No rows
    // at all gives a matrix of 0 by 0.
    static XMatrix<float> Make(const Rows& rows)
    {
        XMatrix<float> matrix(rows.size(), rows.empty() ? 0 : rows[0].size());
        {
            // The inner scope ends the write lock before the matrix is returned, so the caller
            // receives it unlocked.
            XLock lock(matrix, kWriteLock);
            for (unsigned long r = 1; r <= rows.size(); ++r)
                for (unsigned long c = 1; c <= rows[r - 1].size(); ++c)
                    matrix(r, c) = rows[r - 1][c - 1];
        }
        return matrix;
    }

    static Rows Read(const XMatrix<float>& matrix)
    {
        // Element access is refused without a lock, so the whole copy is made under one read lock.
        // Do not call this while expecting a later write lock to be held already.
        XLock lock(matrix, kReadLock);
        Rows rows(matrix.GetNumberOfRows(), std::vector<float>(matrix.GetNumberOfColumns()));
        for (unsigned long r = 1; r <= matrix.GetNumberOfRows(); ++r)
            for (unsigned long c = 1; c <= matrix.GetNumberOfColumns(); ++c)
                rows[r - 1][c - 1] = matrix(r, c);
        return rows;
    }

    // Copies from the first stored element on, without comparing sizes: values may hold at most
    // the volume's stored count, which is (w + 2) * h * d floats. A volume of 2 x 1 x 1 thus takes
    // 4 values.
    static void Fill(XFFTVolume& volume, const std::vector<float>& values)
    {
        XLock lock(volume, kWriteLock);
        std::copy(values.begin(), values.end(), volume.Elements());
    }

    // The number the script printed, or infinity when it printed none.
    static double NumpyValue(const std::string& output)
    {
        std::istringstream in(output);
        double value = 0;
        in >> value;
        // Infinity fails every "less than tolerance" check, so a script that broke off without
        // printing cannot pass as an error of zero.
        return in.fail() ? HUGE_VAL : value;
    }

    // The same seed gives the same values on each run, so a failure can be repeated. Tests give
    // each data set a seed of its own to keep the sets unrelated.
    static std::vector<float> RandomValues(std::size_t count, unsigned seed, float lo, float hi)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(lo, hi);
        std::vector<float> values(count);
        for (float& v : values)
            v = value(random);
        return values;
    }
};

TEST_F(MatrixTest, NewMatrixReadsZeroAndRowLocksReachOnlyTheirRow)
{
    XMatrix<float> matrix(2, 3);
    EXPECT_EQ(Read(matrix), Rows({ { 0, 0, 0 }, { 0, 0, 0 } }));
    {
        // Locks row 2 alone. Within this scope element (2, 3) can be written, while row 1 is
        // refused for want of a lock and column 4 for lying past the 3 columns.
        XMatrixRowLock<float> rowLock(matrix, 2, kWriteLock);
        matrix(2, 3) = 7;
        EXPECT_EQ(FailureOf([&] { (void)matrix(1, 1); }), kAssertionFailure);
        EXPECT_EQ(FailureOf([&] { (void)matrix(2, 4); }), kAssertionFailure);
    }
    // The row lock ended with its scope, so the element just written is now out of reach as well.
    EXPECT_EQ(FailureOf([&] { (void)matrix(2, 3); }), kAssertionFailure);
    EXPECT_EQ(FailureOf([&] { XMatrixRowLock<float> bad(matrix, 3, kReadLock); }), kAssertionFailure);
    // Read counts from 0, so [1][2] is element (2, 3). The value has to outlast both the lock and
    // the refused accesses.
    EXPECT_EQ(Read(matrix)[1][2], 7);
}

TEST_F(MatrixTest, CopiesShareRowsUntilWritten)
{
    XMatrix<float> original = Make({ { 1, 2 }, { 3, 4 } });
    XMatrix<float> copy(original);
    {
        // Writing through the copy has to separate it from the original first; otherwise the 9
        // would show up in both.
        XLock lock(copy, kWriteLock);
        copy(1, 1) = 9;
    }
    EXPECT_EQ(Read(original), Rows({ { 1, 2 }, { 3, 4 } }));
    EXPECT_EQ(Read(copy), Rows({ { 9, 2 }, { 3, 4 } }));
    // Assignment replaces the rows the copy had written for itself, so its 9 gives way to the
    // original's 1.
    copy = original;
    EXPECT_EQ(Read(copy), Read(original));
}

TEST_F(MatrixTest, RowDeletionKeepsOrderAndRefusesALockedRow)
{
    XMatrix<float> matrix = Make({ { 1 }, { 2 }, { 3 } });
    matrix.DeleteRow(3);
    EXPECT_EQ(Read(matrix), Rows({ { 1 }, { 2 } }));
    // Deleting the first row moves the others up: the row holding 2 becomes row 1, and that is the
    // number the lock below uses.
    matrix.DeleteRow(1);
    EXPECT_EQ(Read(matrix), Rows({ { 2 } }));
    XMatrixRowLock<float> rowLock(matrix, 1, kReadLock);
    // Even a read lock blocks deletion, since its holder may still be using the row. The refusal
    // must come before anything changes, hence the row count check after it.
    EXPECT_EQ(FailureOf([&] { matrix.DeleteRow(1); }), kAssertionFailure);
    EXPECT_EQ(matrix.GetNumberOfRows(), 1u);
}

TEST_F(MatrixTest, SquareOperations)
{
    XMatrix<float> symmetric = Make({ { 1, 2 }, { 4, 1 } });
    // Each mirrored pair is replaced by its mean: (2 + 4) / 2 = 3 on both sides, with the diagonal
    // unchanged.
    symmetric.ForceSymmetric();
    EXPECT_EQ(Read(symmetric), Rows({ { 1, 3 }, { 3, 1 } }));

    XMatrix<float> transposed = Make({ { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } });
    transposed.Transpose();
    EXPECT_EQ(Read(transposed), Rows({ { 1, 4, 7 }, { 2, 5, 8 }, { 3, 6, 9 } }));

    XMatrix<float> a = Make({ { 1, 2, 3 }, { 4, 5, 6 } });
    a.PreMult(Make({ { 1, 0 }, { 0, 1 } }));
    EXPECT_EQ(Read(a), Rows({ { 1, 2, 3 }, { 4, 5, 6 } }));
    // The argument multiplies from the left, so new rows are combinations of old ones: row 1 is 0
    // * (1, 2, 3) + 1 * (4, 5, 6), and row 2 is 2 * (1, 2, 3) - (4, 5, 6) = (-2, -1, 0). Both need
    // the old values, so a row may not be overwritten before the other has been formed.
    a.PreMult(Make({ { 0, 1 }, { 2, -1 } }));
    EXPECT_EQ(Read(a), Rows({ { 4, 5, 6 }, { -2, -1, 0 } }));
    // A factor of 1 x 3 does not fit a matrix of 2 rows and is refused.
    EXPECT_EQ(FailureOf([&] { a.PreMult(Make({ { 1, 0, 0 } })); }), kAssertionFailure);

    XMatrix<float> row = Make({ { 2, 4, -8 } });
    // The divisor comes first, then the row number counted from 1.
    row.RowDivide(4, 1);
    EXPECT_EQ(Read(row), Rows({ { 0.5f, 1, -2 } }));

    XMatrix<float> rows = Make({ { 2, 4, -8 }, { 3, 6, 9 } });
    // This array starts at 0, so divisors[0] belongs to row 1, unlike the eigenvalue arrays of
    // Jacobi and the orthogonalisation, which start at 1.
    const float divisors[] = { 4, 3 };
    rows.RowsDivide(divisors);
    EXPECT_EQ(Read(rows), Rows({ { 0.5f, 1, -2 }, { 1, 2, 3 } }));
}

// The work after each block of a product sees that block's combined values, every column once, in the blocks
// the passes over a volume number.
TEST_F(MatrixTest, PreMultHandsEachCombinedBlockOn)
{
    // Two full blocks and a short third one of 3 columns, so the end of the last block is tested
    // too.
    const std::size_t columns = 2 * kParallelBlock + 3;
    Rows values(2, std::vector<float>(columns));
    for (std::size_t c = 0; c < columns; ++c) {
        // The two periods differ, so columns mixed up between the rows would show. The values are
        // small whole numbers, whose sums a float holds exactly; that allows the exact comparison
        // at the end.
        values[0][c] = float(c % 97);
        values[1][c] = float(c % 89);
    }
    XMatrix<float> a = Make(values);
    std::vector<std::size_t> seen(columns, 0);
    std::vector<float> sums(columns, 0);
    // 99 is no block number here, as the columns fall in blocks 0 to 2, so a column left out
    // stands out.
    std::vector<std::size_t> blocks(columns, 99);
    a.PreMult(Make({ { 0, 1 }, { 1, 1 } }),
        [&](std::size_t block, std::size_t begin, std::size_t end, const float* const* combined) {
            // The combined rows are indexed by the column in the whole matrix, not from begin.
            // Each call writes the entries of its own columns alone, so blocks do not share an
            // element of these vectors.
            for (std::size_t c = begin; c < end; ++c) {
                ++seen[c];
                blocks[c] = block;
                sums[c] = combined[0][c] + combined[1][c];
            }
        });
    for (std::size_t c = 0; c < columns; ++c) {
        ASSERT_EQ(seen[c], 1u) << c;
        EXPECT_EQ(blocks[c], c / kParallelBlock) << c;
        // The factor makes the new row 1 the old row 2, and the new row 2 the sum of both, so the
        // two combined values add up to this.
        EXPECT_EQ(sums[c], values[1][c] + (values[0][c] + values[1][c])) << c;
    }
}

TEST_F(MatrixTest, JacobiOnSmallKnownMatrices)
{
    // Jacobi counts eigenvalues from 1: a matrix of n rows fills d[1] to d[n]. The -1 in d[0]
    // shows that this slot is left alone.
    float d[4] = { -1, 0, 0, 0 };
    XMatrix<float> diagonal = Make({ { 5, 0, 0 }, { 0, -2, 0 }, { 0, 0, 3 } });
    // A diagonal matrix needs no rotation, so the eigenvectors are the unit vectors and the
    // eigenvalues keep the order of the diagonal, 5, -2, 3. Callers cannot count on a sorted
    // result.
    EXPECT_EQ(Read(diagonal.Jacobi(d)), Rows({ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }));
    EXPECT_EQ(d[0], -1);
    EXPECT_EQ(d[1], 5);
    EXPECT_EQ(d[2], -2);
    EXPECT_EQ(d[3], 3);

    XMatrix<float> pair = Make({ { 2, 1 }, { 1, 2 } });
    // The eigenvectors are the columns of the result: column 0, (1, -1) / sqrt(2), goes with the
    // eigenvalue 1, and column 1, (1, 1) / sqrt(2), with 3.
    const Rows v = Read(pair.Jacobi(d));
    EXPECT_FLOAT_EQ(d[1], 1);
    EXPECT_FLOAT_EQ(d[2], 3);
    const float root = float(1 / std::sqrt(2.0));
    EXPECT_NEAR(v[0][0], root, 1e-6);
    EXPECT_NEAR(v[1][0], -root, 1e-6);
    EXPECT_NEAR(v[0][1], root, 1e-6);
    EXPECT_NEAR(v[1][1], root, 1e-6);
    EXPECT_EQ(Read(pair), Rows({ { 2, 1 }, { 1, 2 } })) << "the matrix itself is left alone";
    // One row of two columns is not square and is refused.
    EXPECT_EQ(FailureOf([&] { Make({ { 1, 2 } }).Jacobi(d); }), kAssertionFailure);
}

TEST_F(MatrixTest, JacobiMatchesScipyEighOnRandomSymmetricMatrices)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    std::vector<float> matrices, eigenvalues, eigenvectors;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const std::vector<float> values = RandomValues(16, seed, -3, 3);
        Rows rows(4, std::vector<float>(4));
        // The upper triangle is taken from the random values and mirrored below the diagonal, so
        // the matrix is exactly symmetric.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                rows[r][c] = r <= c ? values[r * 4 + c] : values[c * 4 + r];
        float d[5] = {};
        const Rows v = Read(Make(rows).Jacobi(d));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                matrices.push_back(rows[r][c]);
                eigenvectors.push_back(v[r][c]);
            }
        // Skips the unused d[0], so that the script finds four eigenvalues per matrix in one
        // unbroken run.
        eigenvalues.insert(eigenvalues.end(), d + 1, d + 5);
    }
    // Eigenvalues are compared sorted, eigenvectors up to their sign.
    const std::string output
        = quorvex_test::NumpyOutput("import scipy.linalg\n"
                                    "worst = 0.0\n"
                                    "for i in range(6):\n"
                                    "    a = matrices[i*16:(i+1)*16].reshape(4, 4).astype(np.float64)\n"
                                    "    w, v = scipy.linalg.eigh(a)\n"
                                    "    ours = eigenvalues[i*4:(i+1)*4]\n"
                                    "    order = np.argsort(ours)\n"
                                    "    vecs = eigenvectors[i*16:(i+1)*16].reshape(4, 4)[:, order]\n"
                                    "    worst = max(worst, np.max(np.abs(ours[order] - w)))\n"
                                    "    worst = max(worst, np.max(np.abs(np.abs(np.sum(vecs * v, axis=0)) - 1)))\n"
                                    "print(worst)\n",
            { quorvex_test::ArrayOf("matrices", "float32", matrices),
                quorvex_test::ArrayOf("eigenvalues", "float32", eigenvalues),
                quorvex_test::ArrayOf("eigenvectors", "float32", eigenvectors) });
    // The script prints one number, the worst over all six matrices of two errors: the eigenvalue
    // differences, and how far the dot product of matching unit vectors is from 1 in size.
    EXPECT_LT(NumpyValue(output), 2e-5) << output;
}

TEST_F(MatrixTest, DotProductsInTheMetricOfTheWeights)
{
    // Two image values and two reserved ones make 4 stored floats, matching the 4 columns of the
    // rows; the reserved ones count in the products like the others.
    XFFTVolume weights(2, 1, 1);
    Fill(weights, { 1, 1, 1, 1 });
    XMatrix<float> rows = Make({ { 1, 2, 3, 4 }, { 0, 1, 0, 2 } });
    XMatrix<float> g(2, 2);
    rows.MatrixDotProduct(g, weights);
    // With unit weights these are plain dot products: 1 + 4 + 9 + 16 = 30, 2 + 8 = 10 and 1 + 4 =
    // 5.
    EXPECT_EQ(Read(g), Rows({ { 30, 10 }, { 10, 5 } }));

    // A zero weight takes its column out of every product; the others divide.
    Fill(weights, { 2, 0, 1, 4 });
    rows.MatrixDotProduct(g, weights);
    // Row 1 with itself gives 1 / 2 + 9 / 1 + 16 / 4 = 13.5, its second column being dropped. Row
    // 1 with row 2 gives 2 * 4 / 4 = 2, and row 2 with itself 4 / 4 = 1.
    EXPECT_EQ(Read(g), Rows({ { 0.5f + 9 + 4, 2 }, { 2, 1 } }));

    // Unlike a zero, a weight that is not a number is refused rather than skipped.
    Fill(weights, { 1, std::nanf(""), 1, 1 });
    EXPECT_EQ(FailureOf([&] { rows.MatrixDotProduct(g, weights); }), kAssertionFailure);
}

TEST_F(MatrixTest, OrthoNormaliseKeepsIndependentRowsOnly)
{
    XFFTVolume weights(2, 1, 1);
    Fill(weights, { 1, 2, 0.5f, 4 });
    // Slots 1 to 3 serve up to three rows; slot 0 is spare, as with Jacobi.
    float e[4] = {};

    XMatrix<float> equal = Make({ { 1, 2, 3, 4 }, { 1, 2, 3, 4 } });
    // Two equal rows span one direction. The other combination has no length, so its row is
    // deleted and the returned count equals the rows left.
    EXPECT_EQ(equal.OrthoNormalise(weights, e, 1e-6f), 1u);
    EXPECT_EQ(equal.GetNumberOfRows(), 1u);

    XMatrix<float> zero(3, 4);
    // With no row of any length nothing is kept, and the matrix is left with 0 rows, which callers
    // have to expect.
    EXPECT_EQ(zero.OrthoNormalise(weights, e, 1e-6f), 0u);
    EXPECT_EQ(zero.GetNumberOfRows(), 0u);

    XMatrix<float> independent = Make({ { 1, 2, 3, 4 }, { 0, 1, 0, 2 }, { 3, 0, 1, 0 } });
    EXPECT_EQ(independent.OrthoNormalise(weights, e, 1e-6f), 3u);
    XMatrix<float> g(3, 3);
    // Measured in the same weights, the kept rows must have length 1 and be perpendicular, so
    // their Gram matrix is the unit matrix up to rounding.
    independent.MatrixDotProduct(g, weights);
    const Rows gram = Read(g);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(gram[i][j], i == j ? 1 : 0, 1e-5) << i << " " << j;
}

// The work given to the orthogonalisation sees every rotated row, block by block, the deleted ones among them,
// and the kept list says which rotated rows stay: they are the matrix's rows afterwards.
TEST_F(MatrixTest, OrthogonaliseShowsTheRotatedRowsAndWhichAreKept)
{
    XFFTVolume weights(2, 1, 1);
    Fill(weights, { 1, 2, 0.5f, 4 });
    float e[4] = {};
    // The third row is twice the first, so three rows span two directions and one rotated row must
    // go.
    XMatrix<float> rows = Make({ { 1, 2, 3, 4 }, { 0, 1, 0, 2 }, { 2, 4, 6, 8 } });
    Rows rotated(3);
    std::vector<unsigned long> kept;
    // Assigning replaces what an earlier call stored, which works because the 4 columns fit in the
    // single block 0.
    const auto seen = [&](std::size_t block, std::size_t begin, std::size_t end, const float* const* values) {
        EXPECT_EQ(block, 0u);
        for (std::size_t r = 0; r < 3; ++r)
            rotated[r].assign(values[r] + begin, values[r] + end);
    };
    // The null pointer stands where a Gram matrix could be given; without one the method works
    // from the rows and weights themselves.
    ASSERT_EQ(rows.Orthogonalise(weights, e, 1e-6f, nullptr, seen, &kept), 2u);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_LT(kept[0], kept[1]);
    const Rows after = Read(rows);
    // The kept list counts rows from 1 and ascends, so the matrix's row r is rotated row kept[r] -
    // 1 here. Both hold the same floats, hence the exact comparison.
    for (std::size_t r = 0; r < 2; ++r)
        EXPECT_EQ(after[r], rotated[kept[r] - 1]) << r;
}

// With the rows' Gram matrix in double precision the rotated rows' lengths are known before the rotation: the same
// rows are kept as by the rotation that measures the rows it writes, with the same values and about the same
// lengths, and the pass sees and writes only the kept rows.
TEST_F(MatrixTest, OrthogonalisingFromTheGramMatrixKeepsAndWritesTheSameRows)
{
    constexpr std::size_t w = 6, h = 4, d = 2, stored = (w + 2) * h * d;
    XFFTVolume weights(w, h, d);
    Fill(weights, RandomValues(stored, 31, 0.5f, 2));
    // The third row starts empty and is filled by the loop below. The fourth is about 1e-5 times
    // as long as the first two, so its squared length is about 1e-10 of theirs, far below the
    // limit of 1e-6 passed below.
    Rows values { RandomValues(stored, 32, -1, 1), RandomValues(stored, 33, -1, 1), {},
        RandomValues(stored, 34, -1e-5f, 1e-5f) };
    // A multiple of the first row, and a row far shorter than the others: both go.
    for (float x : values[0])
        values[2].push_back(3 * x);
    XMatrix<float> measured = Make(values), fromGram = Make(values);
    float e[5] = {}, gramE[5] = {};
    ASSERT_EQ(measured.Orthogonalise(weights, e, 1e-6f), 2u);
    std::vector<double> gram;
    {
        // The row pointers are good while the rows are locked. The scope ends both locks before
        // the orthogonalisation, which has to rewrite and delete rows, and a locked row cannot be
        // deleted.
        XLock weightsLock(weights, kReadLock);
        XLock rowsLock(fromGram, kReadLock);
        // Row gives a pointer to be indexed from 1, so + 1 leads to the first column.
        const float* rows[] = { fromGram.Row(1) + 1, fromGram.Row(2) + 1, fromGram.Row(3) + 1, fromGram.Row(4) + 1 };
        XGramPass pass(4, weights, stored);
        // One block covers all 64 columns; the sums are read after it, once every column has been
        // added.
        pass.Block(0, 0, stored, rows);
        gram = pass.Sums();
    }
    std::vector<unsigned long> kept;
    std::size_t seen = 0;
    const auto see = [&](std::size_t, std::size_t begin, std::size_t end, const float* const*) {
        // The kept list must be complete before the first block is handed on, since the receiver
        // relies on it to know which rows it is given.
        EXPECT_EQ(kept.size(), 2u);
        seen += end - begin;
    };
    ASSERT_EQ(fromGram.OrthogonaliseFromGram(gram, gramE, 1e-6f, see, &kept), 2u);
    EXPECT_EQ(seen, stored);
    EXPECT_EQ(Read(fromGram), Read(measured));
    // The squared lengths come from sums of different precision, so they agree within rounding,
    // whereas the rows above must be equal to the last bit.
    for (int i = 1; i <= 2; ++i)
        EXPECT_NEAR(gramE[i], e[i], 1e-5f * e[i]) << i;
}

// A row's first element has the alignment of a volume's elements, so that it goes straight into the volume's
// transforms.
TEST_F(MatrixTest, RowsHaveTheAlignmentOfVolumes)
{
    XFFTVolume volume(6, 4, 2);
    // Created without a promise about its contents, as the caller is to write them, so the test
    // reads no column values.
    XMatrix<float> rows(2, volume.GetCount(), XMatrix<float>::Contents::kToBeWritten);
    XLock volumeLock(volume, kReadLock);
    XLock rowsLock(rows, kReadLock);
    for (unsigned long r = 1; r <= 2; ++r) {
        // FFTW can run an existing plan on another array only if that array is aligned like the
        // one it was planned for. The cast is there because the function takes a non-const
        // pointer; it does not write.
        EXPECT_EQ(fftwf_alignment_of(rows.Row(r) + 1), fftwf_alignment_of(const_cast<float*>(volume.Elements())));
        // The slot ahead of the first column exists and holds zero even in a matrix made to be
        // written.
        EXPECT_EQ(rows.Row(r)[0], 0.0f);
    }
}

// Orthogonalised rows keep their lengths, which the curvature divides out when it is given them: the same
// matrix as of the rows divided first.
TEST_F(MatrixTest, OrthogonalisedRowsWithTheirLengthsCurveAsTheNormalisedOnes)
{
    constexpr std::size_t w = 6, h = 4, d = 2, stored = (w + 2) * h * d;
    XFFTVolume weights(w, h, d), kernel(w, h, d), work(w, h, d), variance(w, h, d);
    Fill(weights, RandomValues(stored, 21, 0.5f, 2));
    Fill(kernel, RandomValues(stored, 22, 0, 1));
    // The power is taken from the spectrum, so the transform has to come first.
    kernel.FourierTransform();
    const XKernelPower power(kernel);
    Fill(variance, RandomValues(stored, 23, 0.5f, 2));
    const std::vector<float> values = RandomValues(3 * stored, 24, -1, 1);
    Rows rowValues(3);
    for (std::size_t r = 0; r < 3; ++r)
        rowValues[r].assign(values.begin() + long(r * stored), values.begin() + long((r + 1) * stored));
    XMatrix<float> undivided = Make(rowValues), normalised = Make(rowValues), fromGram = Make(rowValues);
    float e[4] = {}, normalisedE[4] = {}, gramE[4] = {};
    ASSERT_EQ(undivided.Orthogonalise(weights, e, 1e-6f), 3u);
    ASSERT_EQ(normalised.OrthoNormalise(weights, normalisedE, 1e-6f), 3u);
    // The rows' Gram matrix given, taken by a pass of its own over the rows as they were: the same rows.
    {
        XMatrix<float> given(3, 3);
        // The Gram matrix has to be taken before the rotation, as it describes the rows that the
        // rotation starts from.
        fromGram.MatrixDotProduct(given, weights);
        ASSERT_EQ(fromGram.Orthogonalise(weights, gramE, 1e-6f, &given), 3u);
        EXPECT_EQ(Read(fromGram), Read(undivided));
    }
    XMatrix<float> g(3, 3);
    undivided.MatrixDotProduct(g, weights);
    const Rows gram = Read(g);
    float lengths[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(e[i + 1], normalisedE[i + 1]);
        // Here the diagonal is the squared length e[i + 1] instead of 1, because Orthogonalise
        // does not divide the rows.
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(gram[i][j], i == j ? e[i + 1] : 0, 1e-4f * e[1]) << i << " " << j;
        // The curvature wants lengths, not squares, counted from 0, so the root is taken and the
        // index moves down by one.
        lengths[i] = std::sqrt(e[i + 1]);
    }

    XMatrix<float> fromLengths(3, 3), fromNormalised(3, 3);
    // Entry (i, j) is linear in both rows, so dividing it by lengths[i] * lengths[j] equals
    // dividing the rows beforehand.
    undivided.CreateSubSpaceMatrix(fromLengths, work, power, variance, lengths);
    normalised.CreateSubSpaceMatrix(fromNormalised, work, power, variance);
    const Rows expected = Read(fromNormalised), ours = Read(fromLengths);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(ours[i][j], expected[i][j], 1e-5f * std::abs(expected[0][0])) << i << " " << j;
}

// Row i · 2 Bᵀ(B(row j)) / v over the stored layout of the volume, the reserved values included, as numpy
// computes it from the spectrum of a random kernel.
TEST_F(MatrixTest, SubspaceCurvatureMatchesNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "no numpy";
    constexpr std::size_t w = 6, h = 4, d = 2, stored = (w + 2) * h * d;
    XFFTVolume kernel(w, h, d), work(w, h, d), variance(w, h, d);
    const std::vector<float> kernelValues = RandomValues(stored, 11, 0, 1);
    Fill(kernel, kernelValues);
    // Gives the reserved values at the end of each line the line's last image value, as the
    // script's stored() does with indices 6 and 7.
    kernel.ReplicateEndOfLines();
    // The image is copied out before the transform, since numpy computes its own spectrum from it.
    // The lambda confines the read lock, which is gone when the transform starts.
    const std::vector<float> kernelImage = [&] {
        XLock lock(kernel, kReadLock);
        return std::vector<float>(kernel.Elements(), kernel.Elements() + stored);
    }();
    kernel.FourierTransform();
    const XKernelPower power(kernel);
    const std::vector<float> varianceValues = RandomValues(stored, 12, 0.5f, 2);
    Fill(variance, varianceValues);
    const std::vector<float> rowValues = RandomValues(3 * stored, 13, -1, 1);
    XMatrix<float> rows(3, stored);
    {
        XLock lock(rows, kWriteLock);
        for (unsigned long r = 1; r <= 3; ++r)
            std::copy_n(rowValues.begin() + long((r - 1) * stored), stored, rows.Row(r) + 1);
    }
    XMatrix<float> s(3, 3);
    rows.CreateSubSpaceMatrix(s, work, power, variance);
    std::vector<float> ours;
    for (const auto& row : Read(s))
        ours.insert(ours.end(), row.begin(), row.end());
    // Rows curved two at a time, the last alone: the same sums.
    {
        XFFTVolume second(w, h, d);
        XMatrix<float> paired(3, 3);
        // The null pointer means no lengths to divide by; the second work volume is what lets two
        // rows be curved together. Sharing a transform may not change the sums, so equality is
        // exact.
        rows.CreateSubSpaceMatrix(paired, work, power, variance, nullptr, &second);
        EXPECT_EQ(Read(paired), Read(s));
    }

    // The shape runs from the slowest index to the fastest: 2 layers, 4 lines, 6 + 2 stored
    // values. Multiplying by the conjugate spectrum applies the transposed blur. Dividing by a
    // varying variance makes the products unsymmetric, so the script averages S with its
    // transpose, and the matrix under test has to be symmetrised likewise.
    const std::string output
        = quorvex_test::NumpyOutput("shape = (2, 4, 8)\n"
                                    "def image(a): return a.reshape(shape)[..., :6].astype(np.float64)\n"
                                    "def stored(x):\n"
                                    "    out = np.empty(shape)\n"
                                    "    out[..., :6] = x\n"
                                    "    out[..., 6] = x[..., 5]\n"
                                    "    out[..., 7] = x[..., 5]\n"
                                    "    return out.reshape(-1)\n"
                                    "K = np.fft.rfftn(image(kernel))\n"
                                    "def curve(r):\n"
                                    "    b = np.fft.irfftn(np.fft.rfftn(image(r)) * K, s=(2, 4, 6))\n"
                                    "    bt = np.fft.irfftn(np.fft.rfftn(image(stored(b))) * np.conj(K), s=(2, 4, 6))\n"
                                    "    return 2 * stored(bt) / variance\n"
                                    "rs = rows.reshape(3, -1).astype(np.float64)\n"
                                    "S = np.array([[rs[i] @ curve(rs[j]) for j in range(3)] for i in range(3)])\n"
                                    "S = (S + S.T) / 2\n"
                                    "print(np.max(np.abs(S - ours.reshape(3, 3))) / np.max(np.abs(S)))\n",
            { quorvex_test::ArrayOf("kernel", "float32", kernelImage),
                quorvex_test::ArrayOf("variance", "float32", varianceValues),
                quorvex_test::ArrayOf("rows", "float32", rowValues), quorvex_test::ArrayOf("ours", "float32", ours) });
    // The error is relative to the largest entry of S, so the limit does not depend on the scale
    // of the random data.
    EXPECT_LT(NumpyValue(output), 1e-5) << output;
}

} // namespace
