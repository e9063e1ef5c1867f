// Plays arbitrary bytes as a picture into small off-screen worlds, at the picture's own size and
// scaled. Whatever the data, playback must end without touching memory it does not own.

#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void PlayInto(PicHandle picture, short depth, const Rect& bounds, const Rect& dst)
{
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0) != noErr)
        return;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    DrawPicture(picture, &dst);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Handle h = NewHandle(Size(size));
    if (!h)
        return 0;
    if (size)
        std::memcpy(*h, data, size);
    auto picture = reinterpret_cast<PicHandle>(h);
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    Rect bounds = { 0, 0, 16, 16 };
    PlayInto(picture, 32, bounds, frame);
    Rect scaled = { -3, 2, 9, 23 };
    PlayInto(picture, 8, bounds, scaled);
    DisposeHandle(h);
    return 0;
}
