// Speed of saving and opening movies of 300 frames of 1024 by 1024 32-bit pixels with the None ('raw ') and PNG
// compressors, against libavcodec and libavformat encoding, muxing and decoding the same frames directly in the
// same run (the "ratio" counter: our time over the reference's). Ours saves a document through the movie writer and
// opens the movie into a document with every layer read; the references encode each frame from one buffer and mux
// it, and demux, decode and convert each frame into a buffer of 0x00RRGGBB pixels kept for the movie; both sides run
// twice before they are timed. Goal: a ratio of 1.2.

#include "Alternating.h"
#include "ResourceFiles.h"

#include "CQTLoadDataFile.h"
#include "CQTSaveDataFile.h"
#include "MovieFormatGlobals.h"
#include "MoviePrefs.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/LargeBuffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr short kSide = 1024;
constexpr int kFrames = 300;

std::string MemoryFolder()
{
    return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
}

// A folder of its own, which is also the home whose preferences the writer reads: one for the run, since the
// preferences' folder is looked up once.
struct BenchFolder {
    std::string path;
    BenchFolder()
    {
        std::string pattern = MemoryFolder() + "/moviebench-XXXXXX";
        path = mkdtemp(pattern.data());
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
    MFileSpec Spec(const char* name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(path, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name));
    }
};

// A smooth picture with noise, as a microscope's time-lapse frames are, different in every frame.
void Fill(UInt8* base, long rowBytes, int frame, std::mt19937& random)
{
    for (int y = 0; y < kSide; ++y, base += rowBytes)
        for (int x = 0; x < kSide; ++x)
            toolbox::StorePixel32(base + 4 * x,
                toolbox::Pixel32(UInt32(x / 4 + frame) & 0xFF, UInt32(y / 4) & 0xFF, UInt32(random() & 0x0F) + 100));
}

const BenchFolder& Home()
{
    static const BenchFolder home;
    return home;
}

struct BenchMovie {
    const BenchFolder& folder = Home();
    std::unique_ptr<CBenchMainDocument> document;
    std::vector<UInt32> frame; // the reference's one frame

    explicit BenchMovie(OSType type)
    {
        // The plug-in's texts: its frames' names.
        static const ResFileRefNum resources = OpenResources(QUORVEX_MOVIE_FORMAT_RESOURCES);
        UseResFile(resources);
        CTimeStamp::InitTimeStamps();
        EnterMovies();
        tQTMFilter_PrefsHdl prefs = GetMoviePrefs();
        CompressorComponent component = 0;
        FindCodec(type, bestFidelityCodec, &component, nullptr);
        (**prefs).type = type;
        (**prefs).component = component;
        (**prefs).textTrack = 0;
        SaveMoviePrefs(prefs);
        DisposeHandle(reinterpret_cast<Handle>(prefs));
        document = std::make_unique<CBenchMainDocument>(nullptr, kSide, kSide, nullptr);
        std::mt19937 random(9);
        for (int n = 0; n < kFrames; ++n) {
            auto* layer = new CLayer(Manager(), kImageLayer, 32);
            Manager()->AddLayer(layer);
            CLayerLocker pass(layer, true);
            CGWorld* image = layer->GetImage();
            CGWLocker locker(image, false);
            Fill(reinterpret_cast<UInt8*>(image->GetBaseAddress()), image->GetRowBytes(), n, random);
        }
        frame.resize(size_t(kSide) * kSide);
        Fill(reinterpret_cast<UInt8*>(frame.data()), 4 * kSide, 0, random);
        Save();
    }
    CLayerManager* Manager() const { return document->GetLayerManager(); }
    std::string Path() const { return folder.path + "/bench.mov"; }
    std::string ReferencePath() const { return folder.path + "/reference.mov"; }

    void Save() const
    {
        CQTSaveDataFile file;
        file.OpenDataSave(folder.Spec("bench.mov"), 'MooV');
        CPtrArray<CLayer> layers(3);
        for (CLayer* layer = Manager()->GetFirstLayer(); layer; layer = Manager()->GetNextLayer(layer))
            layers.Add(layer);
        file.StartWrite(Manager());
        file.ImagesWrite(&layers);
        file.EndWrite(Manager());
        file.Close();
    }

    void OpenAndReadEveryLayer() const
    {
        CQTLoadDataFile file;
        file.OpenDataLoad(folder.Spec("bench.mov"));
        CBenchMainDocument read(nullptr, kSide, kSide, &file);
        file.StartRead(read.GetLayerManager());
        file.ImagesRead(read.GetLayerManager(), true);
        file.EndRead(read.GetLayerManager());
        file.Close();
    }
};

// libavcodec encodes the frame kFrames times, converted as our writer converts it, and libavformat muxes it.
void ReferenceSave(const std::string& path, const std::vector<UInt32>& frame, AVCodecID codecId, AVPixelFormat format)
{
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "mov", path.c_str());
    const AVCodec* codec = avcodec_find_encoder(codecId);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = kSide;
    context->height = kSide;
    context->pix_fmt = format;
    context->time_base = { 1, 600 };
    avcodec_open2(context, codec, nullptr);
    AVStream* stream = avformat_new_stream(output, nullptr);
    stream->time_base = { 1, 600 };
    avcodec_parameters_from_context(stream->codecpar, context);
    avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (avformat_write_header(output, nullptr) < 0)
        std::abort();
    AVFrame* picture = av_frame_alloc();
    picture->format = format;
    picture->width = kSide;
    picture->height = kSide;
    av_frame_get_buffer(picture, 0);
    SwsContext* converter
        = sws_getContext(kSide, kSide, AV_PIX_FMT_0RGB32, kSide, kSide, format, SWS_POINT, nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    const uint8_t* source[4] = { reinterpret_cast<const uint8_t*>(frame.data()), nullptr, nullptr, nullptr };
    const int stride[4] = { 4 * kSide, 0, 0, 0 };
    for (int n = 0; n < kFrames; ++n) {
        av_frame_make_writable(picture);
        sws_scale(converter, source, stride, 0, kSide, picture->data, picture->linesize);
        picture->pts = n * 60;
        avcodec_send_frame(context, picture);
        while (avcodec_receive_packet(context, packet) == 0) {
            packet->stream_index = 0;
            packet->duration = 60;
            av_packet_rescale_ts(packet, { 1, 600 }, stream->time_base);
            av_write_frame(output, packet);
        }
    }
    av_write_trailer(output);
    avio_closep(&output->pb);
    av_packet_free(&packet);
    sws_freeContext(converter);
    av_frame_free(&picture);
    avcodec_free_context(&context);
    avformat_free_context(output);
}

// A frame of the reference's: fresh memory of the kind a layer gets, kept until the movie is done with.
struct ReferenceFrame {
    static constexpr size_t kBytes = size_t(kSide) * kSide * 4;
    UInt8* pixels = static_cast<UInt8*>(toolbox::AllocateLargeBlock(kBytes));
    ReferenceFrame() = default;
    ReferenceFrame(ReferenceFrame&& other) noexcept
        : pixels(std::exchange(other.pixels, nullptr))
    {
    }
    ReferenceFrame(const ReferenceFrame&) = delete;
    ReferenceFrame& operator=(const ReferenceFrame&) = delete;
    ReferenceFrame& operator=(ReferenceFrame&&) = delete;
    ~ReferenceFrame() { toolbox::FreeLargeBlock(pixels, kBytes); }
};

// libavformat demuxes the movie, libavcodec decodes each frame and libswscale turns it into 0x00RRGGBB pixels of a
// frame buffer of its own, kept as a document keeps its layers, of the same fresh memory a layer gets.
void ReferenceOpen(const std::string& path)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0)
        std::abort();
    const AVCodecParameters* parameters = input->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, parameters);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    SwsContext* converter = nullptr;
    std::vector<ReferenceFrame> frames;
    const auto take = [&] {
        while (avcodec_receive_frame(context, picture) == 0) {
            converter = sws_getCachedContext(converter, picture->width, picture->height, AVPixelFormat(picture->format),
                kSide, kSide, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* target[4] = { frames.emplace_back().pixels, nullptr, nullptr, nullptr };
            const int stride[4] = { 4 * kSide, 0, 0, 0 };
            sws_scale(converter, picture->data, picture->linesize, 0, picture->height, target, stride);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == 0)
            avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        take();
    }
    avcodec_send_packet(context, nullptr);
    take();
    sws_freeContext(converter);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&input);
}

OSType TypeOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? OSType('raw ') : OSType('png ');
}

void BM_SaveMovie(benchmark::State& state)
{
    BenchMovie movie(TypeOf(state));
    const bool raw = state.range(0) == 0;
    TimeAgainstWarm(
        state, [&] { movie.Save(); },
        [&] {
            ReferenceSave(movie.ReferencePath(), movie.frame, raw ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_PNG,
                raw ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGBA);
        });
}
BENCHMARK(BM_SaveMovie)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenMovie(benchmark::State& state)
{
    BenchMovie movie(TypeOf(state));
    TimeAgainstWarm(
        state, [&] { movie.OpenAndReadEveryLayer(); }, [&] { ReferenceOpen(movie.Path()); });
}
BENCHMARK(BM_OpenMovie)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
