#pragma once

// What the TIFF tests share: documents read from and written to TIFF files, and the values a layer holds.

#include "CTiffFormat.h"
#include "CTiffImageDataFile.h"

#include "files/tests/LiffDocumentTestSupport.h"
#include "image/CDeepGrayGWorld.h"
#include "toolbox/base/PixelComponents.h"

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tiff_test {

using files_test::SpecOf;

// A TIFF file opened into a document of its size, every layer read unless the layers are left to be read when
// first needed.
struct OpenedTiff {
    std::unique_ptr<CTiffImageDataFile> file;
    std::unique_ptr<liff_test::Document> document;

    // The layers by page, first page first.
    std::vector<CLayer*> Layers() const
    {
        std::map<long, CLayer*> byPage;
        CLayerManager* manager = document->Manager();
        for (long n = 1; n <= manager->CountLayers(); ++n)
            byPage[manager->GetNthLayer(n)->GetLayerID()] = manager->GetNthLayer(n);
        std::vector<CLayer*> layers;
        for (auto& [page, layer] : byPage)
            layers.push_back(layer);
        return layers;
    }
};

inline OpenedTiff OpenTiff(
    const std::string& folder, const std::string& name, CFileFilter* filter = nullptr, bool loadNow = true)
{
    OpenedTiff opened;
    opened.file = std::make_unique<CTiffImageDataFile>(filter);
    CTiffImageDataFile& file = *opened.file;
    file.OpenDataLoad(SpecOf(folder, name));
    file.ReadFileHeader();
    if (!file.ValidFile())
        Failure(kFileErrBadHeader, 0);
    int width = 0, height = 0;
    file.GetSizes(&width, &height);
    opened.document = std::make_unique<liff_test::Document>(opened.file.get(), short(width), short(height));
    CLayerManager* manager = opened.document->Manager();
    file.StartRead(manager);
    file.ImagesRead(manager, loadNow);
    file.EndRead(manager);
    return opened;
}

// Every value of the layer, row by row: the sample of grey, deep and indexed pixels, red, green and blue of
// colour pixels.
inline std::vector<UInt16> LayerValues(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    CGWLocker lock(image, false);
    Rect bounds;
    image->GetSize(&bounds);
    std::vector<UInt16> values;
    const auto* base = reinterpret_cast<const UInt8*>(image->GetBaseAddress());
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    for (int y = 0; y < bounds.bottom - bounds.top; ++y) {
        for (int x = 0; x < bounds.right - bounds.left; ++x) {
            const UInt8* row = base + y * image->GetRowBytes();
            if (deep) {
                values.push_back(deep->GetXYPix(UInt16(x), UInt16(y)));
            } else if (image->GetDepth() == 32) {
                const UInt32 pixel = toolbox::LoadPixel32(row + 4 * x);
                values.insert(values.end(),
                    { UInt16(toolbox::Red32(pixel)), UInt16(toolbox::Green32(pixel)), UInt16(toolbox::Blue32(pixel)) });
            } else if (image->GetDepth() == 16) {
                const UInt32 pixel = toolbox::LoadPixel16(row + 2 * x);
                values.insert(values.end(),
                    { UInt16(toolbox::Red16(pixel)), UInt16(toolbox::Green16(pixel)), UInt16(toolbox::Blue16(pixel)) });
            } else {
                const int bits = image->GetDepth();
                const int shift = 8 - bits * (x % (8 / bits) + 1);
                values.push_back(UInt16((row[x * bits / 8] >> shift) & ((1u << bits) - 1)));
            }
        }
    }
    return values;
}

inline std::string LayerName(CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

} // namespace tiff_test

namespace tiff_test {

// Every layer of the document, first to last, into the file through a TIFF data file of that class.
template <class DataFile = CTiffImageDataFile>
inline void SaveTiff(
    liff_test::Document& document, const std::string& folder, const std::string& name, CFileFilter* filter = nullptr)
{
    DataFile file(filter);
    file.OpenDataSave(SpecOf(folder, name), 'TIFF');
    CLayerManager* manager = document.Manager();
    CPtrArray<CLayer> list(3);
    for (CLayer* layer = manager->GetFirstLayer(); layer; layer = manager->GetNextLayer(layer))
        list.Add(layer);
    try {
        file.SetImageCount(int(list.GetNumItems()));
        file.StartWrite(manager);
        file.ImagesWrite(&list);
        file.EndWrite(manager);
    } catch (...) {
        // As the file-filter manager does: the real file stays as it was.
        file.CleanUpSafeSaveOnException();
        throw;
    }
    file.Close();
}

// What tiff_check.py says of a file: "chain" and "page0", "page1"... each as key=value words; the pixels of page
// n in the folder as page.n.raw.
struct TiffCheck {
    std::string chain;
    std::vector<std::map<std::string, std::string>> pages;
    std::string output;

    std::vector<UInt16> Pixels(const std::string& folder, size_t page) const
    {
        auto bytes = files_test::ReadBytes(folder + "/page." + std::to_string(page) + ".raw");
        std::vector<UInt16> values;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            values.push_back(UInt16(bytes[i] | (bytes[i + 1] << 8)));
        return values;
    }
};

inline TiffCheck CheckWithTifffile(const std::string& folder, const std::string& name)
{
    TiffCheck check;
    check.output = files_test::RunPython(
        quorvex_test::TestDataPath("tiff_check.py"), "'" + folder + "/" + name + "' '" + folder + "'");
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("chain ", 0) == 0) {
            check.chain = line.substr(6);
        } else if (line.rfind("page", 0) == 0) {
            std::map<std::string, std::string> words;
            std::istringstream in(line.substr(line.find(' ') + 1));
            for (std::string word; in >> word;) {
                auto equals = word.find('=');
                words[word.substr(0, equals)] = word.substr(equals + 1);
            }
            check.pages.push_back(words);
        }
    }
    return check;
}

// What libtiff's tiffinfo prints of the file, its warnings and errors included.
inline std::string TiffInfo(const std::string& path)
{
    return quorvex_test::CommandOutput("tiffinfo '" + path + "' 2>&1");
}

} // namespace tiff_test

namespace tiff_test {

// A new layer of the depth (0x80: grey) over the whole document, filled with a pattern of the seed.
inline CLayer* AddLayer(liff_test::Document& document, short depth, const char* name, int seed)
{
    auto* layer = new CLayer(document.Manager(), kImageLayer, depth);
    document.Manager()->AddLayer(layer);
    layer->SetLayerName(CBetterString(name));
    CLayerLocker pass(layer, true);
    CGWorld* image = layer->GetImage();
    CGWLocker locker(image, false);
    Rect bounds;
    image->GetSize(&bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    auto value = [&](int x, int y) { return UInt32((x * 7 + y * 131 + seed * 1009) ^ (x * y)); };
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        auto* row = reinterpret_cast<UInt8*>(*deep->GetPixels());
        for (int y = 0; y < height; ++y, row += deep->GetDeepRowBytes())
            for (int x = 0; x < width; ++x)
                reinterpret_cast<UInt16*>(row)[x] = UInt16(value(x, y) * 37 % (deep->GetMaxValue() + 1u));
        deep->DeepBufferToGWorld();
        return layer;
    }
    const short bits = image->GetDepth();
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    for (int y = 0; y < height; ++y) {
        UInt8* row = base + y * image->GetRowBytes();
        for (int x = 0; x < width; ++x) {
            if (bits == 32)
                toolbox::StorePixel32(row + 4 * x, (value(x, y) * 2654435761u) & toolbox::ComponentsMask(32));
            else if (bits == 16)
                toolbox::StorePixel16(row + 2 * x, UInt16(value(x, y) * 40503u & toolbox::ComponentsMask(16)));
            else {
                const UInt32 mask = (1u << bits) - 1;
                const int shift = 8 - bits * (x % (8 / bits) + 1);
                UInt8& byte = row[x * bits / 8];
                byte = UInt8((byte & ~(mask << shift)) | ((value(x, y) & mask) << shift));
            }
        }
    }
    return layer;
}

} // namespace tiff_test
