/*
 * Fills the layers between A and B by repeated addition. For each channel, BuildOffset loads A's
 * values into running and the difference per step into offset; Step then adds offset to running
 * and writes the sum into the next new layer. The steps therefore have to come in order, and a
 * channel has to start with BuildOffset. Deep grey images take a direct path over their raw
 * values, while the other kinds go through CFPImage's own arithmetic. The count in drawn tells how
 * many layers are finished, and the clean-up after a cancel or a failure deletes the layers beyond
 * it.
 */
#include "CImageInterpolator.h"

#include "CLayerInterpolate.h"
#include "shared/entry/TaskTexts.h"

#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <cstring>

namespace {

// Added to the depth handed to AddNewLayer when A is grey: a depth of 8 becomes 136.
constexpr short kGreyFlag = 0x80;
constexpr short kBaseNameEntry = 1;
// The fewest values worth a thread of their own.
constexpr long kPieceValues = 1L << 18;

// A 32-bit copy of the image, for the paths that read and write colour through 32 bits.
std::unique_ptr<CGWorld> MillionsCopyOf(const CGWorld* image)
{
    Rect bounds;
    image->GetSize(&bounds);
    auto copy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    copy->Copy(image, 0);
    return copy;
}

// The running values of a row advanced by their steps, and written into the row of a deep image clamped to
// 0 ... top and truncated (NaN as 0), sixteen values side by side where the row allows.
QX_VECTOR_CLONES void AdvanceDeepRow(float* running, const float* steps, UInt16* values, long count, float top)
{
    constexpr long kBlock = 16;
    // A comparison with NaN is false, so NaN becomes 0 as in every other path, and the choices need no branch.
    const auto written = [top](float value) {
        // With a top of 4095, 12.9 is written as 12, -3 as 0 and 5000 as 4095.
        const float low = value > 0.0f ? value : 0.0f;
        return UInt16(int(low < top ? low : top));
    };
    long x = 0;
    for (; x + kBlock <= count; x += kBlock) {
        // The results are gathered in local arrays and copied out afterwards, so no store within a
        // block can touch a step still to be read.
        float advanced[kBlock];
        UInt16 block[kBlock];
        for (long n = 0; n < kBlock; ++n)
            advanced[n] = running[x + n] + steps[x + n];
        for (long n = 0; n < kBlock; ++n)
            block[n] = written(advanced[n]);
        // The running values are kept unclamped and untruncated. From 10 to 11 with three new
        // layers they go 10.25, 10.5, 10.75; each is written as 10, but the lost fractions do not
        // add up from layer to layer.
        std::memcpy(running + x, advanced, sizeof advanced);
        std::memcpy(values + x, block, sizeof block);
    }
    // The rest of a row that is no multiple of sixteen: 40 values are two blocks and eight single
    // ones.
    for (; x < count; ++x) {
        running[x] += steps[x];
        values[x] = written(running[x]);
    }
}

// The step of each value from a to b over count values: (b - a) x scale, in single precision.
QX_VECTOR_CLONES void StepsBetween(const float* a, const UInt16* b, float* steps, long count, float scale)
{
    for (long i = 0; i < count; ++i)
        steps[i] = (float(b[i]) - a[i]) * scale;
}

SInt64 MicrosecondsOf(const CLayer* layer)
{
    CTimeStamp* stamp = layer->GetTimeStamp();
    FailIfNull(stamp);
    SInt64 value = 0;
    CTimeStamp(*stamp).GetMicroseconds(&value);
    return value;
}

} // namespace

CImageInterpolator::CImageInterpolator(CLayerManager* theManager, short theCount)
    : count(theCount)
    , manager(theManager)
{
    if (!manager)
        Failure(memFullErr, 0);
    offset = std::make_unique<CFPImage>();
    running = std::make_unique<CFPImage>();
    newLayers = std::make_unique<CPtrArray<CLayer>>();
}

CImageInterpolator::~CImageInterpolator() = default;

// The base has to bring the first opening bracket itself: "Mix (" with series 2 and k 3 gives "Mix
// (2) (3)".
CBetterString CImageInterpolator::LayerName(const CBetterString& base, short series, short k)
{
    CBetterString name(base);
    name += series;
    name += ") (";
    name += k;
    name += ")";
    return name;
}

// Both images go together, so BuildOffset need test only offset. Afterwards BuildOffset and Step
// fail with memFullErr, and the interpolator cannot be used for another run.
void CImageInterpolator::DropImages()
{
    offset.reset();
    running.reset();
}

void CImageInterpolator::CreateNewLayers(const CLayer* a, const CLayer* b, short series)
{
    if (!manager->GetLayerList())
        Failure(memFullErr, 0);
    // Broadcasting stays off while layers are added, moved and stamped. The guard stands outside
    // the try block, so after a failure the layers are deleted before it is switched on again.
    manager->SetBroadcasting(false);
    ScopeGuard broadcast([&] { manager->SetBroadcasting(true); });
    try {
        CLayer* first = const_cast<CLayer*>(a);
        const bool deep = IsDeepGrayGW(a->GetImage());
        const short grey = deep || Is8BitGrayGW(a->GetImage()) ? kGreyFlag : 0;
        long position = manager->GetLayerPosition(a) + 1;
        const SInt64 tA = MicrosecondsOf(a), tB = MicrosecondsOf(b);
        // Whole microseconds, truncated: 100 between A and B with two new layers gives a step of
        // 33 and times 33 and 66 after A's. The step is negative when B is the earlier one.
        const SInt64 step = (tB - tA) / (SInt64(count) + 1);
        const CBetterString base(
            gLayerInterpolate ? ModuleText(gLayerInterpolate, short(gRB + kInterpolateTexts), kBaseNameEntry).c_str() : "");
        // PathOf relies on this depth for layers that are not deep, so it must be set before any
        // channel is read.
        layerDepth = first->GetLayerDepth();
        for (short k = 1; k <= count; ++k) {
            Str255 name;
            LayerName(base, series, k).GetPStr(name);
            // Every value of a deep layer is written by its step, so it need not be cleared first.
            CLayer* layer = manager->AddNewLayer(a->GetLayerType(), short(layerDepth + grey), name, !deep);
            FailIfNull(layer);
            newLayers->Add(layer);
            // With A at position 4, three new layers end up at 5, 6 and 7, wherever AddNewLayer
            // had put them.
            manager->GetLayerList()->MoveItemToIndex(manager->GetLayerPosition(layer), position++);
            CTimeStamp* stamp = layer->GetTimeStamp();
            FailIfNull(stamp);
            *stamp = *a->GetTimeStamp();
            stamp->SetMicroseconds(tA + SInt64(k) * step);
        }
    } catch (...) {
        // Nothing is drawn yet, so this removes each layer added so far.
        DeleteUndrawnLayers();
        DropImages();
        throw;
    }
    // Broadcasting is switched on by hand, since it has to be on before the notification below is
    // sent.
    broadcast.Dismiss();
    manager->SetBroadcasting(true);
    manager->NotifyLayersAdded();
    manager->SetSorting(kSortNone, true, false);
    manager->RefreshEnclosure();
}

// Deepness comes from the given layer's own image, but the depth is the one stored from A, even
// when the layer is B. Before CreateNewLayers that depth is 0, and a layer that is not deep fails
// with paramErr.
CImageInterpolator::Path CImageInterpolator::PathOf(const CLayer* a) const
{
    if (IsDeepGrayGW(a->GetImage()))
        return Path::kDeep;
    switch (layerDepth) {
    case 16:
        return Path::kThousands;
    case 32:
        return Path::kMillions;
    case 8:
        return Path::kEightBit;
    default:
        Failure(paramErr, 0);
    }
}

// The channel number matters for the two colour paths only; the grey ones read channel 1 whatever
// is passed, so InterpolatePair can give them 0.
void CImageInterpolator::ReadChannel(CFPImage& into, const CLayer* layer, short channel) const
{
    CLayerLocker lock(layer, false);
    CGWorld* image = layer->GetImage();
    FailIfNull(image);
    switch (PathOf(layer)) {
    case Path::kDeep:
        into.CopyFromGWorld(image, 1);
        break;
    case Path::kThousands:
        into.CopyFromGWorld(MillionsCopyOf(image).get(), channel);
        break;
    case Path::kMillions:
        into.CopyFromGWorld(image, channel);
        break;
    case Path::kEightBit:
        into.CopyFromGWorld(image, 1);
        break;
    }
}

void CImageInterpolator::BuildOffset(const CLayer* a, const CLayer* b, short channel)
{
    try {
        if (!a || !b || !offset)
            Failure(memFullErr, 0);
        if (IsDeepGrayGW(a->GetImage()) && !IsDeepGrayGW(b->GetImage()))
            Failure(memFullErr, 0);
        // A's values are read where the steps keep their running values: the first step adds the offset to them.
        ReadChannel(*running, a, channel);
        if (PathOf(a) == Path::kDeep) {
            BuildDeepOffset(b);
        } else {
            ReadChannel(*offset, b, channel);
            // With A at 10, B at 50 and three new layers, offset goes from 50 to 40 and then to
            // 10, and the steps write 20, 30 and 40.
            offset->Subtract(running.get());
            offset->Divide(double(count) + 1);
        }
    } catch (...) {
        DeleteUndrawnLayers();
        DropImages();
        throw;
    }
}

void CImageInterpolator::DoInterpolation(const CLayer* a, short skip, short step, short channel)
{
    if (!a)
        Failure(memFullErr, 0);
    if (skip)
        return;
    try {
        CGWorld* source = a->GetImage();
        switch (PathOf(a)) {
        case Path::kDeep:
            // The cast gives null for an image that is not deep, which Step turns into a failure.
            InterpolateDeep(dynamic_cast<CDeepGrayGWorld*>(source), step);
            break;
        case Path::kThousands:
            InterpolateThousands(source, step, channel);
            break;
        case Path::kMillions:
            InterpolateMillions(source, step, channel);
            break;
        case Path::kEightBit:
            Interpolate8Bit(source, step);
            break;
        }
    } catch (...) {
        DeleteUndrawnLayers();
        DropImages();
        throw;
    }
}

void CImageInterpolator::Interpolate8Bit(CGWorld* source, short step)
{
    Step(source, step, 1, Path::kEightBit);
}

void CImageInterpolator::InterpolateDeep(CDeepGrayGWorld* source, short step)
{
    Step(source, step, 1, Path::kDeep);
}

void CImageInterpolator::InterpolateThousands(CGWorld* source, short step, short channel)
{
    Step(source, step, channel, Path::kThousands);
}

void CImageInterpolator::InterpolateMillions(CGWorld* source, short step, short channel)
{
    Step(source, step, channel, Path::kMillions);
}

// The step number only picks the layer; the values come from how often offset has been added since
// BuildOffset. The source is merely tested for null.
void CImageInterpolator::Step(CGWorld* source, short step, short channel, Path path)
{
    if (!source || !offset || !running)
        Failure(memFullErr, 0);
    // Steps count from 0, the list from 1.
    CLayer* layer = newLayers ? newLayers->NthItem(step + 1) : nullptr;
    FailIfNull(layer);
    if (path == Path::kDeep) {
        AdvanceIntoDeep(layer);
    } else {
        running->Add(offset.get());
        WriteInto(layer, channel, path);
    }
    // A colour layer is finished only with its third channel. If a run of four colour layers fails
    // after two steps of channel 3, drawn is 2 and layers 3 and 4 go; a failure in channel 1 or 2
    // removes all four.
    const bool lastChannel = path == Path::kDeep || path == Path::kEightBit || channel == 3;
    if (lastChannel)
        ++drawn;
}

void CImageInterpolator::WriteInto(CLayer* layer, short channel, Path path)
{
    CLayerLocker lock(layer, true);
    CGWorld* image = layer->GetImage();
    FailIfNull(image);
    if (path == Path::kThousands) {
        // The layer's present contents are widened first, so the channels written in earlier
        // passes survive when the whole image is copied back.
        std::unique_ptr<CGWorld> millions = MillionsCopyOf(image);
        running->CopyToGWorld(millions.get(), channel);
        image->Copy(millions.get(), 0);
        return;
    }
    running->CopyToGWorld(image, path == Path::kMillions ? channel : 1);
}

// The two pointers hold only while work runs; the guards unlock both images even when it throws.
void CImageInterpolator::WithFloatsLocked(const std::function<void(float* values, float* steps)>& work)
{
    running->Lock();
    ScopeGuard unlockRunning([&] { running->Unlock(); });
    offset->Lock();
    ScopeGuard unlockOffset([&] { offset->Unlock(); });
    work(running->GetBaseAddress(), offset->GetBaseAddress());
}

CDeepGrayGWorld* CImageInterpolator::DeepImageOfRunningSize(const CLayer* layer) const
{
    auto* image = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    FailIfNull(image);
    Rect bounds, size;
    image->GetSize(&bounds);
    running->GetSizeRect(&size);
    // Only width and height must agree, not the origin. The loops index pixels and floats alike,
    // so a different size would pair the wrong values or run past the end.
    if (bounds.right - bounds.left != size.right - size.left || bounds.bottom - bounds.top != size.bottom - size.top)
        Failure(paramErr, 0);
    return image;
}

void CImageInterpolator::BuildDeepOffset(const CLayer* b)
{
    CLayerLocker lock(b, false);
    CDeepGrayGWorld* image = DeepImageOfRunningSize(b);
    // The new image takes its size from running, and StepsBetween overwrites its values. It must
    // be in place before WithFloatsLocked fetches the address.
    offset = std::make_unique<CFPImage>(running.get());
    const float scale = float(1.0 / (double(count) + 1));
    CGWLocker imageLock(image, false);
    const auto* to = reinterpret_cast<const UInt16*>(*image->GetPixels());
    WithFloatsLocked([&](float* from, float* steps) {
        // Each piece writes its own range of steps and only reads the rest, so the pieces need no
        // locking among themselves.
        toolbox::ParallelFor(long(running->GetPixelCount()), kPieceValues, [&](long begin, long end) {
            StepsBetween(from + begin, to + begin, steps + begin, end - begin, scale);
        });
    });
}

void CImageInterpolator::AdvanceIntoDeep(CLayer* layer)
{
    CLayerLocker lock(layer, true);
    CDeepGrayGWorld* image = DeepImageOfRunningSize(layer);
    Rect bounds;
    image->GetSize(&bounds);
    const long width = bounds.right - bounds.left;
    long bits = image->GetColourInfo();
    // A depth outside 1 to 16 counts as 16, giving a top of 65535; 12 bits give 4095.
    if (bits < 1 || bits > 16)
        bits = 16;
    const float top = float((1L << bits) - 1);
    WithFloatsLocked([&](float* values, float* steps) {
        // Here count is the length of the row, hiding the member that holds the number of layers.
        image->RewriteRows([=](long row, UInt16* deep, long count) {
            AdvanceDeepRow(values + row * width, steps + row * width, deep, count, top);
        });
    });
}

// Dropping the list at the end makes a second call do nothing. That matters because a failing step
// cleans up itself before InterpolatePair's handler calls this again.
void CImageInterpolator::DeleteUndrawnLayers()
{
    if (!newLayers)
        return;
    for (long position = long(drawn) + 1; position <= newLayers->GetNumItems(); ++position)
        manager->DeleteLayer(newLayers->NthItem(position));
    drawn = count;
    newLayers.reset();
}

bool CImageInterpolator::InterpolatePair(
    const CLayer* a, const CLayer* b, short series, const std::function<bool()>& stepDone)
{
    CLayerLocker lockA(a, false);
    CLayerLocker lockB(b, false);
    try {
        CreateNewLayers(a, b, series);
        const CGWorld* image = a->GetImage();
        // Colour runs channels 1 to 3; anything else makes a single pass with channel 0.
        const bool colour = IsColourGW(image) && image->GetDepth() > 8;
        for (short channel = colour ? 1 : 0; channel <= (colour ? 3 : 0); ++channel) {
            // This also sets running back to A's values, which the previous channel's steps had
            // moved on towards B.
            BuildOffset(a, b, channel);
            bool going = true;
            for (short k = 0; k < count; ++k) {
                DoInterpolation(a, 0, k, channel);
                going = stepDone();
                // A grey layer is complete after its one step, so the run can stop here at once
                // and keep the layers already drawn.
                if (!going && !colour)
                    break;
            }
            if (!going) {
                DeleteUndrawnLayers();
                return false;
            }
        }
    } catch (...) {
        // This also covers an exception thrown by stepDone, which no inner handler sees.
        DeleteUndrawnLayers();
        throw;
    }
    return true;
}
