/*
 * Tests the movie plug-in against ffmpeg and ffprobe as outside judges. Movies that ffmpeg makes
 * are opened through the plug-in and their layers compared with ffmpeg's own decoding; documents
 * of patterned layers are saved as movies, which are then probed and decoded. The fixtures build
 * on one another: the first registers the plug-in and opens files, the second adds layers, stores
 * options and saves, the third drives the options dialog. Options travel through the stored
 * preference record, so they must be chosen before the save that uses them. Pixels are brought to
 * vectors of 0x00RRGGBB so that frames and layers compare directly.
 */
#include "CMovieFormat.h"
#include "COptionsDlgDirector.h"
#include "CQTLoadDataFile.h"
#include "MovieFormatGlobals.h"
#include "MoviePrefs.h"

#include "files/tests/FormatPlugInTestSupport.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "files/CFileFilterManager.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Preferences.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "quicktime/Compressors.h"
#include "quicktime/Movies.h"
#include "support/ExternalTools.h"
#include "support/KillWhileSaving.h"
#include "support/OpenedFile.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using files_test::ErrorOf;
using files_test::SpecOf;

// The base number handed to the fixture and the dialog. The plug-in's own refusals are expected
// relative to it: kBase for a movie without video, kBase + 1 for a time scale or frame size it
// cannot use.
constexpr short kBase = 23600;
// 2026-01-01T00:00:00Z in seconds since 1904.
constexpr long long kCreation = 3850070400LL;

std::string NameOf(const CLayer* layer)
{
    CBetterString name;
    layer->GetLayerName(name);
    return std::string(name.View());
}

// Microseconds. For a layer opened from a movie they count from 1904, as the movie's creation time
// is part of the stamp, so tests compare with kCreation * 1000000 or take the difference of two
// stamps.
SInt64 StampOf(const CLayer* layer)
{
    SInt64 microseconds = 0;
    layer->GetTimeStamp()->GetMicroseconds(&microseconds);
    return microseconds;
}

// The depth of the layer's image, read first when the layer is deferred.
short DepthOf(CLayer* layer)
{
    CLayerLocker pass(layer, false);
    return layer->GetImage()->GetDepth();
}

// The 0x00RRGGBB pixels of a layer, read through its colour table when it has one.
std::vector<UInt32> PixelsOf(CLayer* layer)
{
    // The layer is locked before its image is asked for and the image before its pixels are read;
    // the lockers go in reverse order at the end, the image's first.
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    CGWLocker lock(image, false);
    Rect bounds;
    image->GetSize(&bounds);
    std::vector<UInt32> pixels;
    // Rows and columns run from 0 to the height and width, whatever the bounds' own origin is.
    for (long y = 0; y < bounds.bottom - bounds.top; ++y)
        for (long x = 0; x < bounds.right - bounds.left; ++x) {
            const RGBColor colour = image->GetColourValueOfPixel(x, y);
            // Components of a 32-bit image are taken as 8-bit values already. At other depths they
            // are the 16 bits of an RGBColor, of which the high byte is kept: 0xABAB >> 8 is 0xAB.
            const int shift = image->GetDepth() == 32 ? 0 : 8;
            pixels.push_back(toolbox::Pixel32(colour.red >> shift, colour.green >> shift, colour.blue >> shift));
        }
    return pixels;
}

// ffmpeg's raw RGB frames of a movie, one vector of 0x00RRGGBB pixels a frame.
std::vector<std::vector<UInt32>> FramesOf(const std::string& path, int width, int height)
{
    // Raw video has no headers, so the frame size alone divides the output. Messages are thrown
    // away: when ffmpeg fails, the caller sees too few frames.
    const std::string bytes = quorvex_test::CommandOutput(
        "ffmpeg -nostdin -v error -i '" + path + "' -map 0:v:0 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    std::vector<std::vector<UInt32>> frames;
    // Three bytes a pixel: 48 by 32 gives 4608 bytes a frame. The loop's condition drops an
    // incomplete frame at the end, and empty output gives no frames.
    const size_t frameBytes = size_t(width) * size_t(height) * 3;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::vector<UInt32> frame;
        for (size_t n = at; n < at + frameBytes; n += 3)
            frame.push_back(toolbox::Pixel32(UInt8(bytes[n]), UInt8(bytes[n + 1]), UInt8(bytes[n + 2])));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// ffmpeg's frames of a movie of coded frames, converted to 0x00RRGGBB as the movie toolbox converts them.
std::vector<std::vector<UInt32>> DecodedFramesOf(const std::string& path, int width, int height)
{
    // The bgr0 layout has four bytes a pixel in the order blue, green, red, unused, which is why
    // red is taken from n + 2 below. Neighbour scaling repeats the subsampled chroma instead of
    // blending it; a smoother scaler would give other colours at edges and break the exact
    // comparison.
    const std::string bytes = quorvex_test::CommandOutput("ffmpeg -nostdin -v error -i '" + path
        + "' -map 0:v:0 -sws_flags neighbor -f rawvideo -pix_fmt bgr0 - 2>/dev/null");
    std::vector<std::vector<UInt32>> frames;
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        std::vector<UInt32> frame;
        for (size_t n = at; n < at + frameBytes; n += 4)
            frame.push_back(toolbox::Pixel32(UInt8(bytes[n + 2]), UInt8(bytes[n + 1]), UInt8(bytes[n])));
        frames.push_back(std::move(frame));
    }
    return frames;
}

class MovieFormatTest : public files_test::FormatPlugInTest {
protected:
    // Runs once for each suite; the fixtures derived from this one inherit it, so their suites
    // open the same resources.
    static void SetUpTestSuite() { OpenResources("../MovieFormat.r", "../../../core/resources"); }

    void SetUp() override
    {
        // The skip returns before the manager and the plug-in are set up. TearDown still runs
        // after a skip, hence its checks for a null document and manager.
        if (!quorvex_test::HaveTool("ffmpeg") || !quorvex_test::HaveTool("ffprobe"))
            GTEST_SKIP() << "ffmpeg is missing";
        SetUpFor(gRB, kBase);
        // The Movie Toolbox has to be entered before it is used, so this precedes the making of
        // the plug-in.
        EnterMovies();
        movie = new CMovieFormat;
        movie->RegisterFileFilter();
    }
    // The manager lets go of the document before the document is destroyed, and both happen before
    // the base fixture's teardown.
    void TearDown() override
    {
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        if (manager)
            FormatPlugInTest::TearDown();
    }

    // Runs ffmpeg with the arguments (the output named last, in the test's folder).
    void Ffmpeg(const std::string& arguments, const std::string& output)
    {
        quorvex_test::CommandOutput("ffmpeg -nostdin -v error -y " + arguments + " '" + Path(output) + "' 2>&1");
        // A failed ASSERT in this helper returns from the helper only; the calling test goes on to
        // its own checks.
        ASSERT_TRUE(std::ifstream(Path(output)).good()) << "ffmpeg made no " << output;
    }

    CMovieFormat* movie = nullptr;
    // Made by the first AddLayer of a writing test and owned here; it stays null in the tests that
    // only read.
    std::unique_ptr<CBenchMainDocument> document;
};

// The expected stamp is the creation time plus the frame's media time over the time scale: frame 3
// starts at 600 / 600 s, 1000000 microseconds after kCreation. The time scale and creation time
// are given to ffmpeg so that the stamps do not depend on its defaults or on the clock.
TEST_F(MovieFormatTest, AMovieOfFfmpegOpensAsTimedNamedLayersOfItsFrames)
{
    // Two frames a second in a media of time scale 600: the second frame starts at media time 300.
    Ffmpeg("-f lavfi -i testsrc=size=48x32:rate=2 -frames:v 3 -c:v png -video_track_timescale 600 "
           "-metadata creation_time=2026-01-01T00:00:00Z",
        "clip.mov");
    CLayerManager* read = Open("clip.mov");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 3);
    const auto frames = FramesOf(Path("clip.mov"), 48, 32);
    ASSERT_EQ(frames.size(), 3u);
    for (long n = 1; n <= 3; ++n) {
        CLayer* layer = read->GetNthLayer(n);
        EXPECT_EQ(NameOf(layer), "Frame " + std::to_string(n));
        EXPECT_EQ(StampOf(layer), kCreation * 1000000 + (n - 1) * 500000) << n;
        EXPECT_EQ(DepthOf(layer), 32);
        EXPECT_EQ(PixelsOf(layer), frames[size_t(n - 1)]) << "frame " << n;
    }
}

// ffprobe's frame list of the movie's video, in the order the frames are shown: each one's presentation time in
// the stream's time base.
std::vector<long long> ShownTimesOf(const std::string& path)
{
    // The options strip sections and keys, leaving one number a line. A line that is no number,
    // such as N/A, makes stoll throw and so fails the test.
    std::vector<long long> times;
    for (const std::string& line : quorvex_test::CommandOutputLines("ffprobe -v error -select_streams v:0 "
             "-show_entries frame=best_effort_timestamp -of default=nw=1:nk=1 '" + path + "'"))
        times.push_back(std::stoll(line));
    return times;
}

// The time base is printed as a fraction such as 1/600, and the part after the slash is the scale.
// This holds while the numerator is 1.
long long TimeScaleOf(const std::string& path)
{
    const std::string base = quorvex_test::CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=time_base -of csv=p=0 '" + path + "'");
    return std::stoll(base.substr(base.find('/') + 1));
}

// Movies of frames stored out of their presentation order (B-frames), or decoded from key frames far apart,
// open one layer a frame in the order they are shown, stamped with the times they are shown at, whichever order
// the layers are read in.
TEST_F(MovieFormatTest, CodedMoviesOpenInTheOrderAndAtTheTimesTheirFramesAreShown)
{
    struct Case {
        const char* name;
        const char* codec;
    };
    // With at most 5 frames from one key frame to the next, the 12 frames hold several key frames
    // with dependent frames between them. The cases differ in whether frames are stored in the
    // order they are shown, and in the open group whether frames shown before a key frame may
    // refer to it.
    const Case cases[] = {
        { "h264-bframes.mov", "-c:v libx264 -g 5" },
        { "h264-open-gop.mov", "-c:v libx264 -bf 3 -x264-params keyint=4:open-gop=1" },
        { "h264-no-bframes.mov", "-c:v libx264 -bf 0 -g 5" },
        { "mp4v.mov", "-c:v mpeg4 -g 5" },
        { "mp4v-bframes.mov", "-c:v mpeg4 -bf 2 -g 5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ffmpeg(std::string("-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 12 -pix_fmt yuv420p ") + c.codec
                + " -metadata creation_time=2026-01-01T00:00:00Z",
            c.name);
        const std::string path = Path(c.name);
        const std::vector<long long> shown = ShownTimesOf(path);
        ASSERT_EQ(shown.size(), 12u);
        const long long scale = TimeScaleOf(path);
        const auto frames = DecodedFramesOf(path, 64, 48);
        ASSERT_EQ(frames.size(), 12u);
        CLayerManager* read = Open(c.name);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->CountLayers(), 12);
        // Times in the stream's units become microseconds, multiplied before the division so that
        // fractions of a second survive: 3072 at a scale of 10240 gives 300000. The integer
        // division drops a remainder.
        for (long n = 1; n <= 12; ++n)
            EXPECT_EQ(StampOf(read->GetNthLayer(n)), kCreation * 1000000 + shown[size_t(n - 1)] * 1000000 / scale)
                << "frame " << n;
        // Out of order, so that reads seek (frame 3 is shown before the key frame stored before it in the open
        // group of pictures) or go on from the frame before.
        for (long n : { 12L, 3L, 1L, 2L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L })
            EXPECT_EQ(PixelsOf(read->GetNthLayer(n)), frames[size_t(n - 1)]) << "frame " << n;
    }
}

// The maps put the sound track before the video track, so taking the first track of the file would
// fail. 0.8 s at 5 frames a second makes 4 frames, each 120 / 600 s or 200000 microseconds long.
// No creation time is given, so only the distance between two stamps is checked.
TEST_F(MovieFormatTest, AMovieWithSoundFirstOpensFromItsVideoTrack)
{
    Ffmpeg("-f lavfi -i sine=duration=1 -f lavfi -i testsrc=size=32x24:rate=5:duration=0.8 -map 0:a -map 1:v "
           "-c:a pcm_s16be -c:v png -video_track_timescale 600",
        "sound.mov");
    CLayerManager* read = Open("sound.mov");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 4);
    EXPECT_EQ(PixelsOf(read->GetNthLayer(4)), FramesOf(Path("sound.mov"), 32, 24).at(3));
    EXPECT_EQ(StampOf(read->GetNthLayer(2)) - StampOf(read->GetNthLayer(1)), 200000);
}

TEST_F(MovieFormatTest, EightBitGreyFramesGiveEightBitGreyLayers)
{
    Ffmpeg("-f lavfi -i testsrc=size=40x30:rate=2 -frames:v 2 -pix_fmt gray -c:v rawvideo", "grey.mov");
    // The loader is first used directly, without a document, to see what it reports of the image;
    // it is closed before the manager opens the same file.
    CQTLoadDataFile file(movie);
    file.OpenDataLoad(Spec("grey.mov"));
    CFileImageInfo info;
    file.GetImageInfo(&info, 0);
    EXPECT_EQ(info.samples, 1);
    EXPECT_EQ(info.depth, 8);
    EXPECT_TRUE(info.grey);
    file.Close();
    CLayerManager* read = Open("grey.mov");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 2);
    EXPECT_EQ(DepthOf(read->GetNthLayer(2)), 8);
    // ffmpeg widens each grey to three equal components, and the layer's greys come out the same
    // way through its colour table, so the two can be compared as RGB.
    EXPECT_EQ(PixelsOf(read->GetNthLayer(2)), FramesOf(Path("grey.mov"), 40, 30).at(1));
}

// Two kinds of refusal: a sound-only file is a sound movie and fails with the plug-in's own error,
// while a file without a readable movie atom fails with the toolbox's invalidMovie.
TEST_F(MovieFormatTest, MoviesWithoutVideoOrCutShortOrUnusableDoNotOpen)
{
    Ffmpeg("-f lavfi -i sine=duration=1 -c:a pcm_s16be", "sound-only.mov");
    Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=5 -frames:v 4 -c:v png", "whole.mov");
    std::ifstream in(Path("whole.mov"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    // ffmpeg puts the movie atom last: cut before it, the file is no movie.
    std::ofstream(Path("cut.mov"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(Path("text.mov"), std::ios::binary) << "not a movie at all";
    struct Case {
        const char* name;
        long error;
    };
    for (const Case& c :
        { Case { "sound-only.mov", kBase }, Case { "cut.mov", invalidMovie }, Case { "text.mov", invalidMovie } }) {
        // Besides the error, no document may be left behind: the manager's list must not have
        // grown.
        const size_t before = manager->made.size();
        EXPECT_EQ(ErrorOf([&] { manager->DoOpen(Spec(c.name)); }), c.error) << c.name;
        EXPECT_EQ(manager->made.size(), before) << c.name << " opened";
    }
}

// Opening needs just the movie's tables, so the file still opens and counts 3 frames; the failure
// comes when a frame is decoded. The replacement is as long as what it replaces, which keeps the
// sample offsets right.
TEST_F(MovieFormatTest, FramesTheDecoderRefusesFailAsMemoryErrors)
{
    Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=5 -frames:v 3 -c:v png", "frames.mov");
    std::fstream io(Path("frames.mov"), std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes((std::istreambuf_iterator<char>(io)), {});
    // Every PNG signature in the media data spoilt: the sample table stays whole, the frames do not decode.
    for (size_t at = bytes.find("\x89PNG"); at != std::string::npos; at = bytes.find("\x89PNG", at + 1))
        bytes.replace(at, 4, "XXXX");
    // Reading through istreambuf_iterator leaves the stream's state bits alone, so it can seek and
    // write without clear(). The text has its old length and overwrites the file in place.
    io.seekp(0);
    io.write(bytes.data(), std::streamsize(bytes.size()));
    io.close();
    CQTLoadDataFile file(movie);
    file.OpenDataLoad(Spec("frames.mov"));
    ASSERT_TRUE(file.ValidFile());
    ASSERT_EQ(file.GetImageCount(), 3);
    // A Rect is top, left, bottom, right: this one is 32 wide and 24 high, as the movie's frames
    // are.
    const Rect bounds = { 0, 0, 24, 32 };
    CGWorld image(&bounds, 32, nullptr, 0);
    CFileImageInfo info;
    EXPECT_EQ(ErrorOf([&] { file.ImageRead(&image, 1, info); }), memFullErr);
    // The loader refuses to write an image with paramErr.
    EXPECT_EQ(ErrorOf([&] { file.ImageWrite(&image, 0, info); }), paramErr);
}

} // namespace

namespace {

// ffprobe's answers for one stream, as key=value lines.
std::vector<std::string> Probe(const std::string& path, const std::string& select, const std::string& entries)
{
    // Callers compare the whole list, so expected keys must stand in the order ffprobe prints
    // them, not the order asked for. A packet entry gives a line for each packet, and a stream
    // that is not there gives an empty list.
    return quorvex_test::CommandOutputLines("ffprobe -v error -select_streams " + select + " -show_entries " + entries
        + " -of default=noprint_wrappers=1 '" + path + "'");
}

// A test adds layers, chooses options and saves. To begin another document in the same test it
// must detach and reset the present one, since AddLayer makes a document only when there is none,
// with the size of the first layer.
class MovieWritingTest : public MovieFormatTest {
protected:
    // A 32-bit layer of the seed's pattern, below the layers there are, stamped at the microseconds.
    CLayer* AddLayer(short width, short height, int seed, SInt64 stamp)
    {
        if (!document)
            document = std::make_unique<CBenchMainDocument>(nullptr, width, height, nullptr);
        CLayerManager* layers = document->GetLayerManager();
        auto* layer = new CLayer(layers, kImageLayer, 32);
        layers->AddLayer(layer);
        // Moved to the last index, so that the layer added as the nth is the nth layer and becomes
        // the nth frame of the movie.
        layers->GetLayerList()->MoveItemToIndex(layers->GetLayerPosition(layer), layers->CountLayers());
        layer->GetTimeStamp()->SetMicroseconds(stamp);
        CLayerLocker pass(layer, true);
        CGWorld* image = layer->GetImage();
        CGWLocker lock(image, false);
        // The pattern depends on the place and the seed, so layers of different seeds can be told
        // apart: at the top left, seed 1 gives red 50, green 1, blue 0. Rows are found by the
        // image's row bytes, as a row may be longer than 4 bytes times the width.
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                toolbox::StorePixel32(image->GetBaseAddress() + y * image->GetRowBytes() + 4 * x,
                    toolbox::Pixel32(
                        UInt32(x * 7 + seed * 50) & 0xFF, UInt32(y * 11 + seed) & 0xFF, UInt32(x * y) & 0xFF));
        return layer;
    }

    // Stores the options a writer made from now on takes.
    void Choose(OSType type, double duration, double factor, bool text, short depth = 32)
    {
        // Starts from the record stored now, or the defaults, so fields not set below, such as the
        // quality, keep their values.
        tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
        ASSERT_NE(prefs, nullptr);
        CompressorComponent component = 0;
        // The component is looked up for the type, so that the two stored fields name the same
        // compressor. A type without one ends the helper before anything is stored.
        ASSERT_EQ(FindCodec(type, bestFidelityCodec, &component, nullptr), noErr);
        (**prefs).type = type;
        (**prefs).component = component;
        (**prefs).duration = duration;
        (**prefs).factor = factor;
        (**prefs).textTrack = text ? 1 : 0;
        (**prefs).depth = depth;
        SaveMoviePrefs(prefs);
        DisposeHandle(reinterpret_cast<Handle>(prefs));
    }

    // Returns 0 or the error of the failure, so tests can compare it. The selected file type makes
    // the manager write a movie and stays selected; a test that then wants the document's own
    // format has to select null.
    long Save(const std::string& name)
    {
        manager->SelectAFileType(movie->GetFileType());
        return ErrorOf([&] { manager->DoSaveAs(document.get(), SpecOf(folder, name)); });
    }
};

TEST_F(MovieWritingTest, FfprobeReadsOurRawAndPngMoviesAndFfmpegDecodesTheLayers)
{
    for (OSType type : { OSType('raw '), OSType('png ') }) {
        const std::string name = type == 'raw ' ? "raw.mov" : "png.mov";
        SCOPED_TRACE(name);
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        for (int n = 0; n < 3; ++n)
            AddLayer(40, 24, n, SInt64(n) * 1000000);
        // A fixed duration wins over the stamps, which lie a whole second apart: 0.1 s at a time
        // scale of 600 is 60 units for each packet, in the video and in the text track alike.
        Choose(type, 0.1, 1.0, true);
        ASSERT_EQ(Save(name), 0);
        const std::string path = Path(name);
        EXPECT_EQ(Probe(path, "v:0", "stream=codec_name,time_base,nb_frames"),
            std::vector<std::string>(
                { type == 'raw ' ? "codec_name=rawvideo" : "codec_name=png", "time_base=1/600", "nb_frames=3" }));
        EXPECT_EQ(Probe(path, "v:0", "packet=duration"),
            std::vector<std::string>({ "duration=60", "duration=60", "duration=60" }));
        EXPECT_EQ(Probe(path, "s:0", "stream=codec_tag_string"), std::vector<std::string>({ "codec_tag_string=text" }));
        // One sample a frame (the table also counts the empty sample of no duration that ends a text track).
        EXPECT_EQ(Probe(path, "s:0", "packet=duration"),
            std::vector<std::string>({ "duration=60", "duration=60", "duration=60" }));
        // Both codecs are lossless and the layers have 32 bits, so the decoded frames must equal
        // the layers exactly.
        const auto frames = FramesOf(path, 40, 24);
        ASSERT_EQ(frames.size(), 3u);
        for (long n = 1; n <= 3; ++n)
            EXPECT_EQ(frames[size_t(n - 1)], PixelsOf(document->GetLayerManager()->GetNthLayer(n))) << n;
    }
}

// A movie is an export: Save As writes it and leaves the document its own file, name and changes, so that its
// Save writes the document again; a document never saved stays without a file and changed.
TEST_F(MovieWritingTest, SaveAsAMovieExportsAndTheDocumentKeepsItsFileAndChanges)
{
    // The test walks one document through three states: never saved, saved in its own format, and
    // changed since. The first and last are exported as movies, after which its file and changed
    // flag must be as they were.
    AddLayer(24, 16, 1, 0);
    AddLayer(24, 16, 2, 1000000);
    document->SetChanged(true);
    Choose('png ', 0.1, 1.0, false);
    ASSERT_EQ(Save("untitled.mov"), 0);
    EXPECT_EQ(Probe(Path("untitled.mov"), "v:0", "stream=nb_frames"), std::vector<std::string>({ "nb_frames=2" }));
    EXPECT_EQ(document->GetFile(), nullptr);
    EXPECT_TRUE(document->GetChanged());

    // Null goes back from the movie type to the document's own format. Unlike the export, this
    // save gives the document a file, clears its changes and names it without the extension.
    manager->SelectAFileType(nullptr);
    ASSERT_EQ(ErrorOf([&] { manager->DoSaveAs(document.get(), Spec("cells.liff")); }), 0);
    ASSERT_NE(document->GetFile(), nullptr);
    EXPECT_FALSE(document->GetChanged());
    EXPECT_EQ(document->GetName().View(), "cells");

    // The third layer is in memory but not in cells.liff. Finding 3 layers there at the end proves
    // that the last save wrote the document's own file and not the movie.
    AddLayer(24, 16, 3, 2000000);
    document->SetChanged(true);
    ASSERT_EQ(Save("cells.mov"), 0);
    EXPECT_EQ(Probe(Path("cells.mov"), "v:0", "stream=nb_frames"), std::vector<std::string>({ "nb_frames=3" }));
    ASSERT_NE(document->GetFile(), nullptr);
    EXPECT_TRUE(MFileSpec(document->GetFile()->GetFileSpec()) == Spec("cells.liff"));
    EXPECT_TRUE(document->GetChanged()) << "closing still asks about the changes";
    EXPECT_EQ(document->GetName().View(), "cells");
    // Save writes the document's own file, with the layer added after it was last saved.
    ASSERT_EQ(ErrorOf([&] { manager->DoSave(document.get(), MFileSpec()); }), 0);
    EXPECT_FALSE(document->GetChanged());
    CLayerManager* read = Open("cells.liff");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CountLayers(), 3);
}

TEST_F(MovieWritingTest, DurationsFromTheTimeStampsFollowTheSpeedFactor)
{
    struct Case {
        std::vector<SInt64> stamps;
        double factor;
        std::vector<std::string> durations;
    };
    // A frame lasts until the next stamp, times the factor: 2 s * 0.5 * 600 is 600. The last frame
    // has no next stamp and gets 0.1 s times the factor, which is 30 at 0.5 and 60 at 1.0. Stamps
    // that run backwards give no usable distance, so in the second case each frame gets that same
    // 30.
    const std::vector<Case> cases = {
        { { 0, 2000000, 4000000 }, 0.5, { "duration=600", "duration=600", "duration=30" } },
        { { 4000000, 2000000, 0 }, 0.5, { "duration=30", "duration=30", "duration=30" } },
        { { 0, 100000, 300000 }, 1.0, { "duration=60", "duration=120", "duration=60" } },
    };
    int run = 0;
    for (const Case& c : cases) {
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        for (size_t n = 0; n < c.stamps.size(); ++n)
            AddLayer(16, 16, int(n), c.stamps[n]);
        Choose('png ', 0, c.factor, false);
        const std::string name = "stamps" + std::to_string(++run) + ".mov";
        ASSERT_EQ(Save(name), 0) << name;
        EXPECT_EQ(Probe(Path(name), "v:0", "packet=duration"), c.durations) << name;
        EXPECT_EQ(quorvex_test::CommandOutputLines(
                      "ffprobe -v error -show_entries stream=index -of csv=p=0 '" + Path(name) + "'")
                      .size(),
            1u)
            << "the text track is off";
    }
}

TEST_F(MovieWritingTest, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryBehind)
{
    AddLayer(16, 16, 1, 0);
    Choose('png ', 0.1, 1.0, false);
    ASSERT_EQ(Save("kept.mov"), 0);
    std::ifstream in(Path("kept.mov"), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // A compressor that is no longer there.
    tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
    (**prefs).type = 'cvid';
    (**prefs).component = 0x7777;
    SaveMoviePrefs(prefs);
    DisposeHandle(reinterpret_cast<Handle>(prefs));
    // With another layer a save that went through would write a different movie, so equal bytes
    // below show that the old file was not replaced.
    AddLayer(16, 16, 2, 1000);
    EXPECT_EQ(Save("kept.mov"), noCodecErr);
    std::ifstream again(Path("kept.mov"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
    // The iterator lists names that begin with a dot too, so the companion is counted and a
    // leftover temporary file would be as well.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 2u) << "kept.mov and its companion only";
}

TEST_F(MovieWritingTest, ARecordOfAnotherSizeGivesTheDefaultsWithTheFirstCompressorOf32Bits)
{
    // One byte short of the record's 436. Were it accepted, its zeros would show up as type and
    // depth instead of the defaults.
    Handle stored = NewHandleClear(435);
    ASSERT_EQ(UpdateOrAddPrefResource(kMoviePrefsType, gRB, stored, kUserPrefLevel), 0);
    tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ((**prefs).type, OSType('raw '));
    EXPECT_EQ((**prefs).depth, 32);
    EXPECT_EQ((**prefs).quality, 512u);
    EXPECT_EQ((**prefs).duration, 0.1);
    EXPECT_EQ((**prefs).factor, 1.0);
    EXPECT_EQ((**prefs).textTrack, 1);
    DisposeHandle(reinterpret_cast<Handle>(prefs));
}

TEST_F(MovieWritingTest, WithoutACompressorOf32BitsTheDefaultsAreVideo)
{
    using quicktime::Compressor;
    // Neither list entry offers 32 bits: one has 16, the other 24 and 40. The defaults then name
    // the type 'rpza' whether or not it is listed, with its component when it is and 0 when it is
    // not, and keep a depth of 32.
    const Compressor video = { 0x00010005, 'rpza', "Video", 0, { { 16, 0 } } };
    const Compressor grey = { 0x00010002, 'png ', "PNG", 0, { { 24, 0 }, { 40, 0 } } };
    struct Case {
        std::vector<Compressor> list;
        CompressorComponent component;
    };
    for (const Case& c : { Case { { grey, video }, video.component }, Case { { grey }, 0 }, Case { {}, 0 } }) {
        // Replaces the compressor list while it is in scope, so it has to outlive the call that
        // works out the defaults; each round installs its own.
        const quicktime::ScopedCompressorList list(c.list);
        tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ((**prefs).type, OSType('rpza')) << c.list.size();
        EXPECT_EQ((**prefs).component, c.component) << c.list.size();
        EXPECT_EQ((**prefs).depth, 32);
        DisposeHandle(reinterpret_cast<Handle>(prefs));
    }
}

} // namespace

namespace {

// The options dialog made from the plug-in's resources and driven through its items, as its pop-ups and fields
// report their changes, without a screen.
class OptionsDialogTest : public MovieWritingTest {
protected:
    void SetUp() override
    {
        MovieWritingTest::SetUp();
        // The dialog's panes are made by class name from the resources, so the classes have to be
        // registered before a dialog is constructed. The two pane types below are registered
        // separately, by name.
        registry.RegisterTCLClasses();
        registry.RegisterClass(CBetterString("CFixedWidthPopupPane"), _TCLNewCFixedWidthPopupPane);
        registry.RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
        gClassRegistry = &registry;
    }
    void TearDown() override
    {
        // The global must not keep pointing at the registry, a member that is destroyed together
        // with the fixture after TearDown.
        gClassRegistry = nullptr;
        MovieWritingTest::TearDown();
    }

    // Null when the item does not exist or is not a pop-up.
    static CBetterPopupPane* Popup(COptionsDlgDirector& dialog, short item)
    {
        return dynamic_cast<CBetterPopupPane*>(dialog.FindViewByID(item));
    }
    // Picks the entry of the pop-up as a click on it would.
    static void Pick(COptionsDlgDirector& dialog, short item, short entry)
    {
        // The entry is selected first and the dialog told afterwards, so it finds the new
        // selection if it looks at the pop-up while handling the change.
        CBetterPopupPane* popup = Popup(dialog, item);
        popup->SetSelectedItem(entry, false);
        dialog.ProviderChanged(popup, 'POP0', &entry);
    }

    CClassRegistry registry;
};

TEST_F(OptionsDialogTest, TheDialogShowsTheRecordAndItsOKStoresWhatWasChosen)
{
    Handle stored = NewHandleClear(10); // another size: the defaults
    ASSERT_EQ(UpdateOrAddPrefResource(kMoviePrefsType, gRB, stored, kUserPrefLevel), 0);
    COptionsDlgDirector dialog(kBase, nullptr);
    ASSERT_NE(dialog.Prefs(), nullptr);
    CBetterPopupPane* compressors = Popup(dialog, COptionsDlgDirector::kCompressorItem);
    ASSERT_NE(compressors, nullptr);
    EXPECT_GE(compressors->GetItemCount(), 4);
    EXPECT_EQ(compressors->GetSelectedItem(), 1) << "the first compressor of 32 bits";
    // Pop-ups are checked by entry number: entry 10 of the depths is 32 bits, and the default
    // quality 512 shows as entry 3.
    EXPECT_EQ(Popup(dialog, COptionsDlgDirector::kDepthItem)->GetSelectedItem(), 10);
    EXPECT_EQ(Popup(dialog, COptionsDlgDirector::kQualityItem)->GetSelectedItem(), 3);
    // The default duration is 0.1 and not 0, so the fixed choice is on, with its field enabled and
    // the factor's disabled.
    EXPECT_EQ(dialog.GetControlValue(COptionsDlgDirector::kFixedItem), 1);
    EXPECT_TRUE(dialog.GetControlState(COptionsDlgDirector::kDurationItem));
    EXPECT_FALSE(dialog.GetControlState(COptionsDlgDirector::kFactorItem));
    EXPECT_EQ(dialog.GetControlValue(COptionsDlgDirector::kTextTrackItem), 1);

    // PNG has no 16-bit depth: its depth pop-up offers 256 greys and millions of colours.
    Pick(dialog, COptionsDlgDirector::kCompressorItem, 2);
    EXPECT_EQ((**dialog.Prefs()).type, OSType('png '));
    EXPECT_EQ((**dialog.Prefs()).depth, 32);
    // Entry 6 stands for depth 40 and quality entry 5 for 1023, the values the stored record is
    // checked for below.
    Pick(dialog, COptionsDlgDirector::kDepthItem, 6);
    Pick(dialog, COptionsDlgDirector::kQualityItem, 5);
    // No click runs here to switch the pair of buttons, so both are set by hand before the dialog
    // hears of the change and swaps which field is enabled.
    dialog.SetControlValue(COptionsDlgDirector::kFromStampsItem, 1);
    dialog.SetControlValue(COptionsDlgDirector::kFixedItem, 0);
    dialog.ProviderChanged(dialog.FindViewByID(COptionsDlgDirector::kFromStampsItem), 'CON0', nullptr);
    EXPECT_FALSE(dialog.GetControlState(COptionsDlgDirector::kDurationItem));
    EXPECT_TRUE(dialog.GetControlState(COptionsDlgDirector::kFactorItem));
    dialog.SetTextItemText(COptionsDlgDirector::kFactorItem, CBetterString("0.5"));
    dialog.SetControlValue(COptionsDlgDirector::kTextTrackItem, 0);
    dialog.DoCommand(COptionsDlgDirector::kOKCommand);

    // Read afresh from the preferences, so the checks see what OK stored and not the dialog's own
    // copy. The duration is 0 because that is how the record says that durations come from the
    // stamps.
    tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
    EXPECT_EQ((**prefs).type, OSType('png '));
    EXPECT_EQ((**prefs).depth, 40);
    EXPECT_EQ((**prefs).quality, 1023u);
    EXPECT_EQ((**prefs).duration, 0.0);
    EXPECT_EQ((**prefs).factor, 0.5);
    EXPECT_EQ((**prefs).textTrack, 0);
    DisposeHandle(reinterpret_cast<Handle>(prefs));
}

TEST_F(OptionsDialogTest, TheEntriesMapToDepthsAndQualitiesBothWays)
{
    // Entries count from 1, hence entry - 1. The grey depths stand beside the coloured ones of the
    // same size: entry 3 is 2 and entry 4 is 36. No depth occurs twice, so the mapping can be
    // reversed.
    const short depths[] = { 1, 34, 2, 36, 4, 40, 8, 16, 24, 32 };
    for (short entry = 1; entry <= 10; ++entry) {
        EXPECT_EQ(COptionsDlgDirector::DepthOfEntry(entry), depths[entry - 1]);
        EXPECT_EQ(COptionsDlgDirector::EntryOfDepth(depths[entry - 1]), entry);
    }
    // An entry past the end of either list gives 0.
    EXPECT_EQ(COptionsDlgDirector::DepthOfEntry(11), 0);
    EXPECT_EQ(COptionsDlgDirector::QualityOfEntry(6), 1024u);
    EXPECT_EQ(COptionsDlgDirector::QualityOfEntry(7), 0u);
}

} // namespace

namespace {

// A save killed while it runs leaves the old movie, or the new one whole; never a movie cut short.
TEST_F(MovieWritingTest, AKillDuringASaveLeavesTheOldMovieOrTheNewOneWhole)
{
    // The old movie is one small frame. The new one has 120 frames of 256 by 256, about 31 million
    // bytes raw, so that a kill can fall in the middle of writing it.
    AddLayer(16, 16, 1, 0);
    Choose('raw ', 0.1, 1.0, false);
    ASSERT_EQ(Save("film.mov"), 0);
    std::ifstream in(Path("film.mov"), std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The small document has to go first, or the large layers would be added to it and the movie
    // would keep its 16 by 16 size.
    manager->DetachFile(document.get());
    document.reset();
    for (int n = 0; n < 120; ++n)
        AddLayer(256, 256, n, SInt64(n) * 100000);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The child gets its own copy of the document and the manager, so killing it leaves the
        // parent's objects as they were for the next attempt.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Save("film.mov");
            // Ends the child at once, without destructors or exit handlers, which would otherwise
            // run the test program's cleanup a second time.
            _exit(0);
        }
        // Killed once the temporary file has grown past a few frames.
        bool seen = false;
        // Polls about every millisecond, for at least 4 seconds in all. The size asked for is 8
        // raw frames, 2097152 bytes; names beginning with ._ are companions and do not count.
        for (int wait = 0; wait < 4000 && !seen; ++wait) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                std::error_code error;
                if (name.find("~saving~") != std::string::npos && !name.starts_with("._")
                    && std::filesystem::file_size(entry.path(), error) > 256 * 256 * 4 * 8)
                    seen = true;
            }
            if (!seen)
                usleep(1000);
        }
        // If the child has already finished, its process id stays reserved until waitpid, so the
        // signal cannot hit another process. After waitpid nothing writes to the folder any more
        // and the file can be read.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(seen) << "the save never got going";
        std::ifstream after(Path("film.mov"), std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(after)), {});
        // Bytes equal to the old movie are a good outcome. Anything else has to be the finished
        // new movie with all 120 frames.
        if (now != before) {
            EXPECT_EQ(
                Probe(Path("film.mov"), "v:0", "stream=nb_frames"), std::vector<std::string>({ "nb_frames=120" }));
        }
    }
    // The next save clears what the killed ones left and writes the movie whole.
    ASSERT_EQ(Save("film.mov"), 0);
    EXPECT_EQ(Probe(Path("film.mov"), "v:0", "stream=nb_frames"), std::vector<std::string>({ "nb_frames=120" }));
}

} // namespace

namespace {

// A movie with a companion (its type, and a resource fork a Mac gave it) saved again, killed at each system call of
// the save in turn: it opens as the old movie with the old companion or the new movie with the new one.
TEST_F(MovieWritingTest, ASaveKilledAtEachCallLeavesTheOldMovieWithItsCompanionOrTheNewWithItsOwn)
{
    AddLayer(16, 16, 1, 0);
    Choose('raw ', 0.1, 1.0, false);
    ASSERT_EQ(Save("film.mov"), 0);
    // Detached but not reset: the next AddLayer adds to this same document, so the old movie has 1
    // frame and the new one 2.
    manager->DetachFile(document.get());
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("film.mov").c_str()), &ref, nullptr), noErr);
    HFSUniStr255 rsrc;
    FSGetResourceForkName(&rsrc);
    // Puts 11 bytes into the movie's resource fork, which lies in the companion file, so that the
    // old companion can be told from the one a save makes.
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, rsrc.length, rsrc.unicode, fsRdWrPerm, &fork), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 11, "custom icon", nullptr), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    // Two records of the old state: the opened file to compare outcomes with, and the raw bytes of
    // both files to put the folder back before each kill.
    const quorvex_test::OpenedFile old = quorvex_test::OpenFile(Path("film.mov"));
    const std::string oldData = quorvex_test::FileBytes(Path("film.mov"));
    const std::string oldCompanion = quorvex_test::FileBytes(Path("._film.mov"));
    AddLayer(16, 16, 2, 100000);
    ASSERT_EQ(Save("film.mov"), 0);
    manager->DetachFile(document.get());
    const quorvex_test::OpenedFile saved = quorvex_test::OpenFile(Path("film.mov"));
    // Old and new must differ in data and in resource fork, or a movie paired with the wrong
    // companion could not be recognised.
    ASSERT_NE(old.data, saved.data);
    ASSERT_NE(old.rsrc, saved.rsrc);

    int olds = 0;
    int news = 0;
    // Each round begins with the old movie and companion put back. A save that fails by itself
    // leaves with status 2, apart from one that succeeds or is killed.
    quorvex_test::KillAtEachSystemCall(
        [&] { quorvex_test::ResetFolder(folder, "film.mov", oldData, oldCompanion); }, [] {},
        [&] {
            if (Save("film.mov") != 0)
                _exit(2);
        },
        [&](int) {
            // A movie carries the time it was made: the new one is whole when ffprobe finds both its frames.
            quorvex_test::ExpectOldOrNewAndNothingLeft(folder, "film.mov", old, saved, &olds, &news,
                [](const std::string& path) {
                    return Probe(path, "v:0", "stream=nb_frames") == std::vector<std::string> { "nb_frames=2" };
                });
        });
    // Both outcomes must have occurred; otherwise the kills all fell on one side of the moment
    // when the new movie takes over.
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

TEST_F(MovieWritingTest, EveryCompressorOfTheListWritesAMovieFfprobeReads)
{
    CodecNameSpecListPtr list = nullptr;
    ASSERT_EQ(GetCodecNameList(&list, 1), noErr);
    // Looked up with at(), so a compressor in the list without an entry here throws and fails the
    // test until its ffprobe name is added.
    const std::map<OSType, std::string> names
        = { { 'raw ', "rawvideo" }, { 'png ', "png" }, { 'jpeg', "mjpeg" }, { 'rle ', "qtrle" }, { 'rpza', "rpza" } };
    for (short n = 0; n < list->count; ++n) {
        const OSType type = list->list[n].cType;
        const std::string name = names.at(type) + ".mov";
        SCOPED_TRACE(name);
        if (document)
            manager->DetachFile(document.get());
        document.reset();
        // 30 by 18 is no multiple of 4 either way, so codecs that work in blocks have incomplete
        // ones at the right and bottom edges.
        for (int layer = 0; layer < 2; ++layer)
            AddLayer(30, 18, layer, layer * 1000000);
        Choose(type, 0.1, 1.0, true);
        ASSERT_EQ(Save(name), 0);
        EXPECT_EQ(Probe(Path(name), "v:0", "stream=codec_name,nb_frames"),
            std::vector<std::string>({ "codec_name=" + names.at(type), "nb_frames=2" }));
        // Only the number of frames is checked, as some of these codecs are lossy or keep fewer
        // bits than the layers have.
        EXPECT_EQ(FramesOf(Path(name), 30, 18).size(), 2u);
    }
    DisposeCodecNameList(list);
}

} // namespace

namespace {

// The offset of the first atom of the type in the file's bytes (its size word); npos when there is none.
size_t AtomAt(const std::string& bytes, const char* type)
{
    // An atom begins with a 4-byte size and then its type, so a type found at 1000 belongs to an
    // atom at 996. The value npos is passed on unchanged, since npos - 4 would slip through the
    // callers' checks.
    const size_t at = bytes.find(type);
    return at == std::string::npos ? at : at - 4;
}

// Writes the low count bytes of the value, highest first, as QuickTime atoms store numbers: 40000
// in 2 bytes becomes 9C 40. The bytes must already exist; the string does not grow.
void PutBE(std::string& bytes, size_t at, UInt32 value, int count)
{
    for (int n = 0; n < count; ++n)
        bytes[at + size_t(n)] = char(value >> (8 * (count - 1 - n)));
}

TEST_F(MovieFormatTest, AZeroTimeScaleAndFrameSizesBeyondAShortOrEmptyAreRefused)
{
    Ffmpeg("-f lavfi -i testsrc=size=32x24:rate=5:duration=0.4 -c:v png", "good.mov");
    std::ifstream in(Path("good.mov"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // In a version 0 header the time scale follows size, type, version with flags, and two times
    // of 4 bytes each, at offset 20. Version 1 has longer times and would put it elsewhere, hence
    // the check of the version byte below.
    const size_t mdhd = AtomAt(good, "mdhd");
    const size_t stsd = AtomAt(good, "stsd");
    ASSERT_NE(mdhd, std::string::npos);
    ASSERT_NE(stsd, std::string::npos);
    ASSERT_EQ(good[mdhd + 8], 0) << "a version 0 media header";
    // The first sample description starts after the stsd's size, type, version and count; its width and height
    // lie 32 and 34 bytes into it.
    const size_t width = stsd + 16 + 32;
    struct Case {
        const char* name;
        size_t at;
        UInt32 value;
        int bytes;
    };
    // Each case spoils one field of a fresh copy and leaves the atom sizes right, so the refusal
    // can come from that field alone. 40000 and 33000 fit the file's 16 bits but exceed 32767, the
    // most a short holds.
    for (const Case& c : { Case { "scale0.mov", mdhd + 20, 0, 4 }, Case { "wide.mov", width, 40000, 2 },
             Case { "tall.mov", width + 2, 33000, 2 }, Case { "empty.mov", width, 0, 2 } }) {
        std::string bytes = good;
        PutBE(bytes, c.at, c.value, c.bytes);
        std::ofstream(Path(c.name), std::ios::binary) << bytes;
        const size_t before = manager->made.size();
        EXPECT_EQ(ErrorOf([&] { manager->DoOpen(Spec(c.name)); }), kBase + 1) << c.name;
        EXPECT_EQ(manager->made.size(), before) << c.name << " opened";
    }
}

} // namespace

namespace {

// Each component's top five bits: what a 16-bit pixel keeps of it.
std::vector<UInt32> FiveBits(const std::vector<UInt32>& pixels)
{
    // 0xFF becomes 31, the largest five-bit value. Dropping the low three bits makes the result
    // independent of how ffmpeg filled them when it widened the component to eight.
    std::vector<UInt32> kept;
    for (UInt32 pixel : pixels)
        kept.push_back(
            toolbox::Pixel32(toolbox::Red32(pixel) >> 3, toolbox::Green32(pixel) >> 3, toolbox::Blue32(pixel) >> 3));
    return kept;
}

TEST_F(MovieFormatTest, SixteenBitFramesGiveSixteenBitLayersOfTheirPixels)
{
    Ffmpeg("-f lavfi -i testsrc=size=40x30:rate=2:duration=1 -pix_fmt rgb555be -c:v rawvideo", "thousands.mov");
    CLayerManager* read = Open("thousands.mov");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->CountLayers(), 2);
    CLayer* layer = read->GetNthLayer(2);
    CLayerLocker pass(layer, false);
    CGWorld* image = layer->GetImage();
    ASSERT_EQ(image->GetDepth(), 16);
    CGWLocker lock(image, false);
    std::vector<UInt32> pixels;
    // The pixels are loaded as stored, two bytes each, and not through PixelsOf, so the test sees
    // the 16-bit values themselves. Their five-bit components are packed with Pixel32 just as
    // FiveBits packs its own, which makes the two lists comparable.
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x) {
            const UInt16 pixel = toolbox::LoadPixel16(image->GetBaseAddress() + y * image->GetRowBytes() + 2 * x);
            pixels.push_back(toolbox::Pixel32(toolbox::Red16(pixel), toolbox::Green16(pixel), toolbox::Blue16(pixel)));
        }
    EXPECT_EQ(pixels, FiveBits(FramesOf(Path("thousands.mov"), 40, 30).at(1)));
}

} // namespace
