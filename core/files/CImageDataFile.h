#pragma once

// The open file of an image document. Layers that were read without their pixels (deferred layers) ask the
// file for them when they are first drawn; each image-file format supplies the image information and the
// pixels of an index.

#include "foundation/CDataFile.h"

class CGWorld;
class CLayer;

struct ImageDeferredInfo {
    short depth; // bits per pixel of the stored image (9-16 for deep grey)
    bool grey; // the image uses a grey colour table
};

class CImageDataFile : public CDataFile {
public:
    CImageDataFile();
    ~CImageDataFile() override;

    // Gives the layer an image for the stored image index (re-allocating the pixels of an image it has, else
    // making one through the layer) and reads the pixels in. A null layer, or no image, is failure -108.
    virtual void ImageDeferredRead(CLayer* layer, unsigned long param1, unsigned long param2, int index);
    // Reads the pixels of the stored image index into an image of its size and depth.
    virtual void ImageDeferredRead(CGWorld* image, unsigned long param1, unsigned long param2, int index) = 0;
    virtual void GetImageInfo(unsigned long param1, unsigned long param2, int index, ImageDeferredInfo* info) = 0;
};
