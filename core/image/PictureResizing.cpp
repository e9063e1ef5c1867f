/*
 * Renders a picture into an off-screen image at its own size and records that image as a new
 * picture at the fitted size.
 */
#include "image/PictureResizing.h"

#include "foundation/GraphicsUtilities.h"
#include "image/CGWorld.h"

#include <memory>

PicHandle ResizePict(PicHandle pict, Rect* target, short depth)
{
    if (!pict || !target)
        return nullptr;
    try {
        Rect bounds;
        GetPictureFrame(pict, &bounds);
        Rect shape = bounds;
        // A copy, so that the caller's target stays unchanged.
        Rect fitted = *target;
        BetterScale2Rects(&shape, &fitted);
        auto image = std::make_unique<CGWorld>(&bounds, depth, nullptr, 0);
        image->Clear();
        image->CopyPicture(pict, &bounds);
        return image->MakePicture(&fitted);
    } catch (...) {
        return nullptr;
    }
}
