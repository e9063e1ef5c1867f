// Feeds arbitrary bytes to the deep picture comment reader as a run of comments, each a 16-bit kind, a 16-bit
// size and that many bytes (fewer when the input ends), into a deep image of unset depth and a 12-bit one.
// Whatever the data, the reader must not touch memory it does not own, and the images must keep a LUT of
// exactly 2 to the power of their bits depth.

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/DeepPictureComments.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void ReadComments(CDeepGrayGWorld& image, const uint8_t* data, size_t size)
{
    CGWLocker locker(image, true);
    size_t at = 0;
    while (size - at >= 4) {
        short kind = toolbox::LoadSignedBE16(data + at);
        short declared = toolbox::LoadSignedBE16(data + at + 2);
        at += 4;
        size_t present = std::min(size - at, size_t(std::max<short>(declared, 0)));
        Handle comment = NewHandle(Size(present));
        if (!comment)
            return;
        if (present)
            std::memcpy(*comment, data + at, present);
        CDeepGrayGWorld::DeepGWPicComment(kind, declared, comment);
        DisposeHandle(comment);
        at += present;
    }
}

void Check(const CDeepGrayGWorld& image)
{
    short bits = image.GetBitsDepth();
    if (bits != 0 && (image.GetLUTSize() != (1L << bits) || long(image.GetDeepLUT().size()) != image.GetLUTSize()))
        std::abort();
}

void ReadInto(short width, short height, short bits, const uint8_t* data, size_t size)
{
    CRect bounds(short(0), short(0), width, height);
    try {
        CDeepGrayGWorld image(&bounds, bits, nullptr, 0);
        ReadComments(image, data, size);
        ResetDeepCommentReader();
        Check(image);
        image.DeepBufferToGWorld();
    } catch (...) {
        ResetDeepCommentReader();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInto(4, 2, 0, data, size);
    ReadInto(8, 8, 12, data, size);
    return 0;
}
