#pragma once

// A layer panorama in a scroll pane of a window on the headless desktop, with the document it belongs to and
// the view's resources (its alerts and texts) compiled from the framework's sources.

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace panorama_test {

inline ResFileRefNum OpenPanoramaResources()
{
    std::string source;
    for (const char* file : { "Panorama.r", "Application.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
        source.append(std::istreambuf_iterator<char>(in), {});
        source += "\n";
    }
    static int count = 0;
    std::string folder = quorvex_test::TestHome().MakeFolder("panorama-" + std::to_string(++count));
    return OpenCompiledResources(folder, "Panorama", source);
}

// A 32-bit layer of the manager's image size whose pixel (x, y) is colour(x, y); it goes below those added before.
inline CLayer* AddFilledLayer(CLayerManager* manager, const std::function<UInt32(long, long)>& colour)
{
    auto* layer = new CLayer(manager, kImageLayer, 32);
    manager->AddLayer(layer);
    CGWorld* image = layer->GetImage();
    CGWLocker locker(*image, true);
    Rect size;
    image->GetSize(&size);
    auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
    for (long y = 0; y < size.bottom - size.top; ++y) {
        auto* row = reinterpret_cast<UInt32*>(base + y * image->GetRowBytes());
        for (long x = 0; x < size.right - size.left; ++x)
            row[x] = colour(x, y);
    }
    return layer;
}

class WindowDirector : public CDirector {
public:
    WindowDirector(CDirectorOwner* owner, const Rect& bounds)
        : CDirector(owner)
    {
        itsWindow = new CWindow(kDocumentWindowClass, bounds, reinterpret_cast<ConstStr255Param>("\x05Image"), this);
    }
};

// An image of the given size shown in a scroll pane of viewWidth × viewHeight pixels (its interior: less the
// bars and the frame) in a window at (20, 60).
class PanoramaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(true);
        toolbox::ForgetLastAlert();
        resources = OpenPanoramaResources();
        ASSERT_NE(resources, kResFileNotOpened);
        CTimeStamp::InitTimeStamps();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        gDesktop = new CDesktop(application.get());
    }
    void TearDown() override
    {
        // The window and its panorama go with the application, before the document they show.
        application.reset();
        documents.clear();
        delete gDesktop;
        gDesktop = nullptr;
        gGopher = nullptr;
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        toolbox::ForgetLastAlert();
    }

    CLayerPanorama* Make(short imageWidth, short imageHeight, short viewWidth = 400, short viewHeight = 300)
    {
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, imageWidth, imageHeight, nullptr));
        document = documents.back().get();
        director
            = new WindowDirector(application.get(), Rect { 60, 20, short(60 + viewHeight), short(20 + viewWidth) });
        window = director->GetWindow();
        scrollPane
            = new CScrollPane(window, window, viewWidth, viewHeight, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
        panorama = new CLayerPanorama(scrollPane, document, imageWidth, imageHeight);
        window->Select();
        return panorama;
    }

    // A 32-bit layer whose pixel (x, y) is colour(x, y).
    CLayer* AddLayer(const std::function<UInt32(long, long)>& colour)
    {
        return AddFilledLayer(panorama->GetLayerManager(), colour);
    }

    // Where the view itself is on the screen: what the window shows around it (the bars, hidden at small zooms) is
    // not the view's.
    Rect ViewOnScreen() const
    {
        Rect content;
        window->GetBounds(&content);
        LongRect aperture;
        panorama->GetAperture(&aperture);
        Rect shown;
        panorama->FrameToWindR(&aperture, &shown);
        OffsetRect(&shown, content.left, content.top);
        return shown;
    }

    static LongPt PositionOf(CPanorama* view)
    {
        LongPt p;
        view->GetPosition(&p);
        return p;
    }

    ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> application;
    // Every document made stays until the windows showing it are gone.
    std::vector<std::unique_ptr<CBenchMainDocument>> documents;
    CBenchMainDocument* document = nullptr;
    WindowDirector* director = nullptr;
    CWindow* window = nullptr;
    CScrollPane* scrollPane = nullptr;
    CLayerPanorama* panorama = nullptr;
};

} // namespace panorama_test
