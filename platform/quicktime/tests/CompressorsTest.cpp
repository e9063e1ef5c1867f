#include "quicktime/Compressors.h"
#include "quicktime/ImageCompression.h"
#include "quicktime/TextSamples.h"
#include "quicktime/TrackHeaders.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using quicktime::Compressor;

TEST(CompressorsTest, TheListOffersTheEncodersOfThisFfmpegWithTheirDepths)
{
    CodecNameSpecListPtr list = nullptr;
    ASSERT_EQ(GetCodecNameList(&list, 1), noErr);
    ASSERT_GE(list->count, 4);
    EXPECT_EQ(list->list[0].cType, OSType('raw '));
    EXPECT_EQ(list->list[1].cType, OSType('png '));
    struct Case {
        CodecType type;
        long flags;
    };
    for (const Case& c : { Case { 'raw ', 0x08 | 0x10 | 0x20 | 0x40 }, Case { 'png ', 0x08 | 0x20 | 0x40 },
             Case { 'jpeg', 0x20 | 0x40 }, Case { 'rle ', 0x08 | 0x10 | 0x20 | 0x40 }, Case { 'rpza', 0x10 } }) {
        CodecInfo info {};
        if (!quicktime::FindCompressor(c.type, anyCodec))
            continue; // this libavcodec lacks the encoder
        ASSERT_EQ(GetCodecInfo(&info, c.type, anyCodec), noErr);
        EXPECT_EQ(info.formatFlags, c.flags)
            << std::string(reinterpret_cast<char*>(&info.typeName[1]), info.typeName[0]);
    }
    CompressorComponent found = 0;
    EXPECT_EQ(FindCodec('png ', bestFidelityCodec, &found, nullptr), noErr);
    EXPECT_EQ(found, list->list[1].codec);
    EXPECT_EQ(FindCodec('cvid', bestFidelityCodec, &found, nullptr), noCodecErr);
    DisposeCodecNameList(list);
}

TEST(CompressorsTest, ADepthACompressorLacksTakesItsNearestDeeperOne)
{
    const Compressor& raw = *quicktime::FindCompressor('raw ', anyCodec);
    struct Case {
        short asked, written;
    };
    for (const Case& c :
        { Case { 32, 32 }, Case { 24, 24 }, Case { 40, 40 }, Case { 34, 40 }, Case { 8, 16 }, Case { 1, 40 } })
        EXPECT_EQ(quicktime::DepthFor(raw, c.asked).depth, c.written) << c.asked;
}

TEST(CompressorsTest, ATextSampleHoldsItsLengthTextAndOneStyleRun)
{
    const quicktime::TextStyle style = { 0x14, -2, { 0, 0, 0 }, { 10, 2, 22, 98 }, 3, 9, 0, { 0, 0, 0 } };
    const auto sample = quicktime::TextSample("0:02.5", style);
    ASSERT_EQ(sample.size(), 2u + 6 + 30);
    EXPECT_EQ(sample[1], 6);
    EXPECT_EQ(std::string(sample.begin() + 2, sample.begin() + 8), "0:02.5");
    EXPECT_EQ(std::string(sample.begin() + 12, sample.begin() + 16), "styl");
    EXPECT_EQ(quicktime::TextDescription(style).size(), 44u);
}

TEST(CompressorsTest, DepthsOfAFileThatIsNoMovieAreNone)
{
    const std::string path = "/tmp/quicktime-depths-" + std::to_string(::getpid());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    // An atom that claims more bytes than the file has.
    const unsigned char bytes[] = { 0x7F, 0, 0, 0, 'm', 'o', 'o', 'v', 0, 0, 0, 8, 't', 'r', 'a', 'k' };
    std::fwrite(bytes, 1, sizeof bytes, out);
    std::fclose(out);
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &fork), noErr);
    EXPECT_TRUE(quicktime::TrackHeaders(fork).empty());
    FSCloseFork(fork);
    std::remove(path.c_str());
}

} // namespace

namespace {

TEST(TrackHeadersTest, EachTrackGivesItsDepthAndItsMediaTimeScale)
{
    // The fuzzer's seed: two tracks of 8-bit grey raw frames in a media of time scale 600.
    std::ifstream in(quorvex_test::TestDataPath("../fuzz/seeds/TrackHeadersFuzzer/two-grey-tracks.hex"));
    std::string hex;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("#"))
            hex += line;
    }
    ASSERT_FALSE(hex.empty());
    const std::string path = "/tmp/quicktime-headers-" + std::to_string(::getpid());
    {
        std::ofstream out(path, std::ios::binary);
        for (size_t n = 0; n + 1 < hex.size(); n += 2)
            out.put(char(std::stoi(hex.substr(n, 2), nullptr, 16)));
    }
    FSRef ref;
    toolbox::FSRefOfPath(path, &ref);
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &fork), noErr);
    const auto headers = quicktime::TrackHeaders(fork);
    FSCloseFork(fork);
    std::remove(path.c_str());
    ASSERT_EQ(headers.size(), 2u);
    for (const auto& header : headers) {
        EXPECT_EQ(header.depth, 40);
        EXPECT_EQ(header.timeScale, 600);
    }
}

} // namespace
