// A LIFF document saved again into its file, killed at each system call of the save in turn: its data (the
// layers) and its companion (the calibration, the description and the other resources) are exchanged with the
// save's temporary as one, so the file opens as the old document with its old resources or the new with its new
// ones, and the next save beside it leaves nothing of the killed one.

#include "FileFilterTestSupport.h"
#include "LiffDocumentTestSupport.h"

#include "support/KillWhileSaving.h"
#include "support/OpenedFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvex_test::OpenedFile;
using quorvex_test::OpenFile;

TEST(SaveKilledAtEachCall, ALiffFileOpensAsTheOldDocumentWithItsResourcesOrTheNewWithItsOwn)
{
    const std::string folder = files_test::TestFolder();
    const std::string path = folder + "/cells.liff";
    liff_test::Document document;
    document.AddLayer(8, "one", 1);
    document.calibration->SetCalibration(0.5, 0.5);
    liff_test::Save(document, files_test::SpecOf(folder, "cells.liff"));
    const OpenedFile old = OpenFile(path);
    const std::string oldData = quorvex_test::FileBytes(path);
    const std::string oldCompanion = quorvex_test::FileBytes(folder + "/._cells.liff");
    // The new document has another layer and another calibration, which its resources copy.
    document.AddLayer(16, "two", 2);
    document.calibration->SetCalibration(0.25, 0.25);
    liff_test::Save(document, files_test::SpecOf(folder, "cells.liff"));
    const OpenedFile saved = OpenFile(path);
    ASSERT_NE(old.data, saved.data);
    ASSERT_NE(old.rsrc, saved.rsrc) << "the resources must tell the two saves apart";

    int olds = 0;
    int news = 0;
    quorvex_test::KillAtEachSystemCall(
        [&] { quorvex_test::ResetFolder(folder, "cells.liff", oldData, oldCompanion); }, [] {},
        [&] { liff_test::Save(document, files_test::SpecOf(folder, "cells.liff")); },
        [&](int) { quorvex_test::ExpectOldOrNewAndNothingLeft(folder, "cells.liff", old, saved, &olds, &news); });
    EXPECT_GT(olds, 0);
    EXPECT_GT(news, 0);
}

} // namespace
