#include "StudiedPicture.h"

#include "PictFormatGlobals.h"

#include "foundation/Failure.h"
#include "image/PicParams.h"
#include "toolbox/quickdraw/PictureUtilities.h"

StudiedPicture::StudiedPicture(PicHandle taken)
    : picture(reinterpret_cast<Handle>(taken))
{
    FailIfNull(taken);
    // A picture whose data ends before its end opcode (a file cut short inside its pixels) is damaged, though
    // what it held up to there would draw.
    PictInfo played;
    const OSErr err = GetPictInfo(taken, &played, 0, 0, 0, 0);
    if (err != noErr)
        Failure(err, 0);
    short depth = 0;
    CTabHandle found = nullptr;
    GetPicParams(taken, &frame, &depth, &found);
    colours.reset(reinterpret_cast<Handle>(found));
    typeCode = GetPicParams(taken);
}

void AsDamagedPicture(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CException& failure) {
        if (failure.error == memFullErr)
            throw;
        PictFailure(kErrBadImageBlock, kMsgBadPicture);
    }
}
