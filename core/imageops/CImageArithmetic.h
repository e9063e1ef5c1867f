#pragma once

// Pixel arithmetic of an image with a background image of the same bounds: subtraction clamped at zero and
// flat-field correction. Both images are first brought to one kind (8-bit grey, deep grey or 32-bit colour);
// the first image is changed, the second only read.

#include "foundation/CCollaborator.h"

class CGWorld;
class CDeepGrayGWorld;

class CImageArithmetic : public CCollaborator {
public:
    // image = max(0, image - background) in intensities; -50 when the bounds differ.
    virtual void Subtract(CGWorld* image, CGWorld* background);
    // Each byte p of an 8-bit image becomes (p - min) * 255 / (max - min); -50 for other depths. An image of one
    // value is left as it is.
    virtual void Stretch(CGWorld* image);
    // Divides the image by the background and scales by the background's most frequent value; -50 when the
    // bounds differ. Colour images are not corrected.
    virtual void BackgroundCorrect(CGWorld* image, CGWorld* background);

    virtual void SubtractGrayImages(CGWorld* image, CGWorld* background);
    virtual void SubtractDirectImages(CGWorld* image, CGWorld* background);
    virtual void SubtractDeepImages(CDeepGrayGWorld* image, CDeepGrayGWorld* background);
    virtual void BackgroundCorrectGray(CGWorld* image, CGWorld* background);
    virtual void BackgroundCorrect32(CGWorld* image, CGWorld* background);
    virtual void BackgroundCorrectDeep(CDeepGrayGWorld* image, CDeepGrayGWorld* background);

private:
    enum class Kind { grey8, deep, direct32 };
    struct Operation {
        void (CImageArithmetic::*grey)(CGWorld*, CGWorld*);
        void (CImageArithmetic::*direct)(CGWorld*, CGWorld*);
        void (CImageArithmetic::*deep)(CDeepGrayGWorld*, CDeepGrayGWorld*);
    };
    // Runs the operation of the common kind on both images, through converted copies where needed; a converted
    // first image is copied back (dithered) afterwards.
    void MatchImageTypes(CGWorld* image, CGWorld* background, const Operation& operation);
};
