/*
 * Tests the LZO and zlib wrappers by round trips through memory and files, by damaged or wrongly
 * sized data, and by letting Python's own modules unpack the streams. Inputs come from generators
 * with fixed seeds, so each run sees the same bytes. Expected failures are caught by ErrorOf and
 * compared as codes, where 0 stands for success.
 */
#include "FilesTestSupport.h"
#include "files/MLZOCompressor.h"
#include "files/MLZODecompressor.h"
#include "files/MZCompressor.h"
#include "files/MZDecompressor.h"
#include "files/OwnedHandle.h"
#include "foundation/CDataFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace files_test;

namespace {

// Random bytes give the compressors nothing to shorten, which brings out their growth on bad
// input.
std::vector<unsigned char> Noise(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes)
        b = (unsigned char)random();
    return bytes;
}

// Rows of a smooth ramp with some noise: compresses somewhat, as microscope images do.
std::vector<unsigned char> ImageLike(size_t size)
{
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(7);
    // The ramp rises by one every 64 bytes and restarts after 200 steps: byte 6,400 lies between
    // 100 and 103, byte 12,800 between 0 and 3. The highest value is 199 + 3 = 202, so the cast
    // never wraps.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)((i / 64) % 200 + random() % 4);
    return bytes;
}

std::vector<unsigned char> BytesOf(Handle h)
{
    auto* p = reinterpret_cast<unsigned char*>(*h);
    return std::vector<unsigned char>(p, p + GetHandleSize(h));
}

class CompressionTest : public testing::Test {
protected:
    void SetUp() override { folder = TestFolder(); }

    std::string folder;
};

TEST_F(CompressionTest, LZORoundTripsIncludingZeroBytes)
{
    for (size_t size : { size_t(0), size_t(1), size_t(1000), size_t(300000) }) {
        SCOPED_TRACE(size);
        auto data = ImageLike(size);
        MLZOCompressor compressor;
        OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
        ASSERT_TRUE(packed);
        // Holds for empty input too, because an LZO1X stream carries an end marker.
        EXPECT_GT(GetHandleSize(packed.get()), 0);
        EXPECT_LE((unsigned long)GetHandleSize(packed.get()), MLZOCompressor::WorstCaseSize(size));
        // The extra 0xAB byte reveals a write past the output, and gives the empty case a real
        // buffer to point to.
        std::vector<unsigned char> back(size + 1, 0xAB);
        MLZODecompressor decompressor;
        EXPECT_EQ(
            decompressor.DecompressFromMemory(*packed, (unsigned long)GetHandleSize(packed.get()), back.data(), size),
            size);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_EQ(back[size], 0xAB);
    }
}

TEST_F(CompressionTest, LZOWorstCaseFitsIncompressibleData)
{
    auto data = Noise(1 << 20, 3);
    MLZOCompressor compressor;
    OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
    // Noise must come out longer than it went in; otherwise the worst-case bound would not be put
    // to the test.
    EXPECT_GT((unsigned long)GetHandleSize(packed.get()), data.size());
    EXPECT_LE((unsigned long)GetHandleSize(packed.get()), MLZOCompressor::WorstCaseSize(data.size()));
}

TEST_F(CompressionTest, LZODamagedOrOversizedDataFailsWithoutWritingPastTheOutput)
{
    auto data = ImageLike(5000);
    MLZOCompressor compressor;
    OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
    auto stream = BytesOf(packed.get());
    MLZODecompressor decompressor;

    // The capacity is one byte short of the 5,000 needed, and the 16 bytes after it must keep
    // their fill.
    std::vector<unsigned char> small(4999 + 16, 0xCD);
    EXPECT_EQ(ErrorOf([&] { decompressor.DecompressFromMemory(stream.data(), stream.size(), small.data(), 4999); }),
        kErrBadCompressedData);
    for (size_t i = 4999; i < small.size(); ++i)
        ASSERT_EQ(small[i], 0xCD) << i;

    std::vector<unsigned char> out(5000 + 16, 0xCD);
    // Even the stream lacking only its last byte must fail, since its end marker is incomplete.
    for (size_t cut : { size_t(0), size_t(1), stream.size() / 2, stream.size() - 1 }) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ErrorOf([&] { decompressor.DecompressFromMemory(stream.data(), cut, out.data(), 5000); }),
            kErrBadCompressedData);
    }
    std::mt19937 random(11);
    // Raw LZO1X data has no checksum, so a changed literal can unpack without an error. Success is
    // therefore accepted as well as the bad-data failure, but no other code is.
    for (int round = 0; round < 200; ++round) {
        auto damaged = stream;
        // The value is between 1 and 255, never 0, so the chosen byte really changes.
        damaged[random() % damaged.size()] ^= (unsigned char)(1 + random() % 255);
        long error
            = ErrorOf([&] { decompressor.DecompressFromMemory(damaged.data(), damaged.size(), out.data(), 5000); });
        EXPECT_TRUE(error == 0 || error == kErrBadCompressedData) << error;
    }
    // Checked once for all the cuts and damaged rounds above, as they share this output.
    for (size_t i = 5000; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xCD) << i;
}

TEST_F(CompressionTest, LZOFilePathsAndPythonReadOurStream)
{
    auto data = ImageLike(70000);
    CDataFile file;
    file.SpecifySpec(SpecOf(folder, "packed.lzo"));
    file.CreateNew('QRVX', 'BINA');
    file.Open(fsRdWrPerm);
    MLZOCompressor compressor;
    unsigned long packedSize = compressor.CompressToFile(data.data(), data.size(), file);
    EXPECT_EQ(file.GetLength(), (long long)packedSize);

    // Compressing left the mark behind the written bytes, and DecompressFromFile reads from the
    // mark.
    file.SetMark(0, fsFromStart);
    std::vector<unsigned char> back(data.size());
    MLZODecompressor decompressor;
    decompressor.DecompressFromFile(file, packedSize, back.data(), back.size());
    EXPECT_EQ(back, data);
    // A length beyond the file's end is refused before anything is read or allocated.
    file.SetMark(0, fsFromStart);
    // The claimed length of 1,099,511,627,776 bytes far exceeds what the file holds after the
    // mark.
    EXPECT_EQ(ErrorOf([&] { decompressor.DecompressFromFile(file, 1UL << 40, back.data(), back.size()); }),
        kErrBadCompressedData);
    file.Close();

    WriteBytes(folder + "/plain", data.data(), data.size());
    // The False argument tells the Python module that the data has no header of its own, so the
    // unpacked length has to be passed as well.
    std::string script = "-c \"import lzo,sys; d=lzo.decompress(open(sys.argv[1],'rb').read(),False,int(sys.argv[3])); "
                         "print('same' if d==open(sys.argv[2],'rb').read() else 'different')\"";
    EXPECT_EQ(RunPython(script, folder + "/packed.lzo " + folder + "/plain " + std::to_string(data.size())), "same\n");
}

TEST_F(CompressionTest, ZlibRoundTripsAndGrowsForIncompressibleData)
{
    for (auto data : { ImageLike(200000), Noise(300000, 5), std::vector<unsigned char>() }) {
        SCOPED_TRACE(data.size());
        MZCompressor compressor(6);
        OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
        ASSERT_TRUE(packed);
        std::vector<unsigned char> back(data.size());
        MZDecompressor decompressor;
        // For the empty input the output space is 0 from the start, so ContinueDecompress returns
        // without an inflate step and the full-output assertion holds.
        decompressor.DecompressFromMemory(
            *packed, (unsigned long)GetHandleSize(packed.get()), back.data(), back.size());
        EXPECT_EQ(back, data);
        // Only the noise has this size. Its handle starts at about 300,042 bytes and must grow,
        // because the last flush wants 64 KB free beyond more than 300,000 bytes of output; the
        // result is then trimmed.
        if (data.size() == 300000) {
            EXPECT_GT((unsigned long)GetHandleSize(packed.get()), data.size());
            EXPECT_LT((unsigned long)GetHandleSize(packed.get()), data.size() + 1000);
        }
    }
}

TEST_F(CompressionTest, ZlibDecompressionMustFillTheOutputExactly)
{
    auto data = ImageLike(10000);
    MZCompressor compressor(9);
    OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
    auto stream = BytesOf(packed.get());
    MZDecompressor decompressor;
    // With one byte more than the data, inflating leaves a space of 1 and trips the assertion.
    std::vector<unsigned char> out(data.size() + 1);
    EXPECT_EQ(ErrorOf([&] { decompressor.DecompressFromMemory(stream.data(), stream.size(), out.data(), out.size()); }),
        kAssertionFailure);
    // Reusing the object after a failure also shows that a new start works once the failed call
    // has ended its stream.
    EXPECT_EQ(
        ErrorOf([&] { decompressor.DecompressFromMemory(stream.data(), stream.size(), out.data(), data.size()); }), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
    auto damaged = stream;
    // Byte 2 is the first after the two-byte zlib header, so the damage hits the start of the
    // deflate data. Which failure results is left open.
    damaged[2] ^= 0xFF;
    EXPECT_NE(
        ErrorOf([&] { decompressor.DecompressFromMemory(damaged.data(), damaged.size(), out.data(), data.size()); }),
        0);
}

TEST_F(CompressionTest, ZlibStreamsThroughFilesAndPythonReadsBothForms)
{
    // Each byte carries two random bits, so the packed form needs roughly 100,000 bytes or more.
    // That exceeds the 64 KB buffers, and both directions have to work through several pieces.
    auto data = ImageLike(400000);
    CDataFile file;
    file.SpecifySpec(SpecOf(folder, "streamed.z"));
    file.CreateNew('QRVX', 'BINA');
    file.Open(fsRdWrPerm);
    MZCompressor compressor(6);
    unsigned long packedSize = compressor.CompressToFile(data.data(), data.size(), file);
    EXPECT_EQ(file.GetLength(), (long long)packedSize);
    file.SetMark(0, fsFromStart);
    std::vector<unsigned char> back(data.size());
    MZDecompressor decompressor;
    decompressor.DecompressFromFile(file, packedSize, back.data(), back.size());
    EXPECT_EQ(back, data);
    file.Close();

    // The same compressor serves a second time, so this also covers restarting after
    // CompressToFile.
    OwnedHandle packed(compressor.CompressToMemory(data.data(), data.size()));
    WriteBytes(folder + "/memory.z", *packed, size_t(GetHandleSize(packed.get())));
    WriteBytes(folder + "/plain", data.data(), data.size());
    // The first two arguments are the packed files and the third is the plain data; Python's zlib
    // also verifies each stream's ending and checksum.
    std::string script = "-c \"import zlib,sys; p=open(sys.argv[3],'rb').read(); "
                         "print(all(zlib.decompress(open(f,'rb').read())==p for f in sys.argv[1:3]))\"";
    EXPECT_EQ(RunPython(script, folder + "/streamed.z " + folder + "/memory.z " + folder + "/plain"), "True\n");
}

} // namespace
