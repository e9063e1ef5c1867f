#pragma once

// The layer palette on the headless desktop: its director in a dock of a docker, image documents with a window
// each, made current as the application would ('Doc+'), and the framework's resources the palette uses.

#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CLayerManagerPane.h"
#include "documents/CLayerPanorama.h"
#include "documents/MLayerOperations.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Preferences.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace layer_palette_test {

// Joins the resource sources into one text and compiles that, so the palette's resources end up in
// a single resource file. A source that cannot be opened adds only a newline here; nothing is
// reported at this point.
inline ResFileRefNum OpenPaletteResources()
{
    std::string source;
    for (const char* file :
        { "LayerPalette.r", "LayerManager.r", "Selection.r", "Progress.r", "Alerts.r", "Application.r", "Docks.r",
            "Dialogs.r", "Panorama.r", "UndoTasks.r", "Preferences.r", "ImageWindowFrame.r" }) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
        source.append(std::istreambuf_iterator<char>(in), {});
        // Keeps the last line of one source from running into the first line of the next when a
        // file lacks its final newline.
        source += "\n";
    }
    // Gives each call its own folder, layer-palette-1, then layer-palette-2, so suites in one
    // process do not compile over each other's file.
    static int count = 0;
    std::string folder = quorvex_test::TestHome().MakeFolder("layer-palette-" + std::to_string(++count));
    return OpenCompiledResources(
        folder, "LayerPalette", source, quorvex_test::TestDataPath("../../resources/pictures"));
}

// Layer operations that answer as a test tells them and remember what they were asked.
struct ScriptedOperations : MLayerOperations {
    short Merge(CLayer* destination, const std::vector<CLayer*>& sources, short mode) override
    {
        mergeDestination = destination;
        mergeSources = sources;
        mergeMode = mode;
        return mergeResult;
    }
    // The request is recorded before the answer is chosen, so averaged is filled even when
    // averageMade is false and the caller gets nullptr. Otherwise layers must not be empty,
    // because the new 8-bit layer takes its manager from the first one.
    CLayer* Average(const std::vector<CLayer*>& layers) override
    {
        averaged = layers;
        if (!averageMade)
            return nullptr;
        auto* layer = new CLayer(layers.front()->GetManager(), kImageLayer, 8);
        layer->ClearLayer();
        return layer;
    }
    // Reports 0 whatever it is given and changes no layer. The manager and the last flag are not
    // recorded, so a test cannot check them here.
    short Subtract(
        CLayerManager*, const std::vector<CLayer*>& destinations, CLayer* background, Boolean inPlace, Boolean) override
    {
        subtracted = destinations;
        subtractBackground = background;
        subtractInPlace = inPlace;
        return 0;
    }
    long RenameLayer(CLayerManager*, CLayer* layer) override
    {
        renamed = layer;
        return 100;
    }

    // Answers to be set before the palette is used, mixed with the records of the latest call; a
    // later call overwrites an earlier one. GoogleTest builds a new fixture object for each test,
    // so nothing carries over.
    short mergeResult = 0;
    CLayer* mergeDestination = nullptr;
    std::vector<CLayer*> mergeSources;
    short mergeMode = 0;
    bool averageMade = true;
    std::vector<CLayer*> averaged;
    std::vector<CLayer*> subtracted;
    CLayer* subtractBackground = nullptr;
    Boolean subtractInPlace = false;
    CLayer* renamed = nullptr;
};

class LayerPaletteFixture : public ::testing::Test {
protected:
    // Compiling happens once per suite rather than once per test. The handle is static because
    // these functions run without a fixture object.
    static void SetUpTestSuite() { resources = OpenPaletteResources(); }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, but GoogleTest still runs TearDown.
        ASSERT_NE(resources, kResFileNotOpened);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(true);
        toolbox::ForgetLastAlert();
        UseResFile(resources);
        ClearPreferences();
        CThread::Initialise();
        CTimeStamp::InitTimeStamps();
        application = std::make_unique<CApplication>(0, 1000, 500, 200);
        // The modal dialogs of the palette take their events through it.
        application->MakeSwitchboard();
        gDesktop = new CDesktop(application.get());
        // The global is borrowed for the test; TearDown deletes the replacement and puts this one
        // back.
        savedBartender = gBartender;
        gBartender = new CBartender(0);
        // Installed before the director exists and removed only after it is deleted, so the
        // palette has the scripted operations throughout its life.
        MLayerOperations::Install(&operations);
        docker = new CDocker(application.get(), 2, kDockWindow);
        director = new CLayerManagerDirector(application.get(), docker);
    }

    void TearDown() override
    {
        // The director goes first, while the application and docker it was constructed with still
        // exist.
        delete director;
        director = nullptr;
        MLayerOperations::Install(nullptr);
        application.reset();
        documents.clear();
        delete docker;
        docker = nullptr;
        delete gBartender;
        gBartender = savedBartender;
        delete gDesktop;
        gDesktop = nullptr;
        ClearPreferences();
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
        toolbox::ForgetLastAlert();
    }

    // A document of count 32-bit layers named "L1" ... from the top, in a window of its own.
    CBenchMainDocument* MakeDocument(int count, const char* name = "Image", short width = 40, short height = 30)
    {
        // The fixture owns the document, so the returned pointer is good until TearDown. The
        // palette is not told about it; that takes a call to Activate.
        documents.push_back(std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr));
        CBenchMainDocument* document = documents.back().get();
        Str255 title;
        CopyCStringToPascal(name, title);
        document->ChangeName(title);
        // Rect runs top, left, bottom, right. The document is already in the list, so the first
        // window spans 320 to 520 across and the second 340 to 540, each shifted by 20.
        Rect bounds { 80, short(300 + 20 * documents.size()), 280, short(500 + 20 * documents.size()) };
        auto* window = new CWindow(kDocumentWindowClass, bounds, title, document);
        document->SetWindow(window);
        CLayerManager* manager = document->GetLayerManager();
        for (int n = 1; n <= count; ++n)
            AppendLayer(manager, ("L" + std::to_string(n)).c_str(), kImageLayer, 32);
        return document;
    }

    // A new layer at the bottom of the list.
    static CLayer* AppendLayer(CLayerManager* manager, const char* name, short type, short depth)
    {
        Str255 text;
        CopyCStringToPascal(name, text);
        CLayer* layer = manager->AddNewLayer(type, depth, text, true);
        // Positions count from 1, so the count, taken after the addition, is the bottom place: a
        // layer added to three others moves to position 4.
        manager->GetLayerList()->MoveItemToIndex(manager->GetLayerPosition(layer), manager->CountLayers());
        return layer;
    }

    // A new layer at the top of the list.
    static CLayer* AddLayer(CLayerManager* manager, const char* name, short type, short depth)
    {
        CLayer* layer = AppendLayer(manager, name, type, depth);
        manager->GetLayerList()->MoveItemToIndex(manager->GetLayerPosition(layer), 1);
        return layer;
    }

    void Activate(CBenchMainDocument* document)
    {
        // The change record lives on this stack frame, so a listener must not keep its address
        // after the broadcast.
        CDoranthApp::DocumentChange change { document, nullptr };
        application->BroadcastChange(CLayerManagerDirector::kDocumentActivated, &change);
    }

    CLayerManagerPane* Pane() const { return director->GetPane(); }
    // Names, Select and Nth go through this without a null check, so a document has to be active
    // before they are called.
    CLayerManager* Manager() const { return director->GetLayerManager(); }

    // The layers' names from the top, as "a b c".
    std::string Names() const
    {
        std::string text;
        for (long n = 1; n <= Manager()->CountLayers(); ++n) {
            CBetterString name;
            Manager()->GetNthLayer(n)->GetLayerName(name);
            text += (n > 1 ? " " : "") + std::string(name);
        }
        return text;
    }

    // Selects exactly the layers at these 1-based positions.
    void Select(const std::vector<long>& positions)
    {
        // Clearing first makes the result independent of the earlier selection; an empty list
        // therefore leaves nothing selected.
        Manager()->UnhiliteAllLayers();
        for (long position : positions)
            Manager()->GetNthLayer(position)->Select();
        // Sent once after the whole change, so listeners hear of the final selection and not of
        // each step.
        Manager()->BroadcastHiliteChange();
    }

    CLayer* Nth(long n) const { return Manager()->GetNthLayer(n); }

    static constexpr short kDockWindow = 130;
    // Starts as not opened, which is also what a failed opening is checked against, so
    // TearDownTestSuite closes only a file that was opened.
    static inline ResFileRefNum resources = kResFileNotOpened;
    std::unique_ptr<CApplication> application;
    std::vector<std::unique_ptr<CBenchMainDocument>> documents;
    CDocker* docker = nullptr;
    CLayerManagerDirector* director = nullptr;
    CBartender* savedBartender = nullptr;
    ScriptedOperations operations;
};

} // namespace layer_palette_test
