#pragma once

// One plane of a deconvolution estimate as an image: the plane's values stretched from the estimate's whole range
// onto the image's grey values. The range is the one the deconvolver kept as it wrote the estimate, so a preview
// after every iteration costs one plane, not a pass over the volume.

class CGWorld;
class XDeconvolver;
class XFFTVolume;

class XEstimatePreview {
public:
    // The lowest and highest image value of the estimate.
    static void Range(const XFFTVolume& estimate, const XDeconvolver& deconvolver, float& minimum, float& maximum);
    // Writes plane z of the estimate into the image (of the estimate's width and height), stretched onto 0 to
    // 2^bits - 1. An estimate of one value gives 0 throughout.
    static void Render(const XFFTVolume& estimate, const XDeconvolver& deconvolver, long z, CGWorld& image, short bits);
};
