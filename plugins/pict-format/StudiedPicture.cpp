#include "StudiedPicture.h"

#include "PictFormatGlobals.h"

#include "foundation/Failure.h"
#include "image/PicParams.h"

StudiedPicture::StudiedPicture(PicHandle taken)
    : picture(reinterpret_cast<Handle>(taken))
{
    FailIfNull(taken);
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
