// The assembled program with every bundle of its Plugins folder, run headless as a user runs it: every menu item
// that a plug-in installs is where it belongs, enabled when the document in front allows it, and its command opens
// its dialog or runs on a small document without an alert or an error in the session log; and documents opened
// from the command line are closed at a quit without an alert.

#include "ScriptedApplication.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/FileDrops.h"
#include "toolbox/ui/Windows.h"
#include "views/CAbstractText.h"
#include <fstream>

#include "ProgramRun.h"
#include "app/CSessionLog.h"
#include "controls/CArrowField.h"
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CMiniMBarPane.h"
#include "controls/CMyStringListBox.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilter.h"
#include "files/CFileFilterList.h"
#include "files/CFileFilterManager.h"
#include "files/tests/LiffDocumentTestSupport.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStringTable.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/MState.h"
#include "plugin-host/MStateSaver.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/MStateStrategy.h"
#include "support/ExternalTools.h"
#include "support/PeerProcess.h"
#include "support/SerialAssignment.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/CDirector.h"
#include "views/CView.h"
#include "views/CWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The documents a row of the table needs in front.
enum class Front {
    kNoDocument, // no image window at all
    kStack, // a z-stack of six deep grey layers
    kBinary // a grey layer and two binary layers
};

// What choosing the item must do.
enum class Expect {
    kDisabled, // the item is there but cannot be chosen
    kDialog, // its dialog opens (and is cancelled)
    kRuns // it does its work at once: no dialog is needed
};

struct Row {
    std::vector<std::string> path; // menu title, [submenu item,] item text
    const char* plugIn;
    Front front;
    int selected; // the layers selected from the top; 0 selects all
    Expect expect;
};

// Every item the plug-ins install in the menu bar. The texts are the plug-ins' own, the menus those the plug-ins'
// descriptions name: menu 130 is Acquire, 400 Process, 8960 Layers; the host has no menu 145, so the
// selection command goes to Image. No grabber is chosen, so the acquisition commands but set-up stay disabled.
const std::vector<Row>& Table()
{
    static const std::vector<Row> rows = {
        { { "Acquire", "Ratio…" }, "Ratioing", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Acquire", "FRET…" }, "FRET", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Show Colocalisation" }, "Colocalisation", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Update Colocalisation" }, "Colocalisation", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Show Measurements" }, "measure-pro", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Start Recording" }, "measure-pro", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Show Image Notes" }, "image-notes", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Iterative Deconvolution…" }, "volume-restore", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Haze Removal…" }, "Deconvolution", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "3-D Projection…" }, "stack-projector", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Flip Horizontally" }, "image-effects-kit", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Filters", "Kernel Filter…" }, "Filters", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Filters", "Median Filter…" }, "Filters", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Boolean Operations…" }, "binary-morphology", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Erosion and Dilation…" }, "binary-morphology", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Process", "Density Slicing…" }, "density-slicer", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Layers", "Split Channels…" }, "channel-splitter", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Layers", "Interpolate Layers…" }, "layer-interpolate", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Layers", "Volume Slicer…" }, "volume-slicer", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Layers", "Density Calibration…" }, "density-calibrate", Front::kNoDocument, 0, Expect::kDisabled },
        { { "Acquire", "Video Set-up…" }, "capture-hub", Front::kNoDocument, 0, Expect::kDialog },
        { { "Windows", "Stage Points" }, "xy-stage", Front::kNoDocument, 0, Expect::kRuns },
        { { "File", "Task Runner…" }, "task-runner", Front::kNoDocument, 0, Expect::kRuns },

        { { "Acquire", "Video Set-up…" }, "capture-hub", Front::kStack, 0, Expect::kDialog },
        { { "Acquire", "Time-lapse Capture…" }, "capture-hub", Front::kStack, 0, Expect::kDisabled },
        { { "Acquire", "Z-stack Acquisition…" }, "capture-hub", Front::kStack, 0, Expect::kDisabled },
        { { "Acquire", "Multi-channel Z-stack Acquisition…" }, "capture-hub", Front::kStack, 0, Expect::kDisabled },
        { { "Acquire", "Multi-channel Time-lapse Acquisition…" }, "capture-hub", Front::kStack, 0, Expect::kDisabled },
        { { "Acquire", "Ratio…" }, "Ratioing", Front::kStack, 2, Expect::kDialog },
        { { "Acquire", "FRET…" }, "FRET", Front::kStack, 3, Expect::kDialog },
        { { "Process", "Show Colocalisation" }, "Colocalisation", Front::kStack, 2, Expect::kRuns },
        { { "Process", "Update Colocalisation" }, "Colocalisation", Front::kStack, 2, Expect::kRuns },
        { { "Process", "Show Measurements" }, "measure-pro", Front::kStack, 0, Expect::kRuns },
        { { "Process", "Start Recording" }, "measure-pro", Front::kStack, 0, Expect::kRuns },
        { { "Process", "Show Image Notes" }, "image-notes", Front::kStack, 0, Expect::kRuns },
        { { "Image", "Selection to 1-bit Layer" }, "measure-pro", Front::kStack, 0, Expect::kRuns },
        { { "Process", "Iterative Deconvolution…" }, "volume-restore", Front::kStack, 0, Expect::kDialog },
        { { "Process", "Haze Removal…" }, "Deconvolution", Front::kStack, 0, Expect::kDialog },
        { { "Process", "3-D Projection…" }, "stack-projector", Front::kStack, 0, Expect::kDialog },
        { { "Process", "Flip Horizontally" }, "image-effects-kit", Front::kStack, 0, Expect::kRuns },
        { { "Process", "Flip Vertically" }, "image-effects-kit", Front::kStack, 0, Expect::kRuns },
        { { "Process", "Turn Selection Clockwise" }, "image-effects-kit", Front::kStack, 0, Expect::kDisabled },
        { { "Process", "Turn Selection Anticlockwise" }, "image-effects-kit", Front::kStack, 0, Expect::kDisabled },
        { { "Process", "Filters", "Kernel Filter…" }, "Filters", Front::kStack, 0, Expect::kDialog },
        { { "Process", "Filters", "Median Filter…" }, "Filters", Front::kStack, 0, Expect::kDialog },
        { { "Process", "Boolean Operations…" }, "binary-morphology", Front::kStack, 0, Expect::kDisabled },
        { { "Process", "Density Slicing…" }, "density-slicer", Front::kStack, 0, Expect::kDialog },
        { { "Process", "Density Slicing…" }, "density-slicer", Front::kStack, 3, Expect::kDialog },
        { { "Layers", "Split Channels…" }, "channel-splitter", Front::kStack, 0, Expect::kDialog },
        { { "Layers", "Interpolate Layers…" }, "layer-interpolate", Front::kStack, 2, Expect::kDialog },
        { { "Layers", "Volume Slicer…" }, "volume-slicer", Front::kStack, 0, Expect::kDialog },
        { { "Layers", "Density Calibration…" }, "density-calibrate", Front::kStack, 0, Expect::kDialog },
        { { "Layers", "Density Calibration…" }, "density-calibrate", Front::kStack, 3, Expect::kDialog },

        { { "Process", "Boolean Operations…" }, "binary-morphology", Front::kBinary, 0, Expect::kDialog },
        { { "Process", "Erosion and Dilation…" }, "binary-morphology", Front::kBinary, 0, Expect::kDialog },
    };
    return rows;
}

std::string PathText(const std::vector<std::string>& path)
{
    std::string text;
    for (const std::string& step : path)
        text += (text.empty() ? "" : " > ") + step;
    return text;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// A small LIFF document of the layers (depth 1: a binary layer) in the folder.
std::string WriteFixture(const std::string& folder, const char* name, const std::vector<short>& depths)
{
    // Even sides: the deconvolution asks for them.
    liff_test::Document document(nullptr, 40, 24);
    int seed = 1;
    for (short depth : depths) {
        auto* layer = new CLayer(document.Manager(), depth == 1 ? kMarkerLayer : kImageLayer, depth);
        document.Manager()->AddLayer(layer);
        layer->SetLayerName(CBetterString((std::string("layer ") + std::to_string(seed)).c_str()));
        liff_test::FillLayer(layer, seed++);
    }
    liff_test::Save(document, files_test::SpecOf(folder, name));
    return folder + "/" + name;
}

std::vector<std::string> WriteFixtures()
{
    const std::string folder = quorvex_test::TestHome().MakeFolder("documents");
    return { WriteFixture(folder, "stack.liff", { 12, 12, 12, 12, 12, 12 }),
        WriteFixture(folder, "binary.liff", { 12, 1, 1 }) };
}

CBenchMainDocument* Open(ScriptedApplication& application, const std::string& path)
{
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    MFileSpec spec(ref);
    application.OpenDocument(&spec);
    application.Pump(5);
    return application.GetDocIfFileOpen(spec);
}

// The document in front with its top layers selected (0: all of them).
void BringForward(ScriptedApplication& application, CBenchMainDocument* document, int selected)
{
    CLayerManager* manager = document->GetLayerManager();
    int n = 0;
    for (CLayer* layer = manager->GetTopLayer(); layer; layer = manager->GetNextLayer(layer), ++n) {
        if (selected == 0 || n < selected)
            layer->Select();
        else
            layer->Deselect();
    }
    document->GetWindow()->Select();
    application.Pump(3);
}

// Closes the image documents without saving what the commands changed.
void CloseEveryDocument(ScriptedApplication& application)
{
    for (long n = application.CountDirectors(); n >= 1; --n) {
        if (auto* document = dynamic_cast<CBenchMainDocument*>(application.GetDirectors()->NthItem(n))) {
            document->SetChanged(false);
            document->Close(false);
        }
    }
    application.Pump(3);
}

// What is wrong with the row's item; nothing when it is as the table says.
std::vector<std::string> Problems(ScriptedApplication& application, const Row& row)
{
    const size_t alerts = application.Alerts().size();
    const size_t errors = application.LoggedErrors().size();
    const ScriptedApplication::Choice choice = application.Choose(row.path);
    if (!choice.present)
        return { "is in no menu; " + row.path[0] + " holds:" + Joined(choice.menuItems) };
    std::vector<std::string> problems;
    if (choice.enabled != (row.expect != Expect::kDisabled))
        problems.emplace_back(choice.enabled ? "is enabled" : "is disabled");
    if (row.expect == Expect::kDialog && choice.enabled && choice.dialogs.empty())
        problems.push_back("opened no dialog; in front: " + choice.frontWindow);
    const std::vector<std::string>& shown = application.Alerts();
    if (shown.size() != alerts)
        problems.push_back("alerted:" + Joined(std::vector<std::string>(shown.begin() + long(alerts), shown.end())));
    const std::vector<std::string>& logged = application.LoggedErrors();
    if (logged.size() != errors)
        problems.push_back("logged:" + Joined(std::vector<std::string>(logged.begin() + long(errors), logged.end())));
    return problems;
}

void CheckRow(ScriptedApplication& application, const Row& row)
{
    const std::vector<std::string> problems = Problems(application, row);
    if (!problems.empty())
        ADD_FAILURE() << PathText(row.path) << " (" << row.plugIn << ")" << Joined(problems);
}

ScriptedApplication::Script gScript;
ScriptedApplication* gScripted = nullptr;

// The program run with the script; the application object, as the program's, lives on after the run.
ScriptedApplication& RunScripted(const std::vector<std::string>& files, ScriptedApplication::Script script)
{
    unsetenv("DISPLAY");
    // Whatever the script's checks found, the program is asked to quit afterwards, as a script would.
    gScript = [script = std::move(script)](ScriptedApplication& application) {
        script(application);
        toolbox::PostQuitAppleEventToSelf();
    };
    const int status = RunProgram(files, [] {
        gScripted = new ScriptedApplication(gScript);
        return static_cast<CDoranthApp*>(gScripted);
    });
    EXPECT_EQ(status, 0);
    return *gScripted;
}

TEST(WholeProgramTest, EveryMenuItemOfThePlugInsIsThereAndWorksOnASmallDocument)
{
    const std::vector<std::string> fixtures = WriteFixtures();
    std::vector<std::string> startUpAlerts, startUpErrors;
    size_t alerts = 0, errors = 0;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        startUpAlerts = application.Alerts();
        startUpErrors = application.LoggedErrors();
        CloseEveryDocument(application);
        CBenchMainDocument* stack = nullptr;
        CBenchMainDocument* binary = nullptr;
        for (const Row& row : Table()) {
            if (row.front != Front::kNoDocument && !stack) {
                stack = Open(application, fixtures[0]);
                binary = Open(application, fixtures[1]);
                ASSERT_TRUE(stack && binary) << "the fixture documents do not open";
            }
            if (row.front == Front::kStack)
                BringForward(application, stack, row.selected);
            else if (row.front == Front::kBinary)
                BringForward(application, binary, row.selected);
            CheckRow(application, row);
        }
        CloseEveryDocument(application);
        alerts = application.Alerts().size();
        errors = application.LoggedErrors().size();
    });
    EXPECT_TRUE(startUpAlerts.empty()) << "at start-up:" << Joined(startUpAlerts);
    EXPECT_TRUE(startUpErrors.empty()) << "at start-up:" << Joined(startUpErrors);
    EXPECT_EQ(program.Alerts().size(), alerts) << "at the quit:" << Joined(program.Alerts());
    EXPECT_EQ(program.LoggedErrors().size(), errors) << "at the quit:" << Joined(program.LoggedErrors());
}

// The menus that the plug-ins fill neither start nor end with a separator, nor show two in a row.
TEST(WholeProgramTest, ThePlugInsMenusHaveSeparatorsOnlyBetweenGroups)
{
    std::map<std::string, std::vector<std::string>> menus;
    RunScripted({}, [&](ScriptedApplication& application) {
        for (const char* title : { "Acquire", "Process", "Layers" })
            menus[title] = application.ItemsOf(title);
    });
    for (const auto& [title, items] : menus) {
        ASSERT_FALSE(items.empty()) << title << " is not in the bar";
        EXPECT_NE(items.front(), "-") << title << " starts with a separator:" << Joined(items);
        EXPECT_NE(items.back(), "-") << title << " ends with a separator:" << Joined(items);
        for (size_t n = 1; n < items.size(); ++n)
            EXPECT_FALSE(items[n] == "-" && items[n - 1] == "-") << title << " has two separators:" << Joined(items);
    }
}

// Ctrl+Q right after two documents were opened from the command line, nothing changed in them.
TEST(WholeProgramTest, DocumentsOpenedFromTheCommandLineCloseWithoutAnAlertAtQuit)
{
    const std::vector<std::string> fixtures = WriteFixtures();
    size_t opened = 0;
    ScriptedApplication& program = RunScripted(fixtures, [&](ScriptedApplication& application) {
        for (const std::string& path : fixtures) {
            FSRef ref;
            toolbox::FSRefOfPath(path, &ref);
            opened += application.GetDocIfFileOpen(MFileSpec(ref)) ? 1 : 0;
        }
        enum : UInt16 { kKeyQ = 12 };
        toolbox::PostKey(kKeyQ, cmdKey);
    });
    EXPECT_EQ(opened, fixtures.size());
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A PICT file of netpbm's ppmtopict, a JPEG file of libjpeg-turbo's cjpeg and a CMYK JPEG of ImageMagick open in the
// program, each as a document whose top layer has the picture's size, without an alert.
TEST(WholeProgramTest, APictAndAJpegFileOpenAsDocuments)
{
    if (!quorvex_test::HaveTool("convert") || !quorvex_test::HaveTool("ppmtopict") || !quorvex_test::HaveTool("cjpeg"))
        GTEST_SKIP() << "ImageMagick, netpbm or libjpeg-turbo-progs is missing";
    const std::string folder = quorvex_test::TestHome().MakeFolder("pictures");
    quorvex_test::CommandOutput("convert -size 16x8 gradient:red-blue -colors 16 '" + folder + "/in.ppm'; ppmtopict '"
        + folder + "/in.ppm' > '" + folder + "/three.pict' 2>/dev/null; cjpeg '" + folder + "/in.ppm' > '" + folder
        + "/three.jpg'; convert '" + folder + "/in.ppm' -colorspace CMYK '" + folder + "/three-cmyk.jpg'");
    std::vector<long> widths;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        for (const char* name : { "/three.pict", "/three.jpg", "/three-cmyk.jpg" }) {
            CBenchMainDocument* document = Open(application, folder + name);
            Rect bounds = {};
            if (document)
                document->GetLayerManager()->GetTopLayer()->GetLayerBounds(&bounds);
            widths.push_back(document ? bounds.right - bounds.left : -1);
        }
        CloseEveryDocument(application);
    });
    EXPECT_EQ(widths, std::vector<long>({ 16, 16, 16 }));
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A movie that ffmpeg makes, a sound track first and the video second, opens in the program as a document of one
// layer a frame, each stamped with its frame's time, and saves again as a movie ffprobe reads, without an alert.
TEST(WholeProgramTest, AMovieOfFfmpegOpensAsADocumentOfTimedFrames)
{
    if (!quorvex_test::HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is missing";
    const std::string folder = quorvex_test::TestHome().MakeFolder("movies");
    quorvex_test::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=1 -f lavfi -i "
                                "testsrc=size=24x16:rate=4:duration=0.7 -map 0:a -map 1:v -c:a pcm_s16be -c:v png "
                                "-video_track_timescale 600 '"
        + folder + "/clip.mov'");
    std::string names;
    SInt64 step = 0;
    bool keptFile = false;
    std::string title;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CBenchMainDocument* document = Open(application, folder + "/clip.mov");
        if (document) {
            CLayerManager* manager = document->GetLayerManager();
            for (long n = 1; n <= manager->CountLayers(); ++n) {
                CBetterString name;
                manager->GetNthLayer(n)->GetLayerName(name);
                names += std::string(name.View()) + ";";
            }
            SInt64 first = 0;
            SInt64 second = 0;
            manager->GetNthLayer(1)->GetTimeStamp()->GetMicroseconds(&first);
            manager->GetNthLayer(2)->GetTimeStamp()->GetMicroseconds(&second);
            step = second - first;
            CFileFilterList& filters = gFileFilterManager->GetFilters();
            for (long n = 1; n <= filters.GetNumItems(); ++n) {
                if (filters.NthItem(n)->GetSavedFileType(nullptr) == 'MooV')
                    gFileFilterManager->SelectAFileType(filters.NthItem(n)->GetFileType());
            }
            FSRef folderRef;
            toolbox::FSRefOfPath(folder, &folderRef);
            gFileFilterManager->DoSaveAs(document, MFileSpec(MFileSpec(folderRef), CBetterString("saved.mov")));
            // The movie saved is an export: the document keeps the file it was opened from and its name.
            keptFile = document->GetFile() && document->GetFile()->GetName() == CBetterString("clip.mov");
            title = std::string(document->GetName().View());
        }
        CloseEveryDocument(application);
    });
    // The capture hub adds its live video layer to every new document.
    EXPECT_EQ(names, "Frame 1;Frame 2;Frame 3;Live Video;");
    EXPECT_EQ(step, 250000);
    EXPECT_TRUE(keptFile);
    EXPECT_EQ(title, "clip");
    EXPECT_EQ(quorvex_test::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of "
                                          "csv=p=0 '"
                  + folder + "/saved.mov'"),
        "3\n");
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// An H.264 movie as ffmpeg makes it by default, its frames stored out of their order (B-frames), opens in the
// program as one layer a frame in the order they are shown, stamped with the times ffprobe gives, every frame read.
TEST(WholeProgramTest, AnH264MovieWithBFramesOpensInTheOrderItsFramesAreShown)
{
    if (!quorvex_test::HaveTool("ffmpeg") || !quorvex_test::HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is missing";
    const std::string folder = quorvex_test::TestHome().MakeFolder("coded");
    const std::string path = folder + "/coded.mov";
    quorvex_test::CommandOutput("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=48x32:rate=10 -frames:v 8 "
                                "-pix_fmt yuv420p -c:v libx264 '"
        + path + "'");
    std::vector<SInt64> expected;
    for (const std::string& line : quorvex_test::CommandOutputLines("ffprobe -v error -select_streams v:0 "
             "-show_entries frame=best_effort_timestamp -of default=nw=1:nk=1 '" + path + "'"))
        expected.push_back(std::stoll(line) * 1000000 / 10240); // ffmpeg's time base for 10 frames a second
    std::vector<SInt64> stamps;
    std::vector<bool> drawn;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CBenchMainDocument* document = Open(application, path);
        if (!document)
            return;
        CLayerManager* manager = document->GetLayerManager();
        SInt64 first = 0;
        manager->GetNthLayer(1)->GetTimeStamp()->GetMicroseconds(&first);
        for (long n = 1; n < manager->CountLayers(); ++n) { // the last is the capture hub's live video
            CLayer* layer = manager->GetNthLayer(n);
            SInt64 stamp = 0;
            layer->GetTimeStamp()->GetMicroseconds(&stamp);
            stamps.push_back(stamp - first);
            CLayerLocker pass(layer, false);
            CGWorld* image = layer->GetImage();
            CGWLocker lock(image, false);
            // testsrc has no black row: a frame that was not read would be one.
            UInt32 any = 0;
            for (long x = 0; x < 48; ++x)
                any |= toolbox::LoadPixel32(reinterpret_cast<const UInt8*>(image->GetBaseAddress()) + 4 * x);
            drawn.push_back(any != 0);
        }
        CloseEveryDocument(application);
    });
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(stamps, expected);
    EXPECT_EQ(drawn, std::vector<bool>(8, true));
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// Lets the program run until its session log holds the information line (or about 400 passes went by): the
// information lines then.
// The DIG-16 grabber of the Snapper bundle made the acquisition manager's current one, with its inputs; the
// manager's own spare grabber is made current again at the end.
class CurrentDIG16Grabber {
public:
    explicit CurrentDIG16Grabber(ScriptedApplication& application)
    {
        CPlugIn* snapper = application.GetPlugInManager()->GetPlugInSignature('SNAP');
        hub = application.GetPlugInManager()->GetPlugInSignature('VMGR');
        if (!snapper || !hub)
            return;
        TGetGrabberInfo dig16 = { 1, nullptr }, other = { 1, nullptr };
        snapper->CallPlugIn(kCaptureMsgGetGrabber, &dig16);
        hub->CallPlugIn(kCaptureMsgGetGrabber, &other);
        grabber.reset(dig16.grabber);
        spare = other.grabber;
        if (grabber && spare) {
            hub->CallPlugIn(kSetCurrentGrabber, grabber.get());
            grabber->GetInputList(&inputs, nullptr);
        }
    }
    ~CurrentDIG16Grabber()
    {
        if (hub && spare)
            hub->CallPlugIn(kSetCurrentGrabber, spare);
    }
    bool Ready() const { return grabber && spare; }
    // Chooses the model by name; false when it is not offered.
    bool Choose(const char* model)
    {
        CBetterString name(model);
        const short input = short(inputs.FindString(&name));
        grabber->SetInput(input);
        return input > 0 && grabber->GetInput() == input;
    }

    enum : long { kSetCurrentGrabber = 10911 };
    CPlugIn* hub = nullptr;
    std::unique_ptr<CFrameGrabber> grabber;
    CFrameGrabber* spare = nullptr;
    CStringTable inputs;
};

std::vector<std::string> PumpUntilLogged(ScriptedApplication& application, const std::string& line)
{
    std::vector<std::string> info;
    const auto logged = [&] {
        info.clear();
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n) {
            if (gSessionLog->GetMessage(n)->GetLevel() == 1024)
                info.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
        }
        return std::find(info.begin(), info.end(), line) != info.end();
    };
    for (int pass = 0; pass < 400 && !logged(); ++pass)
        application.Pump(1);
    return info;
}

// The camera plug-ins over the simulated vendor libraries: each grabber is registered with the acquisition manager
// as the program starts, and its library's line is logged; the Snapper boards the machine has not are not present,
// which is no failure.
TEST(WholeProgramTest, TheCamerasOfTheVendorLibrariesAreRegistered)
{
    const std::vector<std::string> expected = { "Registered the frame grabber Photometrics PVCAM.",
        "PVCAM library 2.7.1, 1 camera(s) found.", "Registered the frame grabber Zeiss AxioCam.",
        "AxioCam: colour camera, type 3, serial number 31415.", "Registered the frame grabber SPOT Camera.",
        "SPOT camera SPOT Flex (RT), serial 2718, firmware 3.1.", "Registered the frame grabber Snapper DIG-16.",
        "The frame grabber Snapper-24 is not present.", "The frame grabber Snapper-8 is not present." };
    std::vector<std::string> info, all;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        for (const std::string& line : expected)
            info = PumpUntilLogged(application, line);
        for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n)
            all.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
    });
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    for (const std::string& line : all)
        EXPECT_EQ(line.find("could not be registered"), std::string::npos) << line;
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A Ludl controller on its line (the emulator on a pseudo-terminal, the line stored as the serial page stores it):
// the program logs its firmware and that of the card it has as the device managers start.
TEST(WholeProgramTest, ALudlControllerOnItsLineComesOnlineWithItsCards)
{
    quorvex_test::PeerProcess emulator({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/ludl-devices/tests/ludl_controller.py", "--cards", "2", "--quiet" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("ludl 0 'Ludl' 9600 0 0 3 0 " + emulator.path);
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        info = PumpUntilLogged(application, "The Ludl controller of controller 1 has firmware MAC5000 1.20.");
    });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const char* line : { "The Ludl controller of controller 1 has firmware MAC5000 1.20.",
             "The Ludl focus drive of controller 1 has firmware 4.200.",
             "The Ludl filter-wheel card 2 of controller 1 has firmware 4.200." })
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A Prior controller just switched on (at 9600 baud) on its line, the emulator on a pseudo-terminal: the program
// moves it to 38400 baud, and logs its identity, its stage and its filter wheel as the device managers start.
TEST(WholeProgramTest, APriorControllerOnItsLineIsMovedTo38400BaudAndLogged)
{
    quorvex_test::PeerProcess emulator({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/zephra-controller/tests/prior_controller.py", "--quiet" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("PRIR 0 'Prior' 38400 2 0 3 0 " + emulator.path);
    const std::string identity = "Prior controller PROSCAN, VERSION 1.48 COMPILED MAR 10 2010, serial number 70123.";
    std::vector<std::string> info;
    ScriptedApplication& program
        = RunScripted({}, [&](ScriptedApplication& application) { info = PumpUntilLogged(application, identity); });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const std::string& line : { identity, std::string("Prior stage H112, travel 100 by 75 mm."),
             std::string("Prior filter wheel 1: HF110 with 10 positions.") })
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The Zephra 2 box, unprogrammed, on the simulated USB host: it is given its firmware and comes back programmed,
// and the monochromator and the fine focus on its analogue outputs reach their managers.
TEST(WholeProgramTest, TheSimulatedZephraBoxIsProgrammedAndItsOutputsReachTheirManagers)
{
    setenv("QUORVEX_USB", "simulated:raw", 1);
    const std::vector<std::string> expected
        = { "Found the monochromator Zephra Hardware.", "Found the Microfocus device Zephra Fine Focus." };
    std::vector<std::string> info;
    ScriptedApplication& program
        = RunScripted({}, [&](ScriptedApplication& application) { info = PumpUntilLogged(application, expected[1]); });
    unsetenv("QUORVEX_USB");
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The Snapper board library finds its simulated DIG-16 board: the acquisition manager registers the board's grabber
// from the Snapper bundle's list at start-up, with a camera script on the board's serial line, and nothing fails.
TEST(WholeProgramTest, TheSnapperDIG16BoardGivesTheAcquisitionManagerItsGrabber)
{
    quorvex_test::PeerProcess camera({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/snapper-camera/tests/hamamatsu_camera.py", "--quiet" });
    ASSERT_FALSE(camera.path.empty());
    setenv("QUORVEX_SNAPPER_BOARDS", ("dig16=" + camera.path).c_str(), 1);
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        info = PumpUntilLogged(application, "Registered the frame grabber Snapper DIG-16.");
    });
    unsetenv("QUORVEX_SNAPPER_BOARDS");
    EXPECT_NE(std::find(info.begin(), info.end(), "Registered the frame grabber Snapper DIG-16."), info.end())
        << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The ORCA-ER, C4742-95 and C4880 chosen on the DIG-16 grabber with a camera script on the board's serial line: each
// takes its exposure and binning over the line (the ORCA-ER its light mode, one saved state), the C4880-9x and -0x
// their exposure, a frame of the C4880 is captured through the acquisition manager, and one of the C4742 colour camera
// comes in colour with its green balance.
TEST(WholeProgramTest, TheHamamatsuModelsOnTheDIG16BoardTakeTheirSettingsAndCapture)
{
    enum : long { kExposure = 6, kBinning = 17, kLightMode = 23, kCaptureFrame = 10922, kSetCurrentGrabber = 10911 };
    enum : long { kGreenBalance = 15 };
    long strategies = 0, coloured = 0;
    quorvex_test::PeerProcess camera({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/snapper-camera/tests/c4880_camera.py", "--quiet" });
    ASSERT_FALSE(camera.path.empty());
    setenv("QUORVEX_SNAPPER_BOARDS", ("dig16=" + camera.path).c_str(), 1);
    std::vector<std::string> chosen;
    std::vector<double> values;
    std::vector<UInt16> corner;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CPlugIn* snapper = application.GetPlugInManager()->GetPlugInSignature('SNAP');
        CPlugIn* hub = application.GetPlugInManager()->GetPlugInSignature('VMGR');
        ASSERT_TRUE(snapper && hub);
        TGetGrabberInfo dig16 = { 1, nullptr }, spare = { 1, nullptr };
        snapper->CallPlugIn(kCaptureMsgGetGrabber, &dig16);
        hub->CallPlugIn(kCaptureMsgGetGrabber, &spare);
        ASSERT_TRUE(dig16.grabber && spare.grabber);
        std::unique_ptr<CFrameGrabber> grabber(dig16.grabber);
        hub->CallPlugIn(kSetCurrentGrabber, grabber.get());
        CStringTable inputs;
        grabber->GetInputList(&inputs, nullptr);
        for (const char* model : { "Hamamatsu ORCA-ER", "Hamamatsu C4742-95", "Hamamatsu C4880" }) {
            CBetterString name(model);
            const short input = short(inputs.FindString(&name));
            grabber->SetInput(input);
            chosen.emplace_back(input > 0 && grabber->GetInput() == input ? model : "");
            if (chosen.size() == 1) {
                grabber->SetControlValue(kLightMode, 1);
                values.push_back(grabber->GetControlValue(kLightMode));
                for (long n = 1; n <= MStateSaverManager::sStateSaver->GetNumItems(); ++n)
                    strategies += MStateSaverManager::sStateSaver->NthItem(n)->GetName() == "ORCA-ER Light Mode";
            }
            grabber->SetControlValue(kExposure, 100);
            grabber->SetControlValue(kBinning, 2);
            values.push_back(grabber->GetControlValue(kExposure));
            values.push_back(grabber->GetControlValue(kBinning));
        }
        for (const char* model : { "Hamamatsu C4880-9x", "Hamamatsu C4880-0x" }) {
            CBetterString name(model);
            const short input = short(inputs.FindString(&name));
            grabber->SetInput(input);
            grabber->SetControlValue(kExposure, 75500);
            values.push_back(grabber->GetControlValue(kExposure));
        }
        CBetterString colourModel("Hamamatsu C4742 colour");
        grabber->SetInput(short(inputs.FindString(&colourModel)));
        grabber->SetControlValue(kGreenBalance, 10);
        values.push_back(grabber->GetControlValue(kGreenBalance));
        Rect colourBounds = { 0, 0, 16, 16 };
        CGWorld colourFrame(&colourBounds, 32, nullptr, 0);
        hub->CallPlugIn(kCaptureFrame, &colourFrame);
        for (long y = 0; y < 16; ++y)
            for (long x = 0; x < 16; ++x) {
                const RGBColor pixel = colourFrame.GetColourValueOfPixel(x, y);
                coloured += pixel.red != pixel.green || pixel.green != pixel.blue;
            }
        CBetterString captured("Hamamatsu C4880");
        grabber->SetInput(short(inputs.FindString(&captured)));
        Rect bounds = { 0, 0, 16, 16 };
        CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
        hub->CallPlugIn(kCaptureFrame, &image);
        CGWLocker lock(image, false);
        const auto* pixels = reinterpret_cast<const UInt16*>(*image.GetPixels());
        corner.assign(pixels, pixels + 4);
        hub->CallPlugIn(kSetCurrentGrabber, spare.grabber);
    });
    unsetenv("QUORVEX_SNAPPER_BOARDS");
    EXPECT_EQ(chosen, (std::vector<std::string> { "Hamamatsu ORCA-ER", "Hamamatsu C4742-95", "Hamamatsu C4880" }));
    EXPECT_EQ(values, (std::vector<double> { 1, 100, 2, 100, 2, 100, 2, 75500, 75500, 10 }));
    EXPECT_EQ(strategies, 1) << "the ORCA-ER light mode is one saved state";
    EXPECT_GT(coloured, 0) << "the colour camera's frame is not grey";
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_NE(corner[0], corner[1]) << "the test pattern, not an empty frame";
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The grabber's set-up panel of the current camera in a window of its own: the numbers of its pop-ups, arrow
// fields and check boxes, whether the low-noise box's command is taken, and whether another one is.
std::vector<long> PMIPanel(ScriptedApplication& application, CFrameGrabber& grabber)
{
    enum : long { kLowNoiseCommand = 16509, kOtherCommand = 16530 };
    auto* director = new CDirector(&application);
    auto* window = new CWindow(kDocumentWindowClass, Rect { 40, 40, 200, 340 }, nullptr, director);
    auto* pane = new CPane(window, window, 300, 160, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    grabber.SetupDialogPane(pane);
    std::vector<long> found(3, 0);
    for (long n = 1; n <= pane->CountSubviews(); ++n) {
        CView* view = pane->GetNthSubview(n);
        found[0] += dynamic_cast<CFixedWidthPopupPane*>(view) != nullptr;
        found[1] += dynamic_cast<CArrowField*>(view) != nullptr;
        found[2] += dynamic_cast<CCheckBox*>(view) != nullptr;
    }
    found.push_back(grabber.DoSetupDialogCommand(kLowNoiseCommand));
    found.push_back(grabber.DoSetupDialogCommand(kOtherCommand));
    grabber.TearDownDialogPane();
    delete window;
    director->Close(true);
    return found;
}

// The Xillix PMI camera (its binary script on the DIG-16 board's serial line) and the Coolview-12 chosen on the
// DIG-16 grabber: each takes its exposure, the PMI its gain over the line, and a frame is captured through the
// acquisition manager.
TEST(WholeProgramTest, TheXillixPMIAndCoolview12OnTheDIG16BoardTakeTheirSettingsAndCapture)
{
    enum : long { kExposure = 6, kGain = 7, kCaptureFrame = 10922 };
    quorvex_test::PeerProcess camera({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/snapper-camera/tests/xillix_pmi_camera.py", "--quiet" });
    ASSERT_FALSE(camera.path.empty());
    setenv("QUORVEX_SNAPPER_BOARDS", ("dig16=" + camera.path).c_str(), 1);
    std::vector<std::string> chosen;
    std::vector<double> values;
    std::vector<std::vector<UInt16>> corners;
    std::vector<long> panel;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CurrentDIG16Grabber dig16(application);
        ASSERT_TRUE(dig16.Ready());
        CFrameGrabber* grabber = dig16.grabber.get();
        for (const char* model : { "Xillix PMI camera", "Coolview-12" }) {
            chosen.emplace_back(dig16.Choose(model) ? model : "");
            grabber->SetControlValue(kExposure, 200);
            values.push_back(grabber->GetControlValue(kExposure));
            Rect bounds = { 0, 0, 16, 16 };
            CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
            dig16.hub->CallPlugIn(kCaptureFrame, &image);
            if (std::string(model) == "Xillix PMI camera") {
                grabber->SetControlValue(kGain, 100);
                values.push_back(grabber->GetControlValue(kGain));
                panel = PMIPanel(application, *grabber);
            }
            CGWLocker lock(image, false);
            const auto* pixels = reinterpret_cast<const UInt16*>(*image.GetPixels());
            corners.emplace_back(pixels, pixels + 2);
        }
    });
    unsetenv("QUORVEX_SNAPPER_BOARDS");
    EXPECT_EQ(chosen, (std::vector<std::string> { "Xillix PMI camera", "Coolview-12" }));
    EXPECT_EQ(values, (std::vector<double> { 200, 100, 200 }));
    EXPECT_EQ(panel, (std::vector<long> { 1, 2, 1, 1, 0 })) << "pop-up, fields, box, handled, and a foreign command";
    ASSERT_EQ(corners.size(), 2u);
    for (const auto& corner : corners)
        EXPECT_NE(corner[0], corner[1]) << "the test pattern, not an empty frame";
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The simulated Snapper-24 and Snapper-8 boards give the acquisition manager their analogue grabbers from the
// Snapper bundle's list at start-up, and nothing fails.
TEST(WholeProgramTest, TheSnapperAnalogueBoardsGiveTheAcquisitionManagerTheirGrabbers)
{
    setenv("QUORVEX_SNAPPER_BOARDS", "snapper24,snapper8", 1);
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        info = PumpUntilLogged(application, "Registered the frame grabber Snapper-8.");
    });
    unsetenv("QUORVEX_SNAPPER_BOARDS");
    for (const char* line : { "Registered the frame grabber Snapper-24.", "Registered the frame grabber Snapper-8." })
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A Leica CTR stand on its line at the rate stands ship at (the emulator on a pseudo-terminal): the program finds it,
// switches it to 57600 baud and logs its identification and its focus drive's step as the device managers start.
TEST(WholeProgramTest, ALeicaCTRStandIsFoundAtItsRateAndLogged)
{
    quorvex_test::PeerProcess emulator(
        { "/usr/bin/python3", QUORVEX_TEST_SUPPORT_DIR "/../../plugins/leica-ctr-scope/tests/leica_stand.py", "--rate",
            "19200", "--units", "77,78,79,81,82,83,84,85,98", "--quiet" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("LCTR 0 'Leica CTR Stand' 57600 2 0 3 0 " + emulator.path);
    const std::vector<std::string> expected = { "Leica CTR unit: DM6000B, version 1.40.",
        "Leica CTR unit: DM-Z, version 2.10.", "The Leica focus drive moves 0.0153 micrometres a step." };
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        const auto logged = [&] {
            info.clear();
            for (long n = 1; gSessionLog && n <= gSessionLog->CountMessages(); ++n) {
                if (gSessionLog->GetMessage(n)->GetLevel() == 1024)
                    info.emplace_back(gSessionLog->GetMessage(n)->GetText().View());
            }
            return std::all_of(expected.begin(), expected.end(),
                [&](const std::string& line) { return std::find(info.begin(), info.end(), line) != info.end(); });
        };
        for (int pass = 0; pass < 600 && !logged(); ++pass)
            application.Pump(1);
    });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A Nikon stand of the emulator's options on its line (a pseudo-terminal, the line stored as the serial page stores
// it): the program logs the stand's model and firmware once it answers.
void CheckNikonStand(const std::vector<std::string>& options, const std::string& line, const std::string& expected)
{
    std::vector<std::string> command
        = { "/usr/bin/python3", QUORVEX_TEST_SUPPORT_DIR "/../../plugins/nikon-scope/tests/nikon_stand.py", "--quiet" };
    command.insert(command.end(), options.begin(), options.end());
    quorvex_test::PeerProcess emulator(command);
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment(line + " 9600 2 0 3 0 " + emulator.path);
    std::vector<std::string> info;
    ScriptedApplication& program
        = RunScripted({}, [&](ScriptedApplication& application) { info = PumpUntilLogged(application, expected); });
    unsetenv("QUORVEX_SERIAL_PORTS");
    EXPECT_NE(std::find(info.begin(), info.end(), expected), info.end()) << expected << " in" << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

TEST(WholeProgramTest, ANikonE1000OnItsLineComesOnlineWithItsFirmware)
{
    CheckNikonStand({}, "NNE1 0 'Nikon E1000'", "The Nikon E1000 stand has firmware 1.23.");
}

TEST(WholeProgramTest, ANikonTE2000OnItsLineComesOnlineWithItsFirmware)
{
    CheckNikonStand({ "--te2000" }, "NTE2 0 'Nikon TE2000'", "The Nikon TE2000E stand has firmware 2.05.");
}

// The items of the menu with that resource ID in the mini menu bars inside the view, those of the first bar that
// has it.
std::vector<std::string> MiniMenuItems(CView* view, short menuID)
{
    if (auto* bar = dynamic_cast<CMiniMBarPane*>(view)) {
        if (MenuHandle menu = bar->GetRealMenu(menuID)) {
            std::vector<std::string> items;
            for (UInt16 item = 1; item <= CountMenuItems(menu); ++item) {
                Str255 text;
                GetMenuItemText(menu, short(item), text);
                items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
            }
            return items;
        }
    }
    for (long n = 1; view && n <= view->CountSubviews(); ++n) {
        std::vector<std::string> items = MiniMenuItems(view->GetNthSubview(n), menuID);
        if (!items.empty())
            return items;
    }
    return {};
}

// The items of that menu in the palettes and windows of the program, as their mini menu bars pop it up.
std::vector<std::string> PaletteMenuItems(short menuID)
{
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        std::vector<std::string> items = MiniMenuItems(GetTCLWindowFromMacWindow(window), menuID);
        if (!items.empty())
            return items;
    }
    return {};
}

// The view of a palette's pane with the id, in any window.
CView* PaletteView(long id)
{
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window)) {
        CWindow* owner = GetTCLWindowFromMacWindow(window);
        if (CView* view = owner ? owner->FindViewByID(id) : nullptr)
            return view;
    }
    return nullptr;
}

// A new image document from the File menu, the last director that is one.
CBenchMainDocument* NewDocument(ScriptedApplication& application)
{
    application.Choose({ "File", "New" });
    application.Pump(2);
    CBenchMainDocument* document = nullptr;
    for (long n = application.CountDirectors(); n >= 1 && !document; --n)
        document = dynamic_cast<CBenchMainDocument*>(application.GetDirectors()->NthItem(n));
    return document;
}

// The paint palette with every bundle loaded: choosing the bucket shows its fill pane, and a click on a new
// document's white layer fills it with the fore colour, black, as one step that Undo takes back.
TEST(WholeProgramTest, ThePaintPalettesBucketFillsANewDocumentsLayer)
{
    bool filled = false, undone = false, paneShown = false;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CloseEveryDocument(application);
        CBenchMainDocument* document = NewDocument(application);
        CView* fill = PaletteView(long('FILL'));
        ASSERT_TRUE(fill) << "no paint palette";
        fill->GetSupervisor()->DoCommand(2605);
        paneShown = fill->IsVisible();
        ASSERT_TRUE(document && document->GetPanorama());
        CLayer* layer = document->GetPanorama()->GetCurrentLayer();
        ASSERT_TRUE(layer);
        auto pixel = [&] {
            CGWLocker lock(layer->GetImage(), false);
            return layer->GetImage()->GetColourValueOfPixel(5, 5);
        };
        document->GetPanorama()->DoClick(Point { 5, 5 }, 0, 0);
        application.Pump(2);
        filled = pixel().red == 0 && pixel().green == 0 && pixel().blue == 0;
        application.Choose({ "Edit", "Undo Paint Bucket" });
        application.Pump(2);
        undone = pixel().red != 0;
        CloseEveryDocument(application);
    });
    EXPECT_TRUE(paneShown);
    EXPECT_TRUE(filled);
    EXPECT_TRUE(undone);
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The first text pane among the view's subviews, depth first.
CAbstractText* TextPaneIn(CView* view)
{
    if (auto* text = dynamic_cast<CAbstractText*>(view))
        return text;
    for (long n = 1; view && n <= view->CountSubviews(); ++n)
        if (CAbstractText* text = TextPaneIn(view->GetNthSubview(n)))
            return text;
    return nullptr;
}

// With every bundle loaded, a text file that another program drops on the notes window of a new document lands in
// its notes.
TEST(WholeProgramTest, ATextFileDroppedOnTheNotesWindowLandsInTheNotes)
{
    const std::string path = quorvex_test::TestHome().MakeFolder("dropped") + "/counted.txt";
    std::ofstream(path, std::ios::binary) << "Counted 12 cells.";
    bool dropped = false;
    std::string notes;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CloseEveryDocument(application);
        application.Choose({ "Palettes", "Hide Palettes" });
        application.Choose({ "File", "New" });
        application.Pump(2);
        application.Choose({ "Process", "Show Image Notes" });
        application.Pump(2);
        WindowRef front = FrontNonFloatingWindow();
        CAbstractText* pane = TextPaneIn(GetTCLWindowFromMacWindow(front));
        ASSERT_TRUE(pane) << "no notes window in front";
        Rect content;
        GetWindowBounds(front, kWindowContentRgn, &content);
        dropped = toolbox::DropFilesFromOtherProgram(
            { path }, Point { short((content.top + content.bottom) / 2), short((content.left + content.right) / 2) });
        application.Pump(2);
        notes.assign(*pane->GetTextHandle(), size_t(pane->GetLength()));
        CloseEveryDocument(application);
    });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(notes, "Counted 12 cells.");
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A double click on the bucket's button opens the gradient dialog, whose OK makes the fill a gradient (a bucket
// click then shades the layer from white to black); a double click on the eraser's button clears the whole layer
// to the back colour, white, as one step that Undo takes back.
TEST(WholeProgramTest, ThePaintToolsDoubleClicksOpenTheGradientDialogAndEraseTheLayer)
{
    bool shaded = false, erased = false, undone = false;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CloseEveryDocument(application);
        CBenchMainDocument* document = NewDocument(application);
        CView* fill = PaletteView(long('FILL'));
        ASSERT_TRUE(fill) << "no paint palette";
        CBureaucrat* module = fill->GetSupervisor();
        ASSERT_TRUE(document && document->GetPanorama());
        CLayer* layer = document->GetPanorama()->GetCurrentLayer();
        ASSERT_TRUE(layer);
        Rect bounds;
        layer->GetLayerBounds(&bounds);
        auto red = [&](short h, short v) {
            CGWLocker lock(layer->GetImage(), false);
            return layer->GetImage()->GetColourValueOfPixel(h, v).red;
        };
        toolbox::PostKey(0x24); // Return: OK
        gClicks = 2;
        module->DoCommand(2605);
        gClicks = 0;
        application.Pump(2);
        document->GetPanorama()->DoClick(Point { 5, 5 }, 0, 0);
        application.Pump(2);
        const short right = short(bounds.right - 1), bottom = short(bounds.bottom - 1);
        shaded = red(0, 0) > 240 && red(right, bottom) < 15;
        gClicks = 2;
        module->DoCommand(2604);
        gClicks = 0;
        application.Pump(2);
        erased = red(0, 0) == 255 && red(right, bottom) == 255;
        application.Choose({ "Edit", "Undo Eraser" });
        application.Pump(2);
        undone = red(right, bottom) < 15;
        CloseEveryDocument(application);
    });
    EXPECT_TRUE(shaded);
    EXPECT_TRUE(erased);
    EXPECT_TRUE(undone);
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

namespace {

// What the text tool left in the image view: the floating pixels' colours, and the tool the view took.
struct PlacedText {
    bool floating = false;
    short viewTool = 0;
    std::map<unsigned long, long> colours; // 0x00RRGGBB of 8-bit components: count
    // grey: neither black nor white; shadowed: black pixels with shadow or text 3 pixels right and down.
    long black = 0, grey = 0, shadowed = 0;
};

unsigned long Colour8(const RGBColor& c)
{
    return (unsigned long)(c.red & 0xFF) << 16 | (unsigned long)(c.green & 0xFF) << 8 | (c.blue & 0xFF);
}

// Presses the mouse at from in the view and lets it go at to, as a drag of a paint tool.
void PressInView(ScriptedApplication& application, CLayerPanorama* panorama, Point from, Point to)
{
    panorama->Prepare(true);
    Point a = from, b = to;
    LocalToGlobal(&a);
    LocalToGlobal(&b);
    toolbox::PostMouseDown(a);
    EventRecord taken;
    GetNextEvent(mDownMask, &taken);
    toolbox::PostMouseMove(b);
    toolbox::PostMouseUp(b);
    panorama->DoClick(from, 0, 0);
    application.Pump(2);
}

// A new document's view with the text tool chosen; configure changes the document before the tool is used.
CLayerPanorama* NewDocumentWithTheTextTool(
    ScriptedApplication& application, const std::function<void(CBenchMainDocument*)>& configure = nullptr)
{
    CloseEveryDocument(application);
    application.Choose({ "File", "New" });
    application.Pump(2);
    CView* text = PaletteView(long('TXTX'));
    EXPECT_TRUE(text) << "no text pane";
    if (!text)
        return nullptr;
    CBenchMainDocument* document = nullptr;
    for (long n = application.CountDirectors(); n >= 1 && !document; --n)
        document = dynamic_cast<CBenchMainDocument*>(application.GetDirectors()->NthItem(n));
    CLayerPanorama* panorama = document ? document->GetPanorama() : nullptr;
    EXPECT_TRUE(panorama);
    if (!panorama)
        return nullptr;
    if (configure)
        configure(document);
    text->GetSupervisor()->DoCommand(2608);
    return panorama;
}

// With the text tool: drags a box on a new document, types "Hi" into it and clicks outside it.
PlacedText TypeAndPlaceText(ScriptedApplication& application)
{
    PlacedText placed;
    CLayerPanorama* panorama = NewDocumentWithTheTextTool(application);
    if (!panorama)
        return placed;
    auto press = [&](Point from, Point to) { PressInView(application, panorama, from, to); };
    press(Point { 10, 10 }, Point { 70, 120 });
    toolbox::PostText("Hi");
    application.Pump(3);
    press(Point { 150, 150 }, Point { 150, 150 });
    placed.viewTool = panorama->GetCursorTool();
    CGWorld* pixels = panorama->GetSelection() ? panorama->GetSelection()->GetFloatingPixels() : nullptr;
    placed.floating = pixels != nullptr;
    if (!pixels)
        return placed;
    {
        CGWLocker lock(pixels, false);
        Rect bounds;
        pixels->GetSize(&bounds);
        auto at = [&](short h, short v) {
            return Colour8(pixels->GetColourValueOfPixel((unsigned long)h, (unsigned long)v));
        };
        for (short v = bounds.top; v < bounds.bottom; ++v) {
            for (short h = bounds.left; h < bounds.right; ++h) {
                const unsigned long c = at(h, v);
                ++placed.colours[c];
                placed.black += c == 0;
                placed.grey += c != 0 && c != 0xFFFFFF;
                if (c == 0 && h + 3 < bounds.right && v + 3 < bounds.bottom)
                    placed.shadowed += at(short(h + 3), short(v + 3)) != 0xFFFFFF;
            }
        }
    }
    CloseEveryDocument(application);
    return placed;
}

// The paint tools' stored record with the text pane's shadow and fill, the fill pane's type and the text size.
void StoreTextSettings(short shadow, short textFill, short fillType, short size)
{
    Handle stored = GetPrefResource('pTOL', 129, kUserPrefLevel);
    ASSERT_TRUE(stored);
    ASSERT_EQ(GetHandleSize(stored), 234);
    auto* bytes = reinterpret_cast<unsigned char*>(*stored);
    auto put = [&](size_t offset, short value) {
        bytes[offset] = (unsigned char)(value >> 8);
        bytes[offset + 1] = (unsigned char)value;
    };
    put(46, size);
    put(48, shadow);
    put(50, shadow);
    put(54, textFill);
    put(64, fillType);
    ASSERT_EQ(UpdateOrAddPrefResource('pTOL', 129, stored, kUserPrefLevel), 0);
}

} // namespace

// The text tool with every bundle loaded: typed text is placed as the view's floating selection with its (3, 3)
// drop shadow in the line colour under the fore colour's characters, and with the gradient as the text fill the
// characters take the gradient's colours; the selection tool is the view's tool afterwards.
TEST(WholeProgramTest, TheTextToolPlacesTypedTextWithItsShadowAndFill)
{
    RunScripted({}, [](ScriptedApplication&) {});
    struct Run {
        short textFill, fillType;
        PlacedText placed;
    };
    Run runs[] = { { 1, 1, {} }, { 4, 4, {} } }; // the fore colour; the fill pane's gradient
    for (Run& run : runs) {
        StoreTextSettings(3, run.textFill, run.fillType, 36);
        ScriptedApplication& program
            = RunScripted({}, [&](ScriptedApplication& application) { run.placed = TypeAndPlaceText(application); });
        EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
        EXPECT_TRUE(run.placed.floating) << run.textFill;
        EXPECT_EQ(run.placed.viewTool, CLayerPanorama::kRectangleTool);
        EXPECT_GT(run.placed.grey, 20) << "the shadow in the line colour";
    }
    const PlacedText& plain = runs[0].placed;
    EXPECT_GT(plain.black, 20) << "the characters in the fore colour";
    EXPECT_GT(plain.shadowed * 10, plain.black * 9) << "the shadow lies 3 pixels right and down of the characters";
    const PlacedText& gradient = runs[1].placed;
    EXPECT_GT(gradient.colours.size(), 6u) << "the gradient's colours";
    EXPECT_LT(gradient.black, plain.black);
}

namespace {

// The view's pixels inside the box, as 0x00RRGGBB of 8-bit components, read from the window.
std::vector<unsigned long> ShownInBox(CLayerPanorama* panorama, const Rect& box)
{
    panorama->Prepare(true);
    std::vector<unsigned long> shown;
    for (short v = box.top; v < box.bottom; ++v) {
        for (short h = box.left; h < box.right; ++h) {
            RGBColor c;
            GetCPixel(h, v, &c);
            shown.push_back(Colour8(c));
        }
    }
    return shown;
}

} // namespace

// Text typed with the text tool shows in the view while it is typed and after the view is drawn again, both when
// the view composites its one layer in one pass and when a separation layer above it makes the view draw through
// its off-screen buffer.
TEST(WholeProgramTest, TextTypedWithTheTextToolShowsWhetherOrNotTheViewDrawsThroughItsBuffer)
{
    RunScripted({}, [](ScriptedApplication&) {});
    StoreTextSettings(0, 1, 1, 36);
    for (bool buffered : { false, true }) {
        SCOPED_TRACE(buffered ? "through the buffer" : "in one pass");
        ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
            CLayerManager* manager = nullptr;
            CLayerPanorama* panorama = NewDocumentWithTheTextTool(application, [&](CBenchMainDocument* document) {
                manager = document->GetLayerManager();
                if (!buffered)
                    return;
                // Half see-through over the image layer, drawn after it on its own.
                auto* separation = new CLayer(manager, kFirstSeparationLayer, 8);
                manager->AddLayer(separation);
                if (manager->GetLayerPosition(separation) > 1)
                    manager->MoveForward(separation);
                separation->SetLayerOpacity(50);
                manager->SelectLayer(separation);
            });
            ASSERT_TRUE(panorama);
            EXPECT_EQ(manager->CountLayersToDraw() >= 2 && !manager->CanCompositeLayers(), buffered);
            // The window's pixels are the screen's: the palettes in front of it go.
            WindowRef shown = panorama->GetWindow()->GetMacWindow();
            for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
                if (w != shown)
                    ShowHide(w, false);
            }
            application.Pump(2);
            Rect image;
            panorama->GetImageDestFrame(&image);
            const Rect box { short(image.top + 4), short(image.left + 4), short(image.top + 64),
                short(image.left + 114) };
            PressInView(application, panorama, Point { box.left, box.top }, Point { box.bottom, box.right });
            const std::vector<unsigned long> before = ShownInBox(panorama, box);
            toolbox::PostText("Hi");
            application.Pump(3);
            auto changed = [&] {
                const std::vector<unsigned long> now = ShownInBox(panorama, box);
                long count = 0;
                for (size_t n = 0; n < now.size(); ++n)
                    count += now[n] != before[n];
                return count;
            };
            // "Hi" at 36 points: a few hundred pixels of its strokes, far more than the caret's.
            EXPECT_GT(changed(), 150) << "as typed";
            panorama->RedrawVisiblePortion();
            application.Pump(2);
            EXPECT_GT(changed(), 150) << "drawn again";
            CloseEveryDocument(application);
        });
        EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
    }
}

// An older Leica stand on its line (the emulator on a pseudo-terminal): with every bundle loaded, the program logs
// the stand's model and firmware once it answers, nothing fails as its devices are set up, its filter wheels,
// shutters and diaphragms reach the filter manager, and its stage, focus drive and microscope are offered in the
// palettes of their managers.
TEST(WholeProgramTest, AnOlderLeicaStandOnItsLineComesOnlineWithItsDevices)
{
    quorvex_test::PeerProcess emulator({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/leica-devices/tests/leica_stand.py", "--quiet" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("LEIC 0 'Leica Stand' 9600 2 0 3 0 " + emulator.path);
    // The stand's line, then what the filter manager logs of each filter device as it takes it.
    const std::vector<std::string> expected = { "The Leica stand DMRXA is online: firmware V2.41.",
        "Found the filter wheel Leica DM Filter Wheel 1.", "Found the filter wheel Leica DM Filter Wheel 2.",
        "Found the shutter Leica DM Shutter 1.", "Found the shutter Leica DM Shutter 2.",
        "Found the aperture Leica DM Aperture Diaphragm.", "Found the aperture Leica DM Field Diaphragm." };
    // The Stage menu of the XY stage palette, the drive menu of the focus palette, the stand menu of the
    // microscope palette.
    enum : short { kStageMenu = 11708, kFocusMenu = 9004, kMicroscopeMenu = 8000 };
    std::map<short, std::vector<std::string>> menus;
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        for (const std::string& line : expected)
            info = PumpUntilLogged(application, line);
        for (short menu : { kStageMenu, kFocusMenu, kMicroscopeMenu })
            menus[menu] = PaletteMenuItems(menu);
    });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    for (const auto& [menu, name] : std::map<short, std::string> { { kStageMenu, "Leica DM XY Stage" },
             { kFocusMenu, "Leica DM Focus Drive" }, { kMicroscopeMenu, "Leica DM Microscope" } }) {
        const std::vector<std::string>& items = menus[menu];
        EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name << " in" << Joined(items);
    }
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// With every bundle loaded the user-data palette finds a dock of its own, and its menu offers every group of
// variables the acquisitions and device managers record with the layers.
TEST(WholeProgramTest, TheUserDataPaletteOffersTheGroupsOfVariables)
{
    enum : short { kUserDataMenu = 26300 };
    std::vector<std::string> items;
    ScriptedApplication& program
        = RunScripted({}, [&](ScriptedApplication&) { items = PaletteMenuItems(kUserDataMenu); });
    for (const char* item : { "Show All", "Hide All", "Show Camera Settings", "Show Filter Positions",
             "Show Focus Position", "Show Microscope Settings", "Show Stage Position", "Show Other Data" })
        EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item << " in" << Joined(items);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// An older Olympus controller on its line (the emulator on a pseudo-terminal): the program logs it in and logs
// the versions of its ten units once it answers.
TEST(WholeProgramTest, AnOlderOlympusControllerLogsInAndLogsItsUnitVersions)
{
    quorvex_test::PeerProcess emulator({ "/usr/bin/python3",
        QUORVEX_TEST_SUPPORT_DIR "/../../plugins/olympus-scope/tests/olympus_stand.py", "--quiet" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("OLYM 0 'Olympus Stand Controller' 19200 2 0 3 1 " + emulator.path);
    const std::string expected = "Olympus control box: version V01.09.";
    std::vector<std::string> info;
    ScriptedApplication& program
        = RunScripted({}, [&](ScriptedApplication& application) { info = PumpUntilLogged(application, expected); });
    unsetenv("QUORVEX_SERIAL_PORTS");
    EXPECT_NE(std::find(info.begin(), info.end(), expected), info.end()) << expected << " in" << Joined(info);
    EXPECT_NE(std::find(info.begin(), info.end(), "Olympus frame: version V01.00."), info.end()) << Joined(info);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A BX or IX2 Olympus controller on its line (the emulator on a pseudo-terminal): with every bundle loaded, its
// unit list gives the filter manager a turret or shutter for each unit once it answers, and its focus drive and
// stand are offered in the palettes of their managers.
TEST(WholeProgramTest, AnOlympusBXControllerOnItsLineGivesTheFilterManagerItsUnits)
{
    quorvex_test::PeerProcess emulator(
        { "/usr/bin/python3", QUORVEX_TEST_SUPPORT_DIR "/../../plugins/olympus-scope/tests/olympus_bx.py", "--quiet",
            "--units", "MU.8,FW1.6,IX2" });
    ASSERT_FALSE(emulator.path.empty());
    setenv("QUORVEX_SERIAL_PORTS", emulator.path.c_str(), 1);
    quorvex_test::StoreSerialAssignment("OLBX 0 'Olympus BX Controller' 19200 1 2 3 0 " + emulator.path);
    const std::vector<std::string> expected = { "Found the filter wheel Olympus BX Cube Turret.",
        "Found the filter wheel Olympus BX Filter Wheel 1.", "Found the shutter Olympus IX2 Shutter." };
    enum : short { kFocusMenu = 9004, kMicroscopeMenu = 8000 };
    std::map<short, std::vector<std::string>> menus;
    std::vector<std::string> info;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        for (const std::string& line : expected)
            info = PumpUntilLogged(application, line);
        for (short menu : { kFocusMenu, kMicroscopeMenu })
            menus[menu] = PaletteMenuItems(menu);
    });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    for (const auto& [menu, name] : std::map<short, std::string> {
             { kFocusMenu, "Olympus BX z-drive" }, { kMicroscopeMenu, "Olympus BX Controller" } }) {
        const std::vector<std::string>& items = menus[menu];
        EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name << " in" << Joined(items);
    }
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The emulators of a plug-in's controllers on their lines (pseudo-terminals, each line stored as the serial page
// stores it: "<signature> <index> '<name>' <codes>"): with every bundle loaded, each line expected is logged (the
// filter manager's of each device it takes, the controllers' own), the palettes' menus offer the devices named, and
// nothing fails as they are set up.
void CheckFoundDevices(const std::vector<std::pair<std::vector<std::string>, std::string>>& lines,
    const std::vector<std::string>& expected, const std::map<short, std::string>& offered = {})
{
    std::vector<std::unique_ptr<quorvex_test::PeerProcess>> emulators;
    std::string ports, assignments;
    for (const auto& [command, line] : lines) {
        std::vector<std::string> run
            = { "/usr/bin/python3", QUORVEX_TEST_SUPPORT_DIR "/../../plugins/" + command[0], "--quiet" };
        run.insert(run.end(), command.begin() + 1, command.end());
        emulators.push_back(std::make_unique<quorvex_test::PeerProcess>(run));
        ASSERT_FALSE(emulators.back()->path.empty());
        ports += (ports.empty() ? "" : ":") + emulators.back()->path;
        assignments += line + " " + emulators.back()->path + " ";
    }
    setenv("QUORVEX_SERIAL_PORTS", ports.c_str(), 1);
    quorvex_test::StoreSerialAssignment(assignments);
    std::vector<std::string> info;
    std::map<short, std::vector<std::string>> menus;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        for (const std::string& line : expected)
            info = PumpUntilLogged(application, line);
        for (const auto& [menu, name] : offered)
            menus[menu] = PaletteMenuItems(menu);
    });
    unsetenv("QUORVEX_SERIAL_PORTS");
    for (const std::string& line : expected)
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line << " in" << Joined(info);
    for (const auto& [menu, name] : offered) {
        const std::vector<std::string>& items = menus[menu];
        EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name << " in" << Joined(items);
    }
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A Hamamatsu camera on the simulated DCAM library, chosen in the acquisition manager with every bundle loaded:
// its controls answer, a capture through the manager fills a deep grey image, and its light level, sensitivity and
// auto contrast are kept in saved states, streamed and put back.
TEST(WholeProgramTest, AHamamatsuCameraCapturesAndKeepsItsSavedStates)
{
    enum : long { kLightMode = 25, kSensitivity = 26, kAutoContrast = 0x10002, kCaptureFrame = 10922 };
    enum : long { kSetCurrentGrabber = 10911 };
    std::vector<double> restored;
    std::vector<std::string> descriptions;
    std::vector<UInt16> corner;
    short input = 0;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CPlugIn* camera = application.GetPlugInManager()->GetPlugInSignature('DCAM');
        CPlugIn* hub = application.GetPlugInManager()->GetPlugInSignature('VMGR');
        ASSERT_TRUE(camera && hub && MStateSaverManager::sStateSaver);
        TGetGrabberInfo dcam = { 1, nullptr }, spare = { 1, nullptr };
        camera->CallPlugIn(kCaptureMsgGetGrabber, &dcam);
        hub->CallPlugIn(kCaptureMsgGetGrabber, &spare);
        ASSERT_TRUE(dcam.grabber && spare.grabber);
        std::unique_ptr<CFrameGrabber> grabber(dcam.grabber);
        hub->CallPlugIn(kSetCurrentGrabber, grabber.get());
        input = grabber->GetInput();
        grabber->SetControlValue(kLightMode, 2);
        grabber->SetControlValue(kSensitivity, 40);
        grabber->SetControlValue(kAutoContrast, 1);
        std::vector<std::unique_ptr<MState>> states;
        for (long n = 1; n <= MStateSaverManager::sStateSaver->GetNumItems(); ++n) {
            MStateStrategy* strategy = MStateSaverManager::sStateSaver->NthItem(n);
            const std::string name(strategy->GetName().View());
            if (name.rfind("DCAM ", 0) == 0)
                states.emplace_back(strategy->MakeState());
        }
        Handle stored = NewHandle(0);
        {
            CHandleStream stream(stored, 64, false);
            stream.Open(kStreamWrite);
            for (auto& state : states) {
                state->SaveState(nullptr);
                state->PutTo(stream);
            }
            stream.Close();
        }
        grabber->SetControlValue(kLightMode, 1);
        grabber->SetControlValue(kSensitivity, 0);
        grabber->SetControlValue(kAutoContrast, 0);
        {
            CHandleStream stream(stored, 64, false);
            stream.Open(kStreamRead);
            for (auto& state : states) {
                state->GetFrom(stream);
                state->RestoreState(true, nullptr);
                descriptions.emplace_back(state->GetStateDescription().View());
            }
            stream.Close();
        }
        DisposeHandle(stored);
        for (long id : { kLightMode, kSensitivity, kAutoContrast })
            restored.push_back(grabber->GetControlValue(id));
        Rect bounds = { 0, 0, 16, 16 };
        CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
        hub->CallPlugIn(kCaptureFrame, &image);
        CGWLocker lock(image, false);
        const auto* values = reinterpret_cast<const UInt16*>(*image.GetPixels());
        corner.assign(values, values + 4);
        hub->CallPlugIn(kSetCurrentGrabber, spare.grabber);
    });
    EXPECT_EQ(input, 1);
    EXPECT_EQ(restored, (std::vector<double> { 2, 40, 1 }));
    std::sort(descriptions.begin(), descriptions.end());
    EXPECT_EQ(
        descriptions, (std::vector<std::string> { "Auto contrast on", "Light level high light", "Sensitivity 40" }));
    ASSERT_EQ(corner.size(), 4u);
    EXPECT_NE(corner[0], corner[1]) << "the test pattern, not an empty frame";
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

TEST(WholeProgramTest, TheShuttersOfAUniblitzControllerReachTheFilterManager)
{
    CheckFoundDevices(
        { { { "uniblitz-shutter/tests/uniblitz_shutter.py" }, "UniB 0 'Uniblitz Shutter 1' 9600 2 0 3 0" } },
        { "Found the shutter Uniblitz Shutter 1.", "Found the shutter Uniblitz Shutter 2.",
            "Found the shutter Uniblitz Shutter 3." });
}

TEST(WholeProgramTest, TheWheelsAndShuttersOfASutterLambda10AndADG4ReachTheFilterManager)
{
    CheckFoundDevices(
        { { { "sutter-devices/tests/sutter_controller.py" }, "STRL 0 'Sutter Lambda 10' 9600 2 0 3 0" },
            { { "sutter-devices/tests/sutter_controller.py", "--dg4" }, "STR4 0 'Sutter DG-4' 9600 2 0 3 0" } },
        { "Found the shutter Sutter Shutter A.", "Found the shutter Sutter Shutter B.",
            "Found the filter wheel Sutter Wheel A.", "Found the filter wheel Sutter Wheel B.",
            "Found the filter wheel Sutter DG-4." });
}

TEST(WholeProgramTest, AnASIControllerComesOnlineAndItsStageAndFocusDriveAreOffered)
{
    CheckFoundDevices({ { { "asi-devices/tests/asi_controller.py" }, "ASIs 0 'ASI Controller' 9600 2 0 3 0" } },
        { "The ASI controller ASI-MS2000 is online: Version: USB-9.2n." },
        { { 11708, "ASI Controller" }, { 9004, "ASI Focus Drive" } });
}

TEST(WholeProgramTest, AMarzhauserStageComesOnlineAndIsOffered)
{
    CheckFoundDevices(
        { { { "marzhauser-devices/tests/marzhauser_stage.py" }, "Mrtz 0 'Märzhäuser XY Stage' 9600 2 0 3 0" } },
        { "The M\x8Arzh\x8Auser controller is online: Corvus 2.0 SMC." }, { { 11708, "M\x8Arzh\x8Auser XY Stage" } });
}

TEST(WholeProgramTest, TheCRIFiltersReachTheMonochromatorAndFilterManagers)
{
    CheckFoundDevices(
        { { { "cri-tunable-filter/tests/cri_filter.py" }, "CRIH 0 'CRI Tunable Filter' 9600 2 0 3 0" },
            { { "cri-tunable-filter/tests/cri_filter.py", "--rgb" }, "CRIH 1 'CRI RGB Filter' 9600 2 0 3 0" } },
        { "The CRI Tunable Filter is online: version 133, serial number 00042.",
            "Found the filter wheel CRI RGB Filter." });
}

} // namespace

// A function key pressed in the program restores the saved state on it, taken by the saved-states module before
// the switchboard's own function keys (F2 would cut) see it; message 15300 hands the module's list.
class KeyNoteState : public MState {
public:
    void SaveState(CBenchMainDocument*) override { }
    void RestoreState(bool flag, CBenchMainDocument*) override { restores.push_back(flag); }
    CBetterString GetStateDescription() const override { return CBetterString("noted"); }
    static inline std::vector<bool> restores;
};
TCL_DECLARE_CLASS_INFO(KeyNoteState)
TCL_DEFINE_CLASS_INFO(KeyNoteState)

TEST(WholeProgramTest, AFunctionKeyRestoresItsSavedStateBeforeTheSwitchboardSeesIt)
{
    enum : short { kGetStateList = 15300 };
    enum : UInt16 { kKeyF2 = 0x78 };
    _TCLForceReferenceKeyNoteState();
    long states = -1;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CPlugIn* saved = application.GetPlugInManager()->GetPlugInSignature('Stat');
        ASSERT_TRUE(saved);
        CVoidPtrArray* list = nullptr;
        ASSERT_EQ(saved->CallPlugIn(kGetStateList, &list), noErr);
        ASSERT_TRUE(list);
        states = list->GetNumItems();
        MStateSaver saver(CBetterString("On F2"), char(kKeyF2));
        struct Strategy : MStateStrategy {
            MState* MakeState() override { return new KeyNoteState; }
        } strategy;
        saver.AddState(strategy, nullptr);
        Handle state = saver.SaveToHandle();
        list->Add(state);
        toolbox::PostKey(kKeyF2);
        application.Pump(4);
        list->DeleteItem(list->GetNumItems());
        DisposeHandle(state);
    });
    EXPECT_EQ(states, 0);
    EXPECT_EQ(KeyNoteState::restores, (std::vector<bool> { false }));
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// The slide show's module is loaded with every other bundle: its palette's transport bar is there, its options
// dialog opens and closes with OK, and full screen hides the menu bar until it is left.
TEST(WholeProgramTest, TheSlideShowModuleIsLoaded)
{
    bool loaded = false, hidden = false, shownAgain = false;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        loaded = application.GetPlugInManager()->GetPlugInSignature('pres') != nullptr;
        CloseEveryDocument(application);
        application.Choose({ "File", "New" });
        application.Pump(2);
        CView* forward = PaletteView(long('ffwd'));
        ASSERT_TRUE(forward && forward->GetSupervisor()) << "no transport bar";
        CBureaucrat* module = forward->GetSupervisor()->GetSupervisor();
        ASSERT_TRUE(module);
        enum : long { kOptions = 8903, kToggleFullScreen = 8904 };
        toolbox::PostKey(kVKReturn);
        module->DoCommand(kOptions);
        module->DoCommand(kToggleFullScreen);
        application.Pump(2);
        hidden = !IsMenuBarVisible();
        module->DoCommand(kToggleFullScreen);
        application.Pump(2);
        shownAgain = IsMenuBarVisible();
        CloseEveryDocument(application);
    });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// File > Close and its key, while the slide show is full screen, close the full-screen window in front and leave
// full screen; the document behind it stays open.
TEST(WholeProgramTest, CloseDuringTheFullScreenSlideShowLeavesFullScreenAndKeepsTheDocument)
{
    bool closedByMenu = false, keptByMenu = false, closedByKey = false, keptByKey = false;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CloseEveryDocument(application);
        CBenchMainDocument* document = NewDocument(application);
        ASSERT_TRUE(document);
        CView* forward = PaletteView(long('ffwd'));
        ASSERT_TRUE(forward && forward->GetSupervisor()) << "no transport bar";
        CBureaucrat* module = forward->GetSupervisor()->GetSupervisor();
        ASSERT_TRUE(module);
        enum : long { kToggleFullScreen = 8904 };
        enum : UInt16 { kKeyW = 13 };
        auto documentOpen = [&] { return application.GetDirectors()->Includes(document); };
        module->DoCommand(kToggleFullScreen);
        application.Pump(2);
        ASSERT_FALSE(IsMenuBarVisible());
        application.Choose({ "File", "Close" });
        closedByMenu = IsMenuBarVisible();
        keptByMenu = documentOpen();
        module->DoCommand(kToggleFullScreen);
        application.Pump(2);
        ASSERT_FALSE(IsMenuBarVisible());
        toolbox::PostKey(kKeyW, cmdKey);
        application.Pump(5);
        closedByKey = IsMenuBarVisible();
        keptByKey = documentOpen();
        CloseEveryDocument(application);
    });
    EXPECT_TRUE(closedByMenu);
    EXPECT_TRUE(keptByMenu);
    EXPECT_TRUE(closedByKey);
    EXPECT_TRUE(keptByKey);
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

namespace {

std::string PaintPrefBytes()
{
    Handle stored = GetPrefResource('pTOL', 129, kUserPrefLevel);
    if (!stored)
        return {};
    std::string bytes(*stored, size_t(GetHandleSize(stored)));
    DisposeHandle(stored);
    return bytes;
}

} // namespace

// The paint tools store their settings when the program closes and find every one of them again at the next
// start: a record whose pane settings all differ from the defaults comes back from a second run as it went in.
TEST(WholeProgramTest, ThePaintToolsFindTheirSettingsAgainAfterARestart)
{
    bool loaded = false;
    RunScripted({}, [&](ScriptedApplication& application) {
        loaded = application.GetPlugInManager()->GetPlugInSignature('pTOL') != nullptr;
    });
    ASSERT_TRUE(loaded);
    std::string first = PaintPrefBytes();
    ASSERT_EQ(first.size(), 234u);
    EXPECT_EQ(first.substr(24, 6), std::string("\0\1\0\1\0\1", 6)) << "pen 1 x 1, row 1";
    EXPECT_EQ(first.substr(122, 6), std::string("\0\1\0\7\0\3", 6)) << "arrows: ends 1, length 7, half-width 3";

    // Grey colours (the colour panes hold greys without an image document), pen 8 x 3 in its custom row, brush 9 x 5
    // slanted, airbrush 25/70/4, gradient fill, pattern 12, colour pattern 2610, both arrow heads 12 by 6, and the
    // text, corner and polygon settings.
    const unsigned char custom[] = { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x88, 0x88,
        0x88, 0x88, 0x88, 0x88, 0, 8, 0, 3, 0, 6, 0, 9, 0, 5, 0, 2, 0, 25, 0, 70, 0, 4, 0, 21, 0, 3, 0, 36, 255, 253, 0,
        3, 0, 2, 0, 4, 0, 20, 0, 10, 0, 5 };
    std::string written = first;
    std::memcpy(written.data() + 6, custom, sizeof custom);
    const unsigned char fill[] = { 0, 4, 0, 12, 0x0A, 0x32 };
    std::memcpy(written.data() + 64, fill, sizeof fill);
    written[70 + 1] = 3; // a gradient of type 3
    written[122 + 1] = 3;
    written[124 + 1] = 12;
    written[126 + 1] = 6;
    Handle record = NewHandle(Size(written.size()));
    std::memcpy(*record, written.data(), written.size());
    ASSERT_EQ(UpdateOrAddPrefResource('pTOL', 129, record, kUserPrefLevel), 0);

    ScriptedApplication& program = RunScripted({}, [](ScriptedApplication&) {});
    const std::string second = PaintPrefBytes();
    ASSERT_EQ(second.size(), 234u);
    EXPECT_EQ(second.substr(6), written.substr(6)) << "everything but the tool in use";
    EXPECT_TRUE(program.Alerts().empty()) << Joined(program.Alerts());
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}

// A first start with an empty home on a screen of the size given, a LIFF and a TIFF named on the command line:
// each document's image area is wholly in view (no shown dock covers its window's content), every dock but the
// layers' and the tools' starts as an icon, and Windows > (the first document) brings that one to the front.
void CheckFirstStartShowsTheDocuments(short width, short height)
{
    if (!quorvex_test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is missing";
    ASSERT_TRUE(toolbox::SetScreenSize(width, height));
    const std::string folder = quorvex_test::TestHome().MakeFolder("first-start");
    const std::string tiff = folder + "/camera.tif";
    quorvex_test::CommandOutput(
        "convert -size 696x520 gradient:black-white -depth 16 -compress none '" + tiff + "' 2>/dev/null");
    const std::vector<std::string> files { WriteFixture(folder, "stack.liff", { 12, 12, 12 }), tiff };
    std::vector<std::string> covered, titles;
    int expanded = 0, icons = 0;
    std::string front;
    RunScripted(files, [&](ScriptedApplication& application) {
        std::vector<Rect> docks;
        CPtrArray<CDirector>* all = application.GetDocker()->GetDirectors();
        for (long n = 1; all && n <= all->GetNumItems(); ++n) {
            auto* dock = static_cast<CPaletteDock*>(all->NthItem(n));
            if (dock->inPool || dock->hidden || !dock->GetWindow())
                continue;
            Rect frame;
            GetWindowBounds(dock->GetWindow()->GetMacWindow(), kWindowStructureRgn, &frame);
            docks.push_back(frame);
            ++(dock->iconised ? icons : expanded);
        }
        for (long n = 1; n <= application.CountDirectors(); ++n) {
            auto* document = dynamic_cast<CBenchMainDocument*>(application.GetDirectors()->NthItem(n));
            if (!document)
                continue;
            Str255 title;
            GetWTitle(document->GetWindow()->GetMacWindow(), title);
            titles.emplace_back(reinterpret_cast<const char*>(title + 1), title[0]);
            Rect content, common;
            GetWindowBounds(document->GetWindow()->GetMacWindow(), kWindowContentRgn, &content);
            Rect screen = toolbox::ScreenBounds();
            if (!SectRect(&content, &screen, &common) || !EqualRect(&common, &content))
                covered.push_back(titles.back() + " leaves the screen");
            for (const Rect& dock : docks) {
                if (SectRect(&content, &dock, &common))
                    covered.push_back(titles.back() + " under a dock");
            }
        }
        if (!titles.empty())
            front = application.Choose({ "Windows", titles.front() }).frontWindow;
        CloseEveryDocument(application);
    });
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_TRUE(covered.empty()) << Joined(covered);
    EXPECT_LE(expanded, 2) << "only the layers and the tools start open";
    EXPECT_GT(icons, 0);
    if (!titles.empty()) {
        EXPECT_EQ(front, titles.front());
    }
}

TEST(WholeProgramTest, AFirstStartShowsItsDocumentsClearOfThePalettesAt1280x1024)
{
    CheckFirstStartShowsTheDocuments(1280, 1024);
}

TEST(WholeProgramTest, AFirstStartShowsItsDocumentsClearOfThePalettesAt1600x1000)
{
    CheckFirstStartShowsTheDocuments(1600, 1000);
}

// Every view of the kind under the view, depth first in the order of the subviews.
template <typename Kind> void CollectViews(CView* view, std::vector<Kind*>& found)
{
    if (auto* match = dynamic_cast<Kind*>(view))
        found.push_back(match);
    for (long n = 1; n <= view->CountSubviews(); ++n)
        CollectViews(view->GetNthSubview(n), found);
}

// A click a little inside the top left corner of what the pane shows, as the mouse gives it.
void ClickInPane(ScriptedApplication& application, CPane* pane)
{
    LongRect aperture;
    pane->GetAperture(&aperture);
    Rect global;
    pane->FrameToGlobalR(&aperture, &global);
    toolbox::PostClick(Point { short(global.top + 6), short(global.left + 12) });
    application.Pump(3);
}

// The task runner's window answers the mouse: a click on a task of the left list chooses it, and a click on Add
// puts it at the end of the list being built.
TEST(WholeProgramTest, ClicksInTheTaskRunnersWindowChooseATaskAndAddIt)
{
    bool chosen = false;
    long steps = -1;
    ScriptedApplication& program = RunScripted({}, [&](ScriptedApplication& application) {
        CloseEveryDocument(application);
        ASSERT_EQ(application.Choose({ "File", "Task Runner…" }).frontWindow, "Task Runner");
        CWindow* runner = nullptr;
        for (WindowRef window = GetWindowList(); window && !runner; window = GetNextWindow(window)) {
            CWindow* view = GetTCLWindowFromMacWindow(window);
            Str255 title {};
            if (view)
                view->GetTitle(title);
            if (std::string(reinterpret_cast<const char*>(title + 1), title[0]) == "Task Runner")
                runner = view;
        }
        ASSERT_TRUE(runner);
        std::vector<CMyStringListBox*> lists;
        std::vector<CButton*> buttons;
        CollectViews(runner, lists);
        CollectViews(runner, buttons);
        ASSERT_EQ(lists.size(), 3u) << "the tasks, the list being built and the trace";
        ASSERT_FALSE(buttons.empty());
        ClickInPane(application, lists[0]);
        Point cell {};
        chosen = lists[0]->IsSelected(cell) || lists[0]->GetSelect(true, &cell);
        ClickInPane(application, buttons[0]);
        steps = lists[1]->GetArray()->GetNumItems();
    });
    EXPECT_TRUE(chosen) << "the click chose no task";
    EXPECT_EQ(steps, 1) << "Add added no step";
    EXPECT_TRUE(program.LoggedErrors().empty()) << Joined(program.LoggedErrors());
}
