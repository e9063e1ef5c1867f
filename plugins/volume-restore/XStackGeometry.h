#pragma once

// How a stack of d layers lies in the volumes of a run: every layer's plane between zero guard planes, and the
// storage the whole run holds.

#include <cstdint>
#include <string>

class XStackGeometry {
public:
    static constexpr long kGuardPlanes = 7;
    // The image as read, the copy handed to set-up, and the deconvolver's budget of eleven volumes (its own
    // estimate and point-spread function among them).
    static constexpr std::uint64_t kVolumesPerRun = 12;

    // The depth of the volumes: even, with at least 7 guard planes at each end, so that the guard fill never
    // reaches a data plane.
    static long Depth(long layers) { return layers + kGuardPlanes + GuardPlanesAfter(layers); }
    // The guard planes behind the last layer: one more than ahead of the first when the count of layers is odd.
    static long GuardPlanesAfter(long layers) { return kGuardPlanes + (layers % 2); }
    // The logical width of the volumes for layers of that many columns: an even count grows to the next even
    // width made of the factors 2, 3, 5 and 7 alone, which FFTW transforms several times faster than one with a
    // large prime factor (1392 = 16 x 3 x 29 becomes 1400). The columns past the layers' are guard columns. An
    // odd count stays as it is, for the set-up to refuse.
    static long Width(long columns);
    // The 0-based plane of layer i (1-based, from the top).
    static long PlaneOfLayer(long layer) { return layer + kGuardPlanes - 1; }
    // The bytes a run of d layers of w by h pixels holds at most, in 64 bits.
    static std::uint64_t RunBytes(long width, long height, long layers);
    // The figure the memory alert shows: whole kilobytes, rounded down.
    static std::string Kilobytes(std::uint64_t bytes);
};
