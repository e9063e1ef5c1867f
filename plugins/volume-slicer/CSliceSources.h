#pragma once

// The images a series of slices is sampled from: the valid layers of a document from the top down, each locked
// for as long as this lives, and those of another image type than the slices copied into images of the slices'
// type first (the copy converts them).

#include "foundation/CPtrArray.h"

#include <memory>
#include <vector>

class CGWorld;
class CLayer;
class CLayerLocker;
class CLayerManager;

class CSliceSources {
public:
    // count: the number of valid layers; kind: an image of the slices' type; type: its image type code.
    CSliceSources(CLayerManager& manager, unsigned long criteria, short count, const CGWorld& kind, unsigned long type);
    ~CSliceSources();
    CSliceSources(const CSliceSources&) = delete;
    CSliceSources& operator=(const CSliceSources&) = delete;

    CPtrArray<CGWorld>& Images() { return images; }

private:
    CPtrArray<CGWorld> images;
    std::vector<std::unique_ptr<CGWorld>> copies;
    std::vector<std::unique_ptr<CLayerLocker>> locks;
};
