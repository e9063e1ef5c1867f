#pragma once

// An application with image documents for the layer tools: documents made as the application makes them,
// filled with layers of one colour each, all deleted at the end.

#include "../../app/tests/AppTestResources.h"
#include "../../image/tests/LayerTestSupport.h"
#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class LayerDocumentFixture : public AppResourcesTest {
protected:
    // The test's own resource sources (core/resources/<name>), compiled with the application's.
    static void OpenResourcesWith(const std::string& suite, std::initializer_list<const char*> files)
    {
        std::string source;
        for (const char* file : files) {
            std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
            std::stringstream text;
            text << in.rdbuf();
            source += text.str();
        }
        OpenResources(suite, source);
    }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        app = std::make_unique<CDoranthApp>();
    }
    void TearDown() override
    {
        for (CBenchMainDocument* document : Documents())
            delete document;
        app.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    // Every image document the application holds now.
    std::vector<CBenchMainDocument*> Documents() const
    {
        std::vector<CBenchMainDocument*> found;
        CPtrArray<CDirector>* directors = app->GetDirectors();
        for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
            if (auto* document = dynamic_cast<CBenchMainDocument*>(directors->NthItem(n)))
                found.push_back(document);
        return found;
    }

    // A new document of that size without layers.
    CBenchMainDocument* NewDocument(short width, short height)
    {
        app->CreateDocumentHidden(true);
        CBenchMainDocument* document = app->GetLastDocAdded();
        document->GetLayerManager()->RemoveAll();
        document->SetSize(width, height, 0);
        return document;
    }

    // A 32-bit layer filled with one colour, selected when asked.
    static CLayer* AddLayer(CBenchMainDocument* document, layer_test::RGB8 colour, bool selected = true,
        const char* name = "layer")
    {
        Str255 title;
        CopyCStringToPascal(name, title);
        CLayer* layer = document->GetLayerManager()->AddNewLayer(kImageLayer, 32, title, true);
        {
            CLayerLocker locker(layer, true);
            Rect bounds;
            layer->GetImage()->GetSize(&bounds);
            for (short y = 0; y < bounds.bottom - bounds.top; ++y)
                for (short x = 0; x < bounds.right - bounds.left; ++x)
                    layer->GetImage()->SetColourValueOfPixel(x, y, layer_test::ToColour(colour));
        }
        if (selected)
            layer->Select();
        else
            layer->Deselect();
        return layer;
    }

    std::unique_ptr<CDoranthApp> app;
};
