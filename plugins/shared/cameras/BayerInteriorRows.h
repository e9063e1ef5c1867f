#pragma once

// The inner sites of one row of an 8-bit Bayer mosaic (all eight neighbours present), demosaiced several at a time
// with the processor's vector lanes. The results equal those of the site-by-site rules bit for bit: the same integer
// means, inversion and 16.16 gains limited to 255. A red or blue site keeps its sample, takes green from the mean of
// its four side neighbours and the other colour from the mean of its four diagonal ones; a green site takes its
// row's other colour from its left and right neighbours, its column's from those above and below, and its green
// either from its own sample or from the mean of that and its four diagonal neighbours.

#include <cstdint>

// How wide the vector code may go: the widest the processor has by default; tests narrow it to check each width.
enum class BayerLanes : int { kNone = 0, kSse2 = 1, kAvx2 = 2 };
void LimitBayerLanes(BayerLanes widest);

// A channel's 16.16 gain as 16-bit lanes take it: the whole part, at most 256 (from where every sample above 0
// already gives 255), and the fraction.
struct BayerLaneGain {
    std::uint16_t whole;
    std::uint16_t fraction;
};
BayerLaneGain LaneGainOf(std::uint32_t fixedGain);

struct BayerInteriorRow {
    const std::uint8_t* up;
    const std::uint8_t* row;
    const std::uint8_t* down;
    std::uint32_t* out; // out[x] is the pixel of site x; its byte 0 is kept
    bool evenSitesGreen; // the row's green sites are its even columns
    bool redRow; // the row's other sites are red
    bool invert; // samples become 255 - sample before the gain
    bool greenKeepsSample; // a green site's green is its own sample, not the mean over it and its diagonals
    BayerLaneGain gain[3]; // red, green, blue
};

// Writes sites from, from + step, … while whole steps fit before to (1 <= from, to <= the row's width - 1) and
// answers the first site left for the caller.
long DemosaicInteriorRow(const BayerInteriorRow& row, long from, long to);
