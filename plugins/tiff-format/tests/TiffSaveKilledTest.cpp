// A TIFF file with a companion (its type, and a resource fork a Mac gave it) saved again, killed at each system
// call of the save in turn: the file opens as the old pages with the old companion or the new pages with the
// new companion, never the new pages dressed in the old resources, and the next save beside it leaves nothing of
// the killed one.

#include "TiffTestSupport.h"

#include "support/KillWhileSaving.h"
#include "support/OpenedFile.h"


namespace {

TEST(TiffSaveKilled, ATiffFileOpensAsTheOldPagesWithTheOldCompanionOrTheNewWithTheNew)
{
    const std::string folder = files_test::TestFolder();
    const std::string path = folder + "/cells.tif";
    liff_test::Document document;
    tiff_test::AddLayer(document, 8, "one", 1);
    tiff_test::SaveTiff(document, folder, "cells.tif");
    // A resource fork of its own, as a Mac that gave the file a custom icon leaves it.
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    HFSUniStr255 rsrc;
    FSGetResourceForkName(&rsrc);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, rsrc.length, rsrc.unicode, fsRdWrPerm, &fork), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 11, "custom icon", nullptr), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    const quorvex_test::OpenedFile old = quorvex_test::OpenFile(path);
    const std::string oldData = quorvex_test::FileBytes(path);
    const std::string oldCompanion = quorvex_test::FileBytes(folder + "/._cells.tif");
    tiff_test::AddLayer(document, 16, "two", 2);
    tiff_test::SaveTiff(document, folder, "cells.tif");
    const quorvex_test::OpenedFile saved = quorvex_test::OpenFile(path);
    ASSERT_NE(old.data, saved.data);
    ASSERT_NE(old.rsrc, saved.rsrc);

    int olds = 0;
    int news = 0;
    quorvex_test::KillAtEachSystemCall(
        [&] { quorvex_test::ResetFolder(folder, "cells.tif", oldData, oldCompanion); }, [] {},
        [&] { tiff_test::SaveTiff(document, folder, "cells.tif"); },
        [&](int) { quorvex_test::ExpectOldOrNewAndNothingLeft(folder, "cells.tif", old, saved, &olds, &news); });
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

} // namespace
