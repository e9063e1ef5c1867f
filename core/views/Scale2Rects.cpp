/*
 * Fits one rectangle's proportions to another, either by matching the side that r's longer
 * dimension selects or by making sure the whole result fits. Both functions overwrite r and use
 * its size alone, not its old position.
 */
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
        // The ratio is 16.16 fixed point. A 200 by 100 r on a 300 by 300 frame gives 0.5 and
        // newHeight 150, so top lands 75 below the frame's top.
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

void BetterScale2Rects(Rect* r, const Rect* frame)
{
    const long width = r->right - r->left, height = r->bottom - r->top;
    const long frameWidth = frame->right - frame->left, frameHeight = frame->bottom - frame->top;
    if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        *r = { frame->top, frame->left, frame->top, frame->left };
        return;
    }
    // Full width is tried first. For 100 by 200 in a 300 by 100 frame that gives height 600, too
    // high, so the result becomes 50 by 100, starting 125 from the left.
    long fitWidth = frameWidth, fitHeight = height * frameWidth / width;
    if (fitHeight > frameHeight) {
        fitHeight = frameHeight;
        fitWidth = width * frameHeight / height;
    }
    r->left = short(frame->left + (frameWidth - fitWidth) / 2);
    r->top = short(frame->top + (frameHeight - fitHeight) / 2);
    r->right = short(r->left + fitWidth);
    r->bottom = short(r->top + fitHeight);
}
