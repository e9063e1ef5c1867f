#pragma once

// A small image document for layer tests: a document with its panorama and manager, an optional stand-in
// image file that serves deferred images, and a recorder of change codes.

#include "ImageTestSupport.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CImageDataFile.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

#include <memory>
#include <string>
#include <vector>

namespace layer_test {

using image_test::ErrorOf;

inline std::string CodeText(long code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text;
}

// Hears the change codes of whatever it depends on, as four-character texts.
class CodeRecorder : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        codes.push_back(CodeText(reason));
        data.push_back(info);
    }
    void Clear()
    {
        codes.clear();
        data.clear();
    }
    std::vector<std::string> codes;
    std::vector<void*> data;
};

// A listener of a layer manager that fails, as one out of memory would, the refuseAt-th time it hears of an added
// layer.
class LayerRefuser : public CCollaborator {
public:
    explicit LayerRefuser(int refuseAt) : refuseAt(refuseAt) {}
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason == kLayerAdded && ++heard == refuseAt)
            Failure(memFullErr, 0);
    }
    int heard = 0;
    const int refuseAt;
};

// Serves every stored image as a depth-d image whose pixel (x, y) holds index (x + 10 y + param1) & 0xFF for
// 8 bits and below; records what it was asked.
class StandInImageFile : public CImageDataFile {
public:
    explicit StandInImageFile(short depth, bool grey = false)
        : storedDepth(depth)
        , storedGrey(grey)
    {
    }
    void GetImageInfo(CFileImageInfo* info, int) override
    {
        info->depth = storedDepth;
        info->grey = storedGrey;
    }
    int GetImageCount() override { return 0; }
    void SetImageInfo(CFileImageInfo*, int) override { }
    void ImageWrite(CGWorld*, int, CFileImageInfo&) override { }
    void ImageRead(CGWorld*, int, CFileImageInfo&) override { }
    using CImageDataFile::ImageRead;
    using CImageDataFile::ImageWrite;
    void ImageDeferredRead(CGWorld* image, unsigned long param1, unsigned long param2, int index) override
    {
        ++reads;
        lastParam1 = param1;
        lastParam2 = param2;
        lastIndex = index;
        if (storedDepth > 8)
            return;
        CGWLocker locker(image, false);
        Rect bounds;
        image->GetSize(&bounds);
        unsigned short mask = (unsigned short)((1 << storedDepth) - 1);
        for (short y = 0; y < bounds.bottom - bounds.top; ++y) {
            for (short x = 0; x < bounds.right - bounds.left; ++x)
                image->SetIndexValueOfPixel(x, y, (unsigned short)((x + 10 * y + param1) & mask));
        }
    }
    using CImageDataFile::ImageDeferredRead;

    short storedDepth;
    bool storedGrey;
    int reads = 0;
    unsigned long lastParam1 = 0;
    unsigned long lastParam2 = 0;
    int lastIndex = -2;
};

// An 8-by-6 document; owns its file when given one.
class Document {
public:
    explicit Document(StandInImageFile* file = nullptr, short width = 8, short height = 6)
        : itsFile(file)
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, width, height, file);
    }
    ~Document()
    {
        document.reset();
        delete itsFile;
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }
    CLayerPanorama* Panorama() const { return document->GetPanorama(); }
    template <class L> L* Add(L* layer)
    {
        Manager()->AddLayer(layer);
        return layer;
    }

    StandInImageFile* itsFile;
    std::unique_ptr<CBenchMainDocument> document;
};

// A new document as the application makes one for a plug-in's results: emptied of its layers and, with
// videoLayer, holding the locked "Live Video" layer, current as its only layer.
inline std::unique_ptr<Document> ResultDocument(short width, short height, bool videoLayer)
{
    auto made = std::make_unique<Document>(nullptr, width, height);
    CLayerManager* manager = made->Manager();
    while (manager->CountLayers() > 0) {
        CLayer* top = manager->GetTopLayer();
        manager->RemoveLayer(top, true);
        delete top;
    }
    if (videoLayer) {
        Str255 name;
        CBetterString("Live Video").GetPStr(name);
        manager->AddNewLayer(kVideoLayer, 8, name, false)->Lock();
    }
    return made;
}

// A plug-in module whose new result documents (CloneDocument of a source document) the test keeps, each made
// as the application makes them: the locked live video layer its only layer.
template <class Module> class ResultDocumentsKept : public Module {
public:
    using Module::Module;
    CBenchMainDocument* CloneDocument(CBenchMainDocument* source) override
    {
        short width = 0, height = 0;
        source->GetSize(&width, &height);
        made.push_back(ResultDocument(width, height, true));
        return made.back()->document.get();
    }
    std::vector<std::unique_ptr<Document>> made;
};

// A pixel's colour as 8-bit components.
struct RGB8 {
    int r, g, b;
    bool operator==(const RGB8& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline RGBColor ToColour(RGB8 c)
{
    return { UInt16(c.r * 257), UInt16(c.g * 257), UInt16(c.b * 257) };
}

inline RGB8 PixelOf(const CGWorld* image, short x, short y)
{
    CGWLocker locker(image, false);
    RGBColor c = image->GetColourValueOfPixel((unsigned long)x, (unsigned long)y);
    // 32-bit pixels read back as 8-bit components, indexed ones as 16-bit colours.
    int shift = image->GetDepth() == 32 ? 0 : 8;
    return { c.red >> shift, c.green >> shift, c.blue >> shift };
}

} // namespace layer_test
