#pragma once

// Averages images pixel by pixel into a new image, with integer arithmetic on the stored values: one routine
// for 8-bit, 16-bit colour, 32-bit colour and deep grey images; lists of mixed kinds, and 1-, 2- and 4-bit
// images, are averaged through 32-bit copies. The images of one list must share their bounds (else -50).

#include "foundation/CPtrArray.h"

#include <vector>

class CGWorld;
class CLayer;

class CImageAverager {
public:
    CImageAverager() = default;
    virtual ~CImageAverager() = default;

    // A new layer (not added to its manager) holding the average of the layers' images; -108 when the images
    // cannot be averaged.
    virtual CLayer* AverageLayers(CPtrArray<CLayer>& layers);
    // A new image, the caller's; null when the list's depth type has no routine.
    virtual CGWorld* AverageGWorlds(std::vector<CGWorld*>& images);
    // The depth type shared by every image, 0 when they differ.
    virtual long GWorldDepthInfo(std::vector<CGWorld*>& images);
    // 33 for deep grey, else the pixel depth.
    virtual long GetDepthType(CGWorld& image);
    // The bit depth shared by every deep grey image, 34 when they differ.
    virtual long GetDeepGreyDepths(std::vector<CGWorld*>& images);
    // Appends copies of images converted to depth to copies (deep grey copies drawn into plain images).
    virtual void ScaleGWorlds(std::vector<CGWorld*>& images, std::vector<CGWorld*>& copies, long depth);
    virtual void CopyGWorlds(std::vector<CGWorld*>& images, std::vector<CGWorld*>& copies);
    virtual CGWorld* Average8Bit(std::vector<CGWorld*>& images);
    virtual CGWorld* AverageDeepGrey(std::vector<CGWorld*>& images);
    virtual CGWorld* Average16Bit(std::vector<CGWorld*>& images);
    virtual CGWorld* Average32Bit(std::vector<CGWorld*>& images);
};
