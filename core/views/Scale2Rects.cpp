#include "views/Scale2Rects.h"

#include "toolbox/base/FixMath.h"

void Scale2Rects(Rect* r, Rect* frame)
{
    const short width = short(r->right - r->left);
    const short height = short(r->bottom - r->top);
    const short frameWidth = short(frame->right - frame->left);
    const short frameHeight = short(frame->bottom - frame->top);
    if (width <= 0 || height <= 0) {
        *r = { frame->top, frame->left, frame->top, frame->left };
        return;
    }
    if (width >= height) {
        short newHeight = FixRound(FixMul(FixRatio(height, width), Fixed(frameWidth) << 16));
        r->left = frame->left;
        r->right = short(frame->left + frameWidth);
        r->top = short(frame->top + (frameHeight - newHeight) / 2);
        r->bottom = short(r->top + newHeight);
    } else {
        short newWidth = FixRound(FixMul(FixRatio(width, height), Fixed(frameHeight) << 16));
        r->top = frame->top;
        r->bottom = short(frame->top + frameHeight);
        r->left = short(frame->left + (frameWidth - newWidth) / 2);
        r->right = short(r->left + newWidth);
    }
}
