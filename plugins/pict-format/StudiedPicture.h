#pragma once

// A picture owned with what examining it found: its frame moved to (0, 0), its first colour table (owned, or
// null) and its image type code. A failure while it is studied or drawn, a picture that stops before its end
// opcode among them, is a damaged picture (1014), but for a lack of memory, which stays -108.

#include "files/OwnedHandle.h"
#include "toolbox/quickdraw/Pictures.h"

#include <functional>

struct StudiedPicture {
    // Takes the picture over; null fails -108, a picture that does not play to its end the player's error.
    explicit StudiedPicture(PicHandle taken);

    PicHandle Picture() const { return reinterpret_cast<PicHandle>(picture.get()); }
    CTabHandle Colours() const { return reinterpret_cast<CTabHandle>(colours.get()); }

    OwnedHandle picture;
    OwnedHandle colours;
    Rect frame = {};
    short typeCode = 0;
};

// Runs work; any failure in it but a lack of memory fails 1014.
void AsDamagedPicture(const std::function<void()>& work);
