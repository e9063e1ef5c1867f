/*
 * Decodes an in-memory PNG through libpng's simplified API, header first, then pixels, into a
 * malloc'd block the caller must free.
 */
#include "toolbox/quickdraw/PngDecoder.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace toolbox {

UInt8* DecodePNGToARGB(const void* data, size_t size, size_t* width, size_t* height)
{
    if (!data || size == 0 || !width || !height)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return nullptr;
    // PNG_IMAGE_SIZE depends on this format: at four bytes a pixel, 10 by 2 takes 80.
    image.format = PNG_FORMAT_ARGB;
    size_t bytes = PNG_IMAGE_SIZE(image);
    auto* pixels = static_cast<UInt8*>(std::malloc(bytes > 0 ? bytes : 1));
    if (!pixels) {
        png_image_free(&image);
        return nullptr;
    }
    // Stride 0 means rows packed without padding, matching the size allocated.
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        png_image_free(&image);
        std::free(pixels);
        return nullptr;
    }
    *width = image.width;
    *height = image.height;
    return pixels;
}

} // namespace toolbox
