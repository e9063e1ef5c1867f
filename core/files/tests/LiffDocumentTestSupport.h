#pragma once

// A document of every kind of layer, written to and read from LIFF files, for the LIFF tests.

#include "FilesTestSupport.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "documents/CScaleBarOverlay.h"
#include "files/CLiffImageDataFile.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffLayerCodec.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CDensityCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "support/PureColours.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace liff_test {

constexpr short kWidth = 37;
constexpr short kHeight = 23;

// The value a test pattern gives pixel (x, y) of a layer, within mask.
inline UInt32 Pattern(int x, int y, int seed, UInt32 mask)
{
    // Colour pixels: every other row pure red, green and blue.
    if ((mask == toolbox::ComponentsMask(16) || mask == toolbox::ComponentsMask(32)) && y % 2 == 1)
        return quorvex_test::PureColourPixel(
            mask == toolbox::ComponentsMask(16) ? 16 : 32, size_t(x + y), unsigned(seed));
    return UInt32((x * 7 + y * 131 + seed * 1009) ^ (x * y)) & mask;
}

// Fills a layer's image with the pattern: indexed pixels, 16- and 32-bit direct values, or deep samples.
inline void FillLayer(CLayer* layer, int seed)
{
    CLayerLocker pass(layer, true);
    CGWorld* image = layer->GetImage();
    CGWLocker locker(image, false);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        auto* row = reinterpret_cast<UInt8*>(*deep->GetPixels());
        for (int y = 0; y < kHeight; ++y, row += deep->GetDeepRowBytes())
            for (int x = 0; x < kWidth; ++x)
                reinterpret_cast<UInt16*>(row)[x] = UInt16(Pattern(x, y, seed, deep->GetMaxValue()));
        deep->DeepBufferToGWorld();
        return;
    }
    short depth = image->GetDepth();
    UInt32 mask = depth == 32 ? 0x00FFFFFF : (depth == 16 ? 0x7FFF : (1u << depth) - 1);
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    for (int y = 0; y < kHeight; ++y) {
        UInt8* row = base + y * image->GetRowBytes();
        for (int x = 0; x < kWidth; ++x) {
            UInt32 value = Pattern(x, y, seed, mask);
            if (depth == 32)
                reinterpret_cast<UInt32*>(row)[x] = value;
            else if (depth == 16)
                reinterpret_cast<UInt16*>(row)[x] = UInt16(value);
            else if (depth == 8)
                row[x] = UInt8(value);
            else if (value)
                row[x / 8] |= UInt8(0x80 >> (x % 8));
            else
                row[x / 8] &= UInt8(~(0x80 >> (x % 8)));
        }
    }
}

// The raw bytes of a layer as a file stores them.
inline std::vector<UInt8> StoredPixels(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    std::vector<UInt8> raw;
    LiffLayerCodec::GetRawBytes(layer->GetImage(), raw);
    return raw;
}

// The 8-bit pixels a layer shows, row by row without the padding.
inline std::vector<UInt8> ShownPixels(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    Rect bounds;
    image->GetSize(&bounds);
    std::vector<UInt8> shown;
    const auto* row = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    for (int y = bounds.top; y < bounds.bottom; ++y, row += image->GetRowBytes())
        shown.insert(shown.end(), row, row + (bounds.right - bounds.left));
    return shown;
}

struct LayerSpec {
    short depth; // 0x80: grey
    const char* name;
};

// The layers of the round trip: 1 bit, 8-bit indexed, 16-bit colour, 32-bit, 12-bit deep grey.
inline std::vector<LayerSpec> EveryKind()
{
    return { { 1, "one bit" }, { 8, "indexed" }, { 16, "thousands" }, { 32, "millions" }, { 12, "deep twelve" } };
}

class Document {
public:
    explicit Document(CFile* file = nullptr, short width = kWidth, short height = kHeight)
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, width, height, file);
        calibration = std::make_unique<CCalibration>(document->GetPanorama());
        document->GetPanorama()->SetCalibration(calibration.get());
        scaleBar = std::make_unique<CScaleBarOverlay>(document->GetPanorama());
    }
    ~Document()
    {
        scaleBar.reset();
        document->GetPanorama()->SetCalibration(nullptr);
        document.reset();
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }

    CLayer* AddLayer(short depth, const char* name, int seed)
    {
        auto* layer = new CLayer(Manager(), kImageLayer, depth);
        Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString(name));
        FillLayer(layer, seed);
        return layer;
    }

    std::unique_ptr<CBenchMainDocument> document;
    std::unique_ptr<CCalibration> calibration;
    std::unique_ptr<CScaleBarOverlay> scaleBar;
};

// Writes the document into a new LIFF file of the version.
inline void Save(Document& document, const MFileSpec& spec, unsigned long version = kCurrentLiffVersion)
{
    CLiffImageDataFile file(nullptr, version);
    file.OpenDataSave(spec, kLiffFileType);
    file.SetScaleBarOverlay(document.scaleBar.get());
    try {
        file.WriteDocument(document.Manager());
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
}

// Where the pixel data of the nth image block (1-based) of a version 5 file starts.
inline size_t PixelsOfImage(const std::vector<UInt8>& bytes, int nth)
{
    size_t at = 20;
    for (int image = 0; at < bytes.size();) {
        LiffBlockHeader block;
        block.Decode(bytes.data() + at, kCurrentLiffVersion);
        if (block.tag == kLiffImageTag && ++image == nth)
            return at + 24 + 298;
        at = size_t(block.next);
    }
    throw std::runtime_error("no such image");
}

} // namespace liff_test
