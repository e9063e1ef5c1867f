#include "views/CPicture.h"

#include "foundation/LongCoordinates.h"

CPicture::CPicture(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPanorama(enclosure, supervisor, width, height, hEncl, vEncl)
    , macPicture(nullptr)
{
}

CPicture::~CPicture()
{
    if (macPicture)
        KillPicture(macPicture);
}

void CPicture::SetMacPicture(PicHandle picture)
{
    if (macPicture && macPicture != picture)
        KillPicture(macPicture);
    macPicture = picture;
}

void CPicture::Draw(const Rect*)
{
    if (!macPicture)
        return;
    Rect bounds;
    QDGetPictureBounds(macPicture, &bounds);
    Rect where;
    LongToQDRect(&frame, &where);
    Rect target = { where.top, where.left, short(where.top + bounds.bottom - bounds.top),
        short(where.left + bounds.right - bounds.left) };
    DrawPicture(macPicture, &target);
}
