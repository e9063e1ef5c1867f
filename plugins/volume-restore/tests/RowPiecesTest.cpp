// The pieces a pass done group by group of rows works in: every value once, no piece larger than a block, and
// slots that number the pieces in element order whatever groups the rows come in.

#include "XParallelBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Piece {
    std::size_t slot, begin, end;
    bool operator==(const Piece&) const = default;
};

// The pieces of rows [0, rows), in groups of `group` rows.
std::vector<Piece> PiecesInGroups(std::size_t rows, std::size_t rowValues, std::size_t group)
{
    std::vector<Piece> pieces;
    for (std::size_t first = 0; first < rows; first += group)
        ForEachRowPiece(first, std::min(group, rows - first), rowValues,
            [&](std::size_t slot, std::size_t begin, std::size_t end) { pieces.push_back({ slot, begin, end }); });
    return pieces;
}

TEST(RowPiecesTest, PiecesCoverEveryValueOnceInBlocksWithSlotsInElementOrder)
{
    struct Case {
        std::size_t rows, rowValues, group;
    };
    // Rows of a 512-wide volume, in groups a piece divides and does not; one row, a row of exactly a block; rows
    // longer than a block, cut into pieces of their own.
    for (const Case c : { Case { 200, 514, 95 }, Case { 200, 514, 63 }, Case { 1, 10, 1 },
             Case { 3, kParallelBlock, 2 }, Case { 3, 2 * kParallelBlock + 6, 2 } }) {
        const std::vector<Piece> pieces = PiecesInGroups(c.rows, c.rowValues, c.group);
        const std::size_t slots = RowPieceSlots(c.rows, c.rowValues);
        std::size_t next = 0, lastSlot = 0;
        for (const Piece& piece : pieces) {
            ASSERT_EQ(piece.begin, next) << c.rowValues << " " << c.group;
            ASSERT_LT(piece.begin, piece.end);
            ASSERT_LE(piece.end - piece.begin, kParallelBlock);
            ASSERT_LT(piece.slot, slots);
            if (&piece != &pieces.front()) {
                ASSERT_GT(piece.slot, lastSlot);
            }
            lastSlot = piece.slot;
            next = piece.end;
        }
        EXPECT_EQ(next, c.rows * c.rowValues) << c.rowValues << " " << c.group;
    }
    // A piece of one group never takes rows of the next.
    for (const Piece& piece : PiecesInGroups(200, 514, 95))
        EXPECT_EQ(piece.begin / 514 / 95, (piece.end - 1) / 514 / 95);
}

} // namespace
