#include "image/ImageKinds.h"

#include "image/CDeepGrayGWorld.h"

namespace {

const long kGreyColourTable = 40;

} // namespace

bool Is8BitGrayGW(const CGWorld* image)
{
    return image && image->GetDepth() == 8 && image->GetColourInfo() == kGreyColourTable;
}

bool IsDeepGrayGW(const CGWorld* image)
{
    return dynamic_cast<const CDeepGrayGWorld*>(image) != nullptr;
}

bool IsColourGW(const CGWorld* image)
{
    return image && !Is8BitGrayGW(image) && !IsDeepGrayGW(image);
}
