/*
 * Checks that a selection saved as a region file reads back unchanged, and that older layouts,
 * damaged files, oversized regions, killed saves and blocked saves leave the selection and the
 * folder intact. The helpers at the top spell out the headers byte by byte, so the layout is
 * checked apart from the code that writes it. A typical test puts a file in its own folder, opens
 * it through ErrorOf and compares the selection with a region worked out in pixels of the 40 by 30
 * image. Alert answers and dialog keys are queued before the call that asks for them.
 */
#include "OverlayTestSupport.h"
#include "RegionTestSupport.h"
#include "SelectionTestSupport.h"

#include "foundation/MFileSpec.h"
#include "image/RoiFiles.h"
#include "support/KillWhileSaving.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace selection_test;

namespace {

// High byte first, whatever the processor's order: 0x0102 becomes the bytes 01 02. The braces make
// a string of exactly two characters, so a zero byte is kept.
std::string Word(UInt16 value)
{
    return { char(value >> 8), char(value & 0xFF) };
}

// The arguments come as left, top, right, bottom, but the bytes go out in QuickDraw's order of
// top, left, bottom, right: (4, 6, 20, 24) gives the words 6, 4, 24, 20.
std::string RectBytes(short left, short top, short right, short bottom)
{
    return Word(UInt16(top)) + Word(UInt16(left)) + Word(UInt16(bottom)) + Word(UInt16(right));
}

// The region in the byte form RgnToHandle gives, whose first word is its own length. The bytes are
// copied with an explicit size, since they contain zeros, and before the handle is disposed.
std::string Flattened(RgnHandle region)
{
    Handle data = NewHandle(0);
    RgnToHandle(region, data);
    std::string bytes(*data, size_t(GetHandleSize(data)));
    DisposeHandle(data);
    return bytes;
}

// A whole file: signature at 0, version at 4, a zero word at 6, the 32-bit data length at 8, frame
// at 12, bounds at 20 and the region from byte 28. The damaged-file test cuts and patches by these
// offsets.
std::string NRoiBytes(const std::string& frame, const std::string& bounds, const std::string& data, UInt16 version = 1)
{
    UInt32 n = UInt32(data.size());
    return "ROID" + Word(version) + Word(0) + Word(UInt16(n >> 16)) + Word(UInt16(n)) + frame + bounds + data;
}

// An L shape, so that a rectangle-only round trip would not pass.
CRegion LShape()
{
    // A bar from 4 to 20 across rows 6 to 9 and a stem from 4 to 8 down to row 23, so the bounds
    // are (4, 6, 20, 24).
    return RectRegion(4, 6, 20, 10) + RectRegion(4, 10, 8, 24);
}

class RoiFileTest : public SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        folder = quorvex_test::TestHome().MakeFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        resources = overlay_test::OpenFrameworkResources("RegionFiles", { "Application.r", "RegionFiles.r" });
        ASSERT_NE(resources, kResFileNotOpened);
        toolbox::ForgetLastAlert();
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, so there may be no resource
        // file to close.
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
        SelectionFixture::TearDown();
    }

    // The file need not exist: the same call names targets yet to be saved and the file that is
    // missing on purpose.
    MFileSpec Spec(const std::string& name) const
    {
        FSRef ref;
        toolbox::FSRefOfPath(folder, &ref);
        return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
    }

    MFileSpec WriteFile(const std::string& name, const std::string& bytes, OSType type) const
    {
        // The stream is a temporary, so it is closed and the bytes are written by the end of this
        // statement, before the type is set on the file.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        MFileSpec spec = Spec(name);
        spec.ChangeCreatorType(UInt32(gSignature), type);
        return spec;
    }

    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Returns the error raised while opening, or 0 when there was none. A file of a type that is
    // not read also gives 0, so tests look at the selection too.
    long Open(const MFileSpec& spec)
    {
        return ErrorOf([&] { OpenROIFileAsSelection(selection, spec); });
    }

    std::string folder;
    ResFileRefNum resources = kResFileNotOpened;
};

} // namespace

TEST_F(RoiFileTest, SavedSelectionIsAnNRoiFileThatReadsBack)
{
    Apply(LShape(), kSelectReplace);
    MFileSpec spec = Spec("shape");
    SaveSelectionAsROIFile(selection, spec);

    std::string data = Flattened(LShape());
    EXPECT_EQ(ReadBytes("shape"), NRoiBytes(RectBytes(0, 0, 40, 30), RectBytes(4, 6, 20, 24), data));
    MFileSpec saved = Spec("shape");
    EXPECT_EQ(saved.GetType(), UInt32(kNRoiFileType));
    EXPECT_EQ(saved.GetCreator(), UInt32(gSignature));

    CRegion read;
    Rect frame {};
    EXPECT_EQ(ReadNRoiFile(saved, read, &frame), noErr);
    EXPECT_TRUE(read.Equal(LShape()));
    EXPECT_EQ(frame.right, 40);
    EXPECT_EQ(frame.bottom, 30);

    // Opened again as the selection (same frame: no question asked), and undoable.
    Select(0, 0, 3, 3);
    EXPECT_EQ(Open(saved), 0);
    EXPECT_TRUE(Selected().Equal(LShape()));
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
    selection->UndoSelection();
    EXPECT_TRUE(Selected().Equal(RectRegion(0, 0, 3, 3)));

    // Saving over an existing file replaces it whole; nothing else is left in the folder.
    Select(1, 2, 3, 4);
    SaveSelectionAsROIFile(selection, spec);
    EXPECT_EQ(ReadBytes("shape"),
        NRoiBytes(RectBytes(0, 0, 40, 30), RectBytes(1, 2, 3, 4), Flattened(RectRegion(1, 2, 3, 4))));
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    EXPECT_EQ(MFileSpec(ref).GetFolderContents().size(), 1u);
}

// A region saved on an 80 by 60 image opened on this 40 by 30 one: fitting halves it; declining keeps the
// saved coordinates, which the task clips to the image.
TEST_F(RoiFileTest, ARegionFromAnotherFrameIsFittedWhenTheAlertSaysSo)
{
    // Halving (20, 10, 60, 50) gives (10, 5, 30, 25); unfitted, the right and bottom edges are cut
    // from 60 and 50 to the image's 40 and 30. The bounds in the header are left at zero, so the
    // result has to come from the region data.
    CRegion saved = RectRegion(20, 10, 60, 50);
    MFileSpec spec
        = WriteFile("big", NRoiBytes(RectBytes(0, 0, 80, 60), RectBytes(0, 0, 0, 0), Flattened(saved)), kNRoiFileType);
    struct Case {
        DialogItemIndex answer;
        CRegion expected;
    };
    for (const Case& c : { Case { 1, RectRegion(10, 5, 30, 25) }, Case { 2, RectRegion(20, 10, 40, 30) } }) {
        toolbox::ForgetLastAlert();
        toolbox::AnswerNextAlert(c.answer);
        EXPECT_EQ(Open(spec), 0);
        EXPECT_EQ(toolbox::LastAlert().alertID, 274);
        EXPECT_TRUE(Selected().Equal(c.expected)) << "answer " << c.answer;
    }
}

// Opened at any zoom, a region keeps its odd coordinates: it is applied in image pixels, never through the view.
TEST_F(RoiFileTest, RegionsOpenInImagePixelsAtEveryZoom)
{
    // Odd edges would show a detour through the view: at 50 per cent one view pixel covers two
    // image pixels, so 5 or 7 could not survive the way there and back.
    CRegion odd = RectRegion(5, 7, 21, 11) + RectRegion(5, 11, 9, 25);
    MFileSpec spec
        = WriteFile("odd", NRoiBytes(RectBytes(0, 0, 40, 30), RectBytes(5, 7, 21, 25), Flattened(odd)), kNRoiFileType);
    for (short zoom : { 50, 33, 150, 200 }) {
        SCOPED_TRACE(zoom);
        View()->SetZoom(zoom);
        selection->SetSelection(RectRegion(1, 1, 2, 2));
        EXPECT_EQ(Open(spec), 0);
        EXPECT_TRUE(Selected().Equal(odd));
        selection->UndoSelection();
        EXPECT_TRUE(Selected().Equal(RectRegion(1, 1, 2, 2)));
    }
}

TEST_F(RoiFileTest, OlderFormatsAreRead)
{
    CRegion shape = LShape();
    std::string data = Flattened(shape);
    // 'Rroi': frame, a second rectangle that is not used, then the data whose first word is its length.
    toolbox::AnswerNextAlert(1);
    // The frame is twice the image's size, so fitting halves the L: (4, 6, 20, 10) becomes (2, 3,
    // 10, 5) and (4, 10, 8, 24) becomes (2, 5, 4, 12).
    MFileSpec rroi = WriteFile("old", RectBytes(0, 0, 80, 60) + RectBytes(9, 9, 9, 9) + data, kRroiFileType);
    EXPECT_EQ(Open(rroi), 0);
    EXPECT_EQ(toolbox::LastAlert().alertID, 274);
    EXPECT_TRUE(Selected().Equal(RectRegion(2, 3, 10, 5) + RectRegion(2, 5, 4, 12)));

    // 'TROI': the length, then the data; no frame, never a question.
    toolbox::ForgetLastAlert();
    // The length stands twice in this file: once in front and again as the first word of the data.
    MFileSpec troi = WriteFile("older", Word(UInt16(data.size())) + data, kTroiFileType);
    EXPECT_EQ(Open(troi), 0);
    EXPECT_EQ(toolbox::LastAlert().alertID, 0);
    EXPECT_TRUE(Selected().Equal(shape));

    // A file of another type is not read.
    MFileSpec text = WriteFile("text", Word(UInt16(data.size())) + data, 'TEXT');
    Select(1, 1, 2, 2);
    EXPECT_EQ(Open(text), 0);
    EXPECT_TRUE(Selected().Equal(RectRegion(1, 1, 2, 2)));
}

// Files whose content cannot be read are reported with the reason and change nothing.
TEST_F(RoiFileTest, UnreadableFilesFailAndLeaveTheSelectionAsItWas)
{
    std::string data = Flattened(LShape());
    std::string frame = RectBytes(0, 0, 40, 30);
    std::string brokenData = data;
    // The region data ends in two 0x7FFF words, one for the last scan line and one for the region.
    // The third byte from the end is the low half of the first, which turns into 0x7F00.
    brokenData[data.size() - 3] = char(0x00); // a scan line's end mark gone
    std::string header = NRoiBytes(frame, frame, data).substr(0, 28);
    struct Case {
        const char* name;
        std::string bytes;
        OSType type;
        long error;
    };
    // Bad header fields give badFormat, bytes that run out eofErr, and region data that does not
    // hold together paramErr. The elements are built in order, which matters for header: "short
    // header" takes its 27 bytes before "huge length" overwrites the length in place. In "wrong
    // length" the leading word is two less than the length the region itself states.
    const Case cases[] = {
        { "version 2", NRoiBytes(frame, frame, data, 2), kNRoiFileType, badFormat },
        { "signature", "ROIX" + NRoiBytes(frame, frame, data).substr(4), kNRoiFileType, badFormat },
        { "reserved field", NRoiBytes(frame, frame, data).replace(7, 1, "\x01"), kNRoiFileType, badFormat },
        { "short header", header.substr(0, 27), kNRoiFileType, eofErr },
        { "short data", NRoiBytes(frame, frame, data).substr(0, 28 + data.size() - 1), kNRoiFileType, eofErr },
        { "huge length", header.replace(8, 4, "\xFF\xFF\xFF\xFF") + data, kNRoiFileType, eofErr },
        { "broken region", NRoiBytes(frame, frame, brokenData), kNRoiFileType, paramErr },
        { "empty", "", kNRoiFileType, eofErr },
        { "old short", RectBytes(0, 0, 40, 30) + RectBytes(0, 0, 0, 0) + "\x00", kRroiFileType, eofErr },
        { "old cut", RectBytes(0, 0, 40, 30) + RectBytes(0, 0, 0, 0) + data.substr(0, data.size() - 2), kRroiFileType,
            eofErr },
        { "old length 1", RectBytes(0, 0, 40, 30) + RectBytes(0, 0, 0, 0) + Word(1) + data, kRroiFileType, eofErr },
        { "negative length", Word(0x8000) + data, kTroiFileType, eofErr },
        { "length only", Word(UInt16(data.size())), kTroiFileType, eofErr },
        { "wrong length", Word(UInt16(data.size() - 2)) + data, kTroiFileType, paramErr },
    };
    for (const Case& c : cases) {
        Select(3, 3, 9, 9);
        MFileSpec spec = WriteFile(c.name, c.bytes, c.type);
        EXPECT_EQ(Open(spec), c.error) << c.name;
        EXPECT_TRUE(Selected().Equal(RectRegion(3, 3, 9, 9))) << c.name;
    }
    // A missing file is an error of the file system.
    EXPECT_EQ(ErrorOf([&] {
        // The function's result is ignored here because the error arrives as a raised one, which
        // ErrorOf turns into a number.
        CRegion region;
        Rect stored;
        ReadNRoiFile(Spec("missing"), region, &stored);
    }),
        fnfErr);
}

TEST_F(RoiFileTest, ARegionTooBigForASelectionFailsWithTheSelectionUnchanged)
{
    // Noise over a 200 by 260 image flattens to more than 49152 bytes but stays a region.
    selection = nullptr;
    // The fixture's 40 by 30 image is too small for a region of this size. The new document brings
    // its own layer manager and selection, so layer and selection are taken anew from it.
    document = std::make_unique<CBenchMainDocument>(&director, 200, 260, nullptr);
    layer = new CLayer(Manager(), kImageLayer, 8);
    Manager()->AddLayer(layer);
    selection = View()->GetSelection();
    const region_test::Canvas canvas { 200, 260 };
    region_test::Mask mask(200 * 260, 0);
    unsigned state = 12345;
    // A fixed start value gives the same noise on each run. Bit 16 is used because the lowest bit
    // of such a generator merely alternates between 0 and 1.
    for (auto& pixel : mask) {
        state = state * 1103515245u + 12345u;
        pixel = (state >> 16) & 1;
    }
    region_test::Region board(region_test::RegionOf(mask, canvas));
    std::string data = Flattened(board);
    // Both limits matter: too big for a selection, yet within the 16-bit size word a region
    // carries, so that the refusal comes from the selection.
    ASSERT_GT(data.size(), 49152u);
    ASSERT_LE(data.size(), 65535u);
    MFileSpec spec
        = WriteFile("board", NRoiBytes(RectBytes(0, 0, 200, 260), RectBytes(0, 0, 0, 0), data), kNRoiFileType);
    Select(5, 5, 50, 50);
    EXPECT_EQ(Open(spec), rgnTooBigErr);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 50, 50)));
}

// Whatever moment a save is killed at, the file reads back as the old region or the new one, with its type.
TEST_F(RoiFileTest, AKilledSaveLeavesTheOldFileOrTheNewWholeAndTyped)
{
    const CRegion regions[] = { LShape(), RectRegion(1, 2, 3, 4) };
    const Rect frame = { 0, 0, 30, 40 };
    // Written before the killing starts, so that even the earliest kill finds an old file to keep.
    WriteNRoiFile(Spec("killed"), regions[0], &frame);
    // An even i writes the second region and an odd one the first, so neighbouring saves differ
    // and a mixture of the two would show.
    quorvex_test::KillWhileSaving(
        100, [&](unsigned i) { WriteNRoiFile(Spec("killed"), regions[(i + 1) % 2], &frame); },
        [&] {
            MFileSpec spec = Spec("killed");
            CRegion read;
            Rect stored {};
            OSErr err = noErr;
            ASSERT_EQ(ErrorOf([&] { err = ReadNRoiFile(spec, read, &stored); }), 0) << "no file to read";
            ASSERT_EQ(err, noErr);
            EXPECT_TRUE(read.Equal(regions[0]) || read.Equal(regions[1]));
            EXPECT_EQ(spec.GetType(), UInt32(kNRoiFileType));
        });
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    EXPECT_EQ(MFileSpec(ref).GetFolderContents().size(), 1u);
}

// The target is a folder: the save fails and the folder, its contents and the folder around it stay as they were.
TEST_F(RoiFileTest, AFailedSaveIsRaisedAndLeavesNothingBehind)
{
    Select(2, 2, 8, 8);
    std::string inner = folder + "/region";
    // A folder already holds the wanted name; the file in it would show whether the save had
    // replaced the folder or emptied it.
    std::filesystem::create_directory(inner);
    std::ofstream(inner + "/keep", std::ios::binary) << "kept";
    EXPECT_EQ(ErrorOf([&] { SaveSelectionAsROIFile(selection, Spec("region")); }), dupFNErr);
    std::ifstream kept(inner + "/keep", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    EXPECT_EQ(MFileSpec(ref).GetFolderContents().size(), 1u);
}

// The commands ask for the file in a Navigation Services dialog, answered by posted keys.
TEST_F(RoiFileTest, TheCommandsAskForTheFile)
{
    ASSERT_EQ(NavLoad(), noErr);
    toolbox::DisposeAllWindows();
    toolbox::SetNavDefaultLocation(folder);
    // Events left from the previous dialog are dropped first. A return at the end of the text
    // accepts the dialog; with empty text the Escape posted after it cancels.
    auto answer = [](const std::string& typed) {
        toolbox::ResetEvents();
        toolbox::PostText(typed);
        toolbox::PostKey(kVKEscape);
    };
    Apply(LShape(), kSelectReplace);
    answer("from the dialog\r");
    selection->SaveROIToDisk();
    EXPECT_EQ(ReadBytes("from the dialog").size(), kNRoiHeaderSize + Flattened(LShape()).size());

    Select(1, 1, 2, 2);
    answer("from the dialog\r");
    selection->OpenROI();
    EXPECT_TRUE(Selected().Equal(LShape()));

    // Cancelled: nothing is read or written.
    Select(1, 1, 2, 2);
    answer("");
    selection->OpenROI();
    EXPECT_TRUE(Selected().Equal(RectRegion(1, 1, 2, 2)));
    // The name is typed and then cancelled by the Escape inside the text, so a file of that name
    // would show that the cancelling was missed.
    answer("never\x1B");
    selection->SaveROIToDisk();
    EXPECT_FALSE(std::filesystem::exists(folder + "/never"));
    toolbox::DisposeAllWindows();
    toolbox::ResetEvents();
}
