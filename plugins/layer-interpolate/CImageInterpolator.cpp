#include "CImageInterpolator.h"

#include "CLayerInterpolate.h"
#include "TaskTexts.h"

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

namespace {

constexpr short kGreyFlag = 0x80;
constexpr short kBaseNameEntry = 1;

// A 32-bit copy of the image, for the paths that read and write colour through 32 bits.
std::unique_ptr<CGWorld> MillionsCopyOf(const CGWorld* image)
{
    Rect bounds;
    image->GetSize(&bounds);
    auto copy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    copy->Copy(image, 0);
    return copy;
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

CBetterString CImageInterpolator::LayerName(const CBetterString& base, short series, short k)
{
    CBetterString name(base);
    name += series;
    name += ") (";
    name += k;
    name += ")";
    return name;
}

void CImageInterpolator::DropImages()
{
    offset.reset();
    running.reset();
}

void CImageInterpolator::CreateNewLayers(const CLayer* a, const CLayer* b, short series)
{
    if (!manager->GetLayerList())
        Failure(memFullErr, 0);
    manager->SetBroadcasting(false);
    ScopeGuard broadcast([&] { manager->SetBroadcasting(true); });
    try {
        CLayer* first = const_cast<CLayer*>(a);
        const short grey = IsDeepGrayGW(a->GetImage()) || Is8BitGrayGW(a->GetImage()) ? kGreyFlag : 0;
        long position = manager->GetLayerPosition(a) + 1;
        const SInt64 tA = MicrosecondsOf(a), tB = MicrosecondsOf(b);
        const SInt64 step = (tB - tA) / (SInt64(count) + 1);
        const CBetterString base(
            gLayerInterpolate ? ModuleText(gLayerInterpolate, short(gRB + kInterpolateTexts), kBaseNameEntry).c_str() : "");
        layerDepth = first->GetLayerDepth();
        for (short k = 1; k <= count; ++k) {
            Str255 name;
            LayerName(base, series, k).GetPStr(name);
            CLayer* layer = manager->AddNewLayer(a->GetLayerType(), short(layerDepth + grey), name, true);
            FailIfNull(layer);
            newLayers->Add(layer);
            manager->GetLayerList()->MoveItemToIndex(manager->GetLayerPosition(layer), position++);
            CTimeStamp* stamp = layer->GetTimeStamp();
            FailIfNull(stamp);
            *stamp = *a->GetTimeStamp();
            stamp->SetMicroseconds(tA + SInt64(k) * step);
        }
    } catch (...) {
        DeleteUndrawnLayers();
        DropImages();
        throw;
    }
    broadcast.Dismiss();
    manager->SetBroadcasting(true);
    manager->NotifyLayersAdded();
    manager->SetSorting(kSortNone, true, false);
    manager->RefreshEnclosure();
}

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
        ReadChannel(*offset, b, channel);
        offset->Subtract(running.get());
        offset->Divide(double(count) + 1);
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

void CImageInterpolator::Step(CGWorld* source, short step, short channel, Path path)
{
    if (!source || !offset || !running)
        Failure(memFullErr, 0);
    running->Add(offset.get());
    CLayer* layer = newLayers ? newLayers->NthItem(step + 1) : nullptr;
    FailIfNull(layer);
    WriteInto(layer, channel, path);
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
        std::unique_ptr<CGWorld> millions = MillionsCopyOf(image);
        running->CopyToGWorld(millions.get(), channel);
        image->Copy(millions.get(), 0);
        return;
    }
    running->CopyToGWorld(image, path == Path::kMillions ? channel : 1);
}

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
        const bool colour = IsColourGW(image) && image->GetDepth() > 8;
        for (short channel = colour ? 1 : 0; channel <= (colour ? 3 : 0); ++channel) {
            BuildOffset(a, b, channel);
            bool going = true;
            for (short k = 0; k < count; ++k) {
                DoInterpolation(a, 0, k, channel);
                going = stepDone();
                if (!going && !colour)
                    break;
            }
            if (!going) {
                DeleteUndrawnLayers();
                return false;
            }
        }
    } catch (...) {
        DeleteUndrawnLayers();
        throw;
    }
    return true;
}
