#pragma once

// The Gram sums of the rows of a matrix in the metric 1/f, in double precision, taken block by block by a pass over the
// rows, in any order and on any thread, and added in block order at the end: G(i, j) = the sum over the elements of row
// j / f times row i, passing over elements whose weight is 0. A pass that writes the rows can take their sums on its
// way, while the rows are in the cache.

#include "XMatrix.h"

#include <cstddef>
#include <vector>

class XFFTVolume;

class XGramPass {
public:
    // For rowCount rows of columns elements; f read-locked for the pass's life. The blocks are ForEachBlock's, or
    // the given count of slots of another way of cutting the elements.
    XGramPass(unsigned long rowCount, const XFFTVolume& f, std::size_t columns, std::size_t slots = 0);

    // The elements a pass covers: columns from there on have no weight.
    std::size_t Count() const { return count; }

    // The sums of the block numbered as ForEachBlock numbers it (or of the slot), of [begin, end) of every row;
    // rows[i] is row i + 1 from column 1. A weight that is not a number is left for Finish to raise.
    void Block(std::size_t block, std::size_t begin, std::size_t end, const float* const* rows);

    // G(i, j) for the columns g has, g write-locked.
    void Finish(XMatrix<float>& g) const;
    // G(i, j) at (i - 1) × n + j - 1, in the double precision the sums are taken in.
    std::vector<double> Sums() const;

private:
    unsigned long n;
    const float* weights;
    std::size_t count;
    std::size_t products;
    std::vector<double> blockSums;
    std::vector<std::size_t> firstNaN;
};
