#include "files/CImageDataFile.h"

#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"

CImageDataFile::CImageDataFile() = default;

CImageDataFile::~CImageDataFile() = default;

void CImageDataFile::ImageDeferredRead(CLayer* layer, unsigned long param1, unsigned long param2, int index)
{
    FailIfNull(layer);
    ImageDeferredInfo info {};
    GetImageInfo(param1, param2, index, &info);
    CGWorld* image = layer->GetImage();
    if (image) {
        image->ReallocPixMap();
    } else {
        layer->SetStoredDepth(info.depth);
        layer->MakeGWorld(info.grey);
        image = layer->GetImage();
    }
    FailIfNull(image);
    ImageDeferredRead(image, param1, param2, index);
}
