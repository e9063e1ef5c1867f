/*
 * Makes frames from the clock and the exposure value instead of a camera. Preview and capture both
 * end in MakeFrame, which works out the current stage and the figure's place, then leaves drawing
 * and weighting to the cache. Preview reuses one image that belongs to the grabber, and the
 * capturing flag keeps TearDownPreview from deleting it while a capture sleeps. The other controls
 * only store their values here and pass them to the base class.
 */
#include "CTestFrameGrabber.h"

#include "foundation/CThread.h"
#include "image/CGWorld.h"
#include "plugin-host/CVideoSliderPane.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum : long { kExposure = 6, kGain = 7, kOffset = 8, kDigitalGain = 9, kLevels = 10, kBinning = 17 };
enum : short { kCounterFont = 21, kPenWidth = 40, kPreviewSleepTicks = 6 };

long SeedOf(const CGWorld& image)
{
    CTabHandle colours = image.GetColours();
    return colours && *colours ? (**colours).ctSeed : 0;
}

} // namespace

CTestFrameGrabber::CTestFrameGrabber()
{
    CalcRects();
}

CTestFrameGrabber::~CTestFrameGrabber()
{
    delete previewImage;
}

CGWorld* CTestFrameGrabber::CapturePreview(Rect* r)
{
    capturing = true;
    try {
        if (!PreviewImageServes(*r)) {
            delete previewImage;
            // Cleared before the new image is made: if that throws, the destructor must not delete
            // the old one again.
            previewImage = nullptr;
            previewImage = new CGWorld(r, 8, nullptr, 0);
            previewSeed = SeedOf(*previewImage);
        }
        CThread::SleepTicks(kPreviewSleepTicks);
        MakeFrame(previewImage, &frameRect);
    } catch (...) {
        // A flag left set after a failure would keep TearDownPreview waiting forever.
        capturing = false;
        throw;
    }
    capturing = false;
    return previewImage;
}

// The image of the last frame serves again for a frame of the same rectangle, unless its colours were changed.
bool CTestFrameGrabber::PreviewImageServes(const Rect& r) const
{
    if (!previewImage || previewImage->GetDepth() != 8 || SeedOf(*previewImage) != previewSeed)
        return false;
    Rect kept;
    previewImage->GetSize(&kept);
    return EqualRect(&kept, &r);
}

void CTestFrameGrabber::TearDownPreview()
{
    // CapturePreview sleeps with the image in use, so its thread gets time to finish first.
    // Calling this from within the capture itself would never return.
    while (capturing)
        CThread::Yield(0);
    delete previewImage;
    previewImage = nullptr;
    CFrameGrabber::TearDownPreview();
}

void CTestFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!image)
        return;
    Rect from, to;
    if (!source || !destination) {
        Rect bounds;
        image->GetSize(&bounds);
        MakeTargetRects(&bounds, &from, &to);
    } else {
        from = *source;
        to = *destination;
    }
    MakeFrame(image, &from);
}

void CTestFrameGrabber::MakeControls(CPane* enclosure)
{
    // This maximum fits the 16 bits that MakeFrame takes from the exposure as its level.
    MakeStandardControl(enclosure, kExposure)->SetMax(60000);
    if (auto* gain = dynamic_cast<CVideoSliderPane*>(MakeStandardControl(enclosure, kGain))) {
        gain->SetSquareLaw(true);
        gain->SetMin(-100);
        gain->SetMax(100);
    }
    for (long id : { kOffset, kBinning, kDigitalGain, kLevels })
        MakeStandardControl(enclosure, id);
}

std::set<long> CTestFrameGrabber::GetListOfControls(bool)
{
    return { kExposure, kGain, kOffset, kDigitalGain, kLevels, kBinning };
}

double CTestFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return exposure;
    case kGain:
        return value7;
    case kOffset:
        return value8;
    case kBinning:
        return value17;
    case kDigitalGain:
        return value9;
    case kLevels:
        return value10;
    default:
        return 0;
    }
}

void CTestFrameGrabber::SetControlValue(long id, double value)
{
    switch (id) {
    case kExposure:
        // The conversion drops the fraction, here and for the other integer values: 2.9 is kept as
        // 2.
        exposure = SInt32(value);
        break;
    case kGain:
        value7 = value;
        break;
    case kOffset:
        value8 = value;
        break;
    case kBinning:
        value17 = SInt32(value);
        break;
    case kDigitalGain:
        value9 = SInt32(value);
        break;
    case kLevels:
        value10 = SInt32(value);
        break;
    default:
        break;
    }
    CFrameGrabber::SetControlValue(id, value);
}

void CTestFrameGrabber::CalcRects()
{
    SetRect(&frameRect, 0, 0, kFrameWidth, kFrameHeight);
    maxRect = frameRect;
}

// The blink changes every 15 ticks and the counter every 30, wrapping after 300. At tick 100, q is
// 6 and half is 3, giving blink 0 and counter 3; at tick 115, q is 7, giving blink 1 and still
// counter 3.
void CTestFrameGrabber::CalcStage()
{
    const long q = long(TickCount() / 15);
    const long half = q / 2;
    blink = SInt32(q - 2 * half);
    counter = SInt32(half % 10);
}

void CTestFrameGrabber::DrawCounter(const Rect& square) const
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", int(counter));
    TextFont(kCounterFont);
    TextSize(short(square.bottom - square.top));
    TextFace(bold);
    TextMode(srcOr);
    ForeColor(redColor);
    TETextBox(digits, long(std::strlen(digits)), &square, teCenter);
}

void CTestFrameGrabber::DrawRing(Rect square) const
{
    ForeColor(blueColor);
    PenSize(kPenWidth, kPenWidth);
    Rect ring = square;
    // FrameOval draws inside its rectangle, so growing it by the pen width puts the ring's inner
    // edge on the square.
    InsetRect(&ring, -kPenWidth, -kPenWidth);
    FrameOval(&ring);
    // The pen hangs below and to the right of its position; moving back by half its width, 20,
    // centres the cross.
    OffsetRect(&square, -kPenWidth / 2, -kPenWidth / 2);
    const short middleV = short((square.top + square.bottom) / 2);
    const short middleH = short((square.left + square.right) / 2);
    MoveTo(square.left, middleV);
    LineTo(square.right, middleV);
    MoveTo(middleH, square.top);
    LineTo(middleH, square.bottom);
    PenNormal();
}

void CTestFrameGrabber::MakeFrame(CGWorld* image, Rect* r)
{
    if (!image)
        return;
    const short width = short(frameRect.right - frameRect.left);
    const short height = short(frameRect.bottom - frameRect.top);
    // For 768 x 512 the side is 341 and the square starts at left 213, top 85. Subtracting r's
    // corner turns this into image coordinates: with r at left 100, top 50 it starts at 113, 35.
    const short side = short(2 * std::min(width, height) / 3);
    Rect square = { 0, 0, side, side };
    OffsetRect(&square, short((width - side) / 2 - r->left), short((height - side) / 2 - r->top));
    CalcStage();
    // Runs after CalcStage because the counter and blink are part of what the cache compares: it
    // calls the drawing code only when they, the square or the image size have changed. A new
    // exposure alone just weighs the kept figure again.
    cache.MakeFrame(*image, { square, counter, blink }, UInt16(exposure & 0xFFFF), [&] {
        if (blink == 0)
            DrawCounter(square);
        else
            DrawRing(square);
    });
}
