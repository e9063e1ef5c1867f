/*
 * Checks CFileStream over a CDataFile: raw bytes, numbers and objects go through the stream's
 * buffer, and what reached the disk is read back with a separate stream. The fixture binds the
 * file and creates it empty before a test body runs. A stream can open and close the file itself
 * or work over a file that is already open and leave it open. In the second case closing a writing
 * stream still has to flush.
 */
#include "foundation/CBetterString.h"
#include "foundation/CDataFile.h"
#include "foundation/CFileStream.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/StreamMakers.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    FileStreamTest()
        : folder(quorvex_test::TestHome().MakeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        _TCLForceReferenceCBetterString();
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        file.SpecifySpec(MFileSpec(MFileSpec(ref), CBetterString("data")));
        file.CreateNew();
    }

    // Reads past CFileStream and its buffer, so bytes that are still waiting in the buffer do not
    // show up here.
    std::string OnDisk() const
    {
        std::ifstream in(folder + "/data", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
    CDataFile file;
};

TEST_F(FileStreamTest, WritesThroughTheBufferAndReadsBack)
{
    std::string text(5000, 'a');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    CBetterString name("shared");
    {
        std::unique_ptr<CFileStream> out(NewOutputFileStream(&file));
        out->PutRaw(text.data(), long(text.size()));
        // The same object is written twice on purpose: the second writing should refer to the
        // first and not repeat the text.
        PutObject(*out, &name);
        PutObject(*out, &name);
        out->Close();
    }
    EXPECT_FALSE(file.IsOpen());
    std::string disk = OnDisk();
    // The first writing of the string takes 14 + 11 = 25 bytes, so the second starts at 5000 + 25
    // = 5025 and takes just 6. The length is passed with the expected bytes because they contain
    // zeros, which would end a C string early.
    ASSERT_EQ(disk.size(), 5000u + 14 + 11 + 6);
    EXPECT_EQ(disk.substr(0, 5000), text);
    EXPECT_EQ(disk.substr(5025), std::string("\0\xFF\0\0\0\x01", 6));

    std::unique_ptr<CFileStream> in(NewInputFileStream(&file));
    std::string back(5000, 0);
    in->GetRaw(back.data(), 5000);
    EXPECT_EQ(back, text);
    CBetterString* first;
    CBetterString* second;
    GetObject(*in, first);
    GetObject(*in, second);
    // Both reads give the same pointer, so a single owner is made; a second one would delete the
    // object twice.
    std::unique_ptr<CBetterString> owner(first);
    EXPECT_EQ(*first, "shared");
    EXPECT_EQ(second, first);
    EXPECT_EQ(in->Position(), in->Size());
    try {
        in->GetChar();
        ADD_FAILURE() << "read past the end";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, 134);
    }
}

// A small buffer over a file that was already open: writes, seeks back, overwrites and reads mixed.
TEST_F(FileStreamTest, SeeksAcrossTheBufferInAFileLeftOpen)
{
    file.Open(fsRdWrPerm);
    {
        // The buffer holds 16 bytes, four longs, while 20 longs make 80 bytes, so the writes and
        // seeks keep crossing its edge.
        CFileStream stream(&file, 16, false);
        stream.Open(kStreamWrite);
        for (SInt32 i = 0; i < 20; ++i)
            stream.PutLong(i);
        // Positions count bytes and a long takes 4, so this is the long with index 5, at byte 20.
        stream.MoveTo(4 * 5);
        stream.PutLong(-5);
        stream.MoveTo(4 * 18);
        EXPECT_EQ(stream.GetLong(), 18);
        stream.MoveTo(4 * 4);
        EXPECT_EQ(stream.GetLong(), 4);
        EXPECT_EQ(stream.GetLong(), -5);
        // Ten longs remain, 40 bytes, and the last of them is the 9 found at byte 36. Truncation
        // has to agree with both the buffer and the file.
        stream.Truncate(4 * 10);
        EXPECT_EQ(stream.Size(), 40);
        stream.Close();
    }
    EXPECT_TRUE(file.IsOpen());
    // The file is still open here, so the contents are on disk because Close of the stream wrote
    // the buffer out, not because the file was closed.
    std::string disk = OnDisk();
    ASSERT_EQ(disk.size(), 40u);
    EXPECT_EQ(disk.substr(20, 4), std::string("\xFF\xFF\xFF\xFB", 4));
    EXPECT_EQ(disk.substr(36, 4), std::string("\0\0\0\x09", 4));
    file.Close();
}

// Closing a writing stream over a file left open flushes the file: a flush that fails is reported. A reading
// stream flushes nothing.
TEST_F(FileStreamTest, ClosingAWritingStreamOverAFileLeftOpenFlushesIt)
{
    // Makes the inherited fork reference reachable, so the test can close the fork without the
    // file object noticing.
    struct ForkFile : CDataFile {
        using CDataFile::mForkRef;
    };
    for (StreamMode mode : { kStreamWrite, kStreamRead }) {
        ForkFile data;
        data.SpecifySpec(file.GetFileSpec());
        data.Open(fsRdWrPerm);
        CFileStream stream(&data, 16, false);
        stream.Open(mode);
        // The fork goes away underneath, so that flushing it fails.
        ASSERT_EQ(FSCloseFork(data.mForkRef), noErr);
        SInt32 error = 0;
        try {
            stream.Close();
        } catch (const CException& e) {
            error = e.error;
        }
        // The writing stream reports rfNumErr from the failed flush, while the reading one closes
        // without error. Either way the stream has to end in the closed mode, so the failure must
        // not stop it halfway.
        EXPECT_EQ(error, mode == kStreamWrite ? SInt32(rfNumErr) : 0) << mode;
        EXPECT_EQ(stream.GetMode(), kStreamClosed);
    }
}

} // namespace
