#pragma once

// A file that keeps the pixels of layers it has not read yet: a deferred layer reads them from its document's file
// when it is first needed.

class CLayer;

class CDeferredImageSource {
public:
    virtual ~CDeferredImageSource() = default;
    // Reads the pixels stored at the two positions (or as image index) into the layer.
    virtual void ImageDeferredRead(CLayer* layer, unsigned long position1, unsigned long position2, int index) = 0;
};
