#include "imageops/CImageAverager.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <memory>

using namespace imageops;

namespace {

constexpr long kDeepGreyType = 33;
constexpr long kMixedDeepDepths = 34;

// Deletes the images of a list it holds when it goes.
struct OwnedImages {
    std::vector<CGWorld*> images;
    ~OwnedImages()
    {
        for (CGWorld* image : images)
            delete image;
    }
};

// Locks every image of a list for its lifetime.
struct ListLock {
    std::vector<std::unique_ptr<CGWLocker>> locks;
    explicit ListLock(const std::vector<CGWorld*>& images)
    {
        for (CGWorld* image : images)
            locks.push_back(std::make_unique<CGWLocker>(image, false));
    }
};

void RequireOneBounds(const std::vector<CGWorld*>& images)
{
    for (CGWorld* image : images) {
        FailIfNull(image);
        if (!SameBounds(*images.front(), *image))
            Failure(paramErr, 0);
    }
}

// Divides count sums, none above n x largest, by n with truncation. While the sums stay below 2^24 a float
// division gives the same: the quotient is then at least 1/n from the next integer and its rounding error
// smaller, so the truncation cannot cross it; and it goes in vector steps where an integer division does not.
// Below 2^31 a double division does likewise.
QX_VECTOR_CLONES void DivideSums(UInt32* sums, long count, UInt32 n, UInt32 largest)
{
    const UInt64 bound = UInt64(n) * largest;
    if (bound < (UInt64(1) << 24)) {
        float divisor = float(n);
        SetPixels(sums, count, [&](long i) { return UInt32(SInt32(float(SInt32(sums[i])) / divisor)); });
    } else if (bound < (UInt64(1) << 31)) {
        double divisor = double(n);
        SetPixels(sums, count, [&](long i) { return UInt32(SInt32(double(SInt32(sums[i])) / divisor)); });
    } else {
        for (long i = 0; i < count; ++i)
            sums[i] /= n;
    }
}

// Sums the pixels of rows first to end - 1 of every image through read (image, row) -> row pointer, splitting
// each pixel into channels of width bits at shifts, and writes sum / n per channel into result through the same
// layout.
template <typename Pixel, typename RowFn>
void AverageRows(const std::vector<CGWorld*>& images, CGWorld& result, RowFn rowOf, std::initializer_list<int> shifts,
    UInt32 channelMask, long first, long end)
{
    const long width = SizeOf(*images.front()).width;
    const UInt32 n = UInt32(images.size());
    // One row of sums per channel.
    std::vector<UInt32> sums(size_t(width) * shifts.size());
    for (long row = first; row < end; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        // Two images at a time, so that the sums are read and written half as often.
        for (size_t i = 0; i < images.size(); i += 2) {
            const Pixel* firstImage = rowOf(*images[i], row);
            const Pixel* second = i + 1 < images.size() ? rowOf(*images[i + 1], row) : nullptr;
            UInt32* sum = sums.data();
            for (int shift : shifts) {
                auto channel = [&](const Pixel* pixels, long x) { return (UInt32(pixels[x]) >> shift) & channelMask; };
                if (second)
                    SetPixels(sum, width, [&](long x) { return sum[x] + channel(firstImage, x) + channel(second, x); });
                else
                    SetPixels(sum, width, [&](long x) { return sum[x] + channel(firstImage, x); });
                sum += width;
            }
        }
        DivideSums(sums.data(), long(sums.size()), n, channelMask);
        Pixel* out = rowOf(result, row);
        SetPixels(out, width, [&](long x) {
            UInt32 pixel = 0;
            const UInt32* quotient = sums.data() + x;
            for (int shift : shifts) {
                pixel |= *quotient << shift;
                quotient += width;
            }
            return Pixel(pixel);
        });
    }
}

template <typename Pixel> Pixel* PlainRow(const CGWorld& image, long row)
{
    return RowOf<Pixel>(image, row);
}

// A new image of depth (with a copy of colours) holding the average of images of the same depth.
template <typename Pixel>
CGWorld* AveragePlain(const std::vector<CGWorld*>& images, short depth, CTabHandle colours,
    std::initializer_list<int> shifts, UInt32 channelMask)
{
    ListLock lock(images);
    Rect bounds;
    images.front()->GetSize(&bounds);
    auto result = std::make_unique<CGWorld>(&bounds, depth, colours, 0);
    CGWLocker resultLock(result.get(), false);
    AverageRows<Pixel>(images, *result, PlainRow<Pixel>, shifts, channelMask, 0, SizeOf(*result).height);
    return result.release();
}

UInt16* DeepRow(const CGWorld& image, long row)
{
    return DeepRowOf(static_cast<const CDeepGrayGWorld&>(image), row);
}

} // namespace

long CImageAverager::GetDepthType(CGWorld& image)
{
    if (dynamic_cast<CDeepGrayGWorld*>(&image))
        return kDeepGreyType;
    return image.GetDepth();
}

long CImageAverager::GWorldDepthInfo(std::vector<CGWorld*>& images)
{
    long type = GetDepthType(*images.front());
    for (CGWorld* image : images)
        if (GetDepthType(*image) != type)
            return 0;
    return type;
}

long CImageAverager::GetDeepGreyDepths(std::vector<CGWorld*>& images)
{
    long bits = 0;
    for (CGWorld* image : images) {
        auto deepGWorld = dynamic_cast<CDeepGrayGWorld*>(image);
        QX_ASSERT(deepGWorld);
        if (bits && deepGWorld->GetBitsDepth() != bits)
            return kMixedDeepDepths;
        bits = deepGWorld->GetBitsDepth();
    }
    return bits;
}

void CImageAverager::CopyGWorlds(std::vector<CGWorld*>& images, std::vector<CGWorld*>& copies)
{
    for (CGWorld* image : images)
        copies.push_back(image->Clone(nullptr));
}

void CImageAverager::ScaleGWorlds(std::vector<CGWorld*>& images, std::vector<CGWorld*>& copies, long depth)
{
    size_t first = copies.size();
    CopyGWorlds(images, copies);
    for (size_t i = first; i < copies.size(); ++i) {
        CGWorld* copy = copies[i];
        if (!dynamic_cast<CDeepGrayGWorld*>(copy)) {
            copy->SetDepth(short(depth), nullptr, false);
            continue;
        }
        Rect bounds;
        copy->GetSize(&bounds);
        auto plain = std::make_unique<CGWorld>(&bounds, short(depth), nullptr, 0);
        FailIfNull(plain.get());
        plain->CopyIn(copy, &bounds, &bounds, srcCopy, nullptr);
        copies[i] = plain.release();
        delete copy;
    }
}

CGWorld* CImageAverager::AverageGWorlds(std::vector<CGWorld*>& images)
{
    QX_ASSERT(images.size() != 0);
    RequireOneBounds(images);
    switch (GWorldDepthInfo(images)) {
    case 8:
        return Average8Bit(images);
    case 16:
        return Average16Bit(images);
    case 32:
        return Average32Bit(images);
    case kDeepGreyType:
        return AverageDeepGrey(images);
    case 0:
    case 1:
    case 2:
    case 4: {
        OwnedImages copies;
        ScaleGWorlds(images, copies.images, 32);
        return Average32Bit(copies.images);
    }
    default:
        return nullptr;
    }
}

CGWorld* CImageAverager::Average8Bit(std::vector<CGWorld*>& images)
{
    QX_ASSERT(images.front()->GetDepth() == 8);
    return AveragePlain<UInt8>(images, 8, images.front()->GetColours(), { 0 }, 0xFF);
}

CGWorld* CImageAverager::Average16Bit(std::vector<CGWorld*>& images)
{
    return AveragePlain<UInt16>(images, 16, nullptr,
        { toolbox::ComponentShift(16, toolbox::kRedComponent), toolbox::ComponentShift(16, toolbox::kGreenComponent),
            toolbox::ComponentShift(16, toolbox::kBlueComponent) },
        toolbox::ComponentMax(16));
}

CGWorld* CImageAverager::Average32Bit(std::vector<CGWorld*>& images)
{
    return AveragePlain<UInt32>(images, 32, nullptr,
        { toolbox::ComponentShift(32, toolbox::kRedComponent), toolbox::ComponentShift(32, toolbox::kGreenComponent),
            toolbox::ComponentShift(32, toolbox::kBlueComponent) },
        toolbox::ComponentMax(32));
}

CGWorld* CImageAverager::AverageDeepGrey(std::vector<CGWorld*>& images)
{
    for (CGWorld* image : images) {
        auto deepCopy = dynamic_cast<CDeepGrayGWorld*>(image);
        QX_ASSERT(deepCopy);
    }
    long bits = GetDeepGreyDepths(images);
    if (bits == kMixedDeepDepths)
        bits = 16;
    ListLock lock(images);
    Rect bounds;
    images.front()->GetSize(&bounds);
    auto result = std::make_unique<CDeepGrayGWorld>(&bounds, short(bits), nullptr, 0);
    // Each row of the average is shown as soon as it is made.
    result->RewriteRows(
        [&](long row, UInt16*, long) { AverageRows<UInt16>(images, *result, DeepRow, { 0 }, 0xFFFF, row, row + 1); });
    return result.release();
}

CLayer* CImageAverager::AverageLayers(CPtrArray<CLayer>& layers)
{
    QX_ASSERT(layers.GetNumItems() != 0);
    std::vector<CGWorld*> images;
    for (long i = 1; i <= layers.GetNumItems(); ++i) {
        CLayerLocker lock(layers.NthItem(i), false);
        images.push_back(layers.NthItem(i)->GetImage());
    }
    std::unique_ptr<CGWorld> average(AverageGWorlds(images));
    FailIfNull(average.get());
    short depth = average->GetDepth();
    if (auto deep = dynamic_cast<CDeepGrayGWorld*>(average.get()))
        depth = short(deep->GetBitsDepth() | kGreyDepthFlag);
    auto layer = std::make_unique<CLayer>(layers.NthItem(1)->GetManager(), kImageLayer, depth);
    std::unique_ptr<CGWorld> blank(layer->GetImage());
    layer->SetLayerImage(average.release());
    return layer.release();
}
