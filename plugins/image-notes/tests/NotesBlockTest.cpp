// The notes travel in a LIFF file as a block of tag 75 that an outside reader decodes, with the window's place in
// the file's companion; a block that is cut short or damaged is refused with the notes and the document left as
// they were.

#include "NotesFixture.h"

#include "foundation/CHandleStream.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "support/ExternalTools.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CWindow.h"

#include <cstring>

using namespace notes_test;

namespace {

// What a stream cut short fails with is the stream's; only that it fails matters.
constexpr long kCutShort = 1;

// Adds to the fixture a known styled text, copying between handles and byte vectors, and the steps
// for saving, reopening and looking into a LIFF file.
class NotesBlockTest : public NotesFixture {
protected:
    // A pane's text with a bold word, a larger one and a red one.
    static void Write(CWASTEText* pane)
    {
        // 24 characters, with "Bold" at 0 to 4, "big" at 5 to 8 and "red" at 9 to 12, the end not
        // included. The tests below count on these offsets and on the length, so a change here
        // changes their numbers.
        const std::string text = "Bold big red\rsecond line";
        pane->SetTextPtr(text.data(), long(text.size()));
        pane->SetSelection(0, 4, false);
        pane->SetFontStyle(bold);
        pane->SetSelection(5, 8, false);
        pane->SetFontSize(24);
        pane->SetSelection(9, 12, false);
        pane->SetFontColor(CWASTEText::kTextColours[1]);
    }
    static Handle Bytes(const std::vector<UInt8>& bytes)
    {
        Handle h = NewHandle(Size(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    // Saves the document as LIFF as the program does.
    void SaveLiff(CBenchMainDocument* document, const std::string& name)
    {
        CLiffImageDataFile file;
        file.OpenDataSave(Spec(name), kLiffFileType);
        ScopeGuard close([&] { file.Close(); });
        file.WriteDocument(document->GetLayerManager());
    }
    // Opens it as the program opens a file: the layers read make the document unchanged, then the rest is read.
    CBenchMainDocument* Reopen(CLiffImageDataFile& file, const std::string& name)
    {
        file.OpenDataLoad(Spec(name));
        file.ReadFileHeader();
        EXPECT_TRUE(file.ValidFile());
        // The document is given the file's address, so the file is the caller's; a local one would
        // be gone on return.
        CBenchMainDocument* reopened = NewDocument(&file);
        file.StartRead(reopened->GetLayerManager());
        file.ImagesRead(reopened->GetLayerManager(), false);
        // Cleared before EndRead, so that a changed mark seen by a test afterwards comes from
        // reading the rest of the file.
        reopened->SetChanged(false);
        file.EndRead(reopened->GetLayerManager());
        return reopened;
    }
    // Runs use with the saved file's companion as the current resource file.
    template <typename Use> void WithCompanion(const std::string& name, SInt8 permission, Use use)
    {
        FSRef ref;
        toolbox::FSRefOfPath(folder + "/" + name, &ref);
        // The current resource file is put back afterwards. A failed ASSERT inside use leaves just
        // that function, so the fork is still closed.
        const ResFileRefNum saved = CurResFile();
        const ResFileRefNum fork = FSOpenResFile(&ref, permission);
        ASSERT_NE(fork, kResFileNotOpened);
        use();
        // Closing also writes out resources marked as changed, which
        // AWindowRecordOfTheWrongSizeIsLeftAlone needs.
        CloseResFile(fork);
        UseResFile(saved);
    }
    static std::vector<UInt8> Bytes(Handle h)
    {
        return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
    }
};

TEST_F(NotesBlockTest, ANotesBlockLaysOutCommandsTextBigEndianStylesAndSoup)
{
    CBenchMainDocument* document = NewDocument();
    Write(Pane(document));
    Handle block = Block(document);
    ScopeGuard dispose([block] { DisposeHandle(block); });
    const std::vector<UInt8> bytes = Bytes(block);
    ASSERT_GT(bytes.size(), 12u);
    // The block starts with two 4-byte commands at 0 and 4, then has the text length at 8, 24
    // bytes of text at 12, the length of the style table at 36 and the table itself at 40.
    EXPECT_EQ(toolbox::LoadBE32(&bytes[0]), 50u);
    EXPECT_EQ(toolbox::LoadBE32(&bytes[4]), 41u);
    const UInt32 textLength = toolbox::LoadBE32(&bytes[8]);
    ASSERT_EQ(textLength, 24u);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 12 + 24), "Bold big red\rsecond line");
    const UInt8* styles = &bytes[16 + 24];
    const UInt32 stylesLength = toolbox::LoadBE32(&bytes[12 + 24]);
    const UInt16 count = toolbox::LoadBE16(styles);
    // The table is a 2-byte count followed by 20 bytes for each style: six styles would make 2 +
    // 20 * 6 = 122 bytes.
    ASSERT_EQ(stylesLength, 2u + 20u * count);
    ASSERT_GE(count, 4);
    EXPECT_EQ(toolbox::LoadBE32(styles + 2), 0u);
    EXPECT_EQ(styles[2 + 10], bold);
    EXPECT_EQ(toolbox::LoadBE16(styles + 2 + 12), 12) << "12-point Helvetica";
    EXPECT_EQ(toolbox::LoadBE16(styles + 2 + 8), kFontIDHelvetica);
    // styles + 42 is the third entry. The first covers "Bold" from 0 and the second the space at
    // 4, so the third starts with "big" at 5 and has its size of 24.
    EXPECT_EQ(toolbox::LoadBE32(styles + 22 + 20), 5u);
    EXPECT_EQ(toolbox::LoadBE16(styles + 22 + 20 + 12), 24);
}

TEST_F(NotesBlockTest, ReadingABlockBringsTheNotesBackAndLeavesTheDocumentUnchanged)
{
    CBenchMainDocument* first = NewDocument();
    Write(Pane(first));
    // 42 differs from the 41 that a new pane writes, so finding it again shows that it came from
    // the block.
    Pane(first)->SetAlignCmd(42);
    Handle block = Block(first);
    ScopeGuard dispose([block] { DisposeHandle(block); });
    CBenchMainDocument* second = NewDocument();
    // Marked as changed first, so that the unchanged state checked below must come from reading
    // the block.
    second->SetChanged(true);
    ASSERT_EQ(Offer(second, kNotesBlockTag, 0, block), 0);
    CWASTEText* pane = Pane(second);
    EXPECT_EQ(Text(pane), "Bold big red\rsecond line");
    EXPECT_EQ(pane->GetAlignCmd(), 42) << "the commands come back as written";
    EXPECT_EQ(pane->GetSpacingCmd(), 50);
    TextStyle style {};
    pane->GetCharStyle(1, &style);
    EXPECT_EQ(style.tsFace, bold);
    pane->GetCharStyle(6, &style);
    EXPECT_EQ(style.tsSize, 24);
    pane->GetCharStyle(10, &style);
    EXPECT_EQ(style.tsColor.red, 65535);
    EXPECT_EQ(style.tsColor.green, 0);
    EXPECT_FALSE(second->GetChanged());
    EXPECT_TRUE(Notes(second)->IsRegistered());
}

TEST_F(NotesBlockTest, AnEmptyNoteStillWritesABlockThatReadsBackEmpty)
{
    CBenchMainDocument* document = NewDocument();
    Handle block = Block(document);
    ScopeGuard dispose([block] { DisposeHandle(block); });
    CBenchMainDocument* other = NewDocument();
    const std::string text = "old";
    // Text that is already there shows that an empty block replaces it and is not just skipped.
    Pane(other)->SetTextPtr(text.data(), 3);
    ASSERT_EQ(Offer(other, kNotesBlockTag, 0, block), 0);
    EXPECT_EQ(Text(Pane(other)), "");
    EXPECT_FALSE(other->GetChanged());
}

// Every damaged block is refused and leaves the notes as they were; a sub-id other than 0 is taken but changes
// nothing, another tag is not taken.
TEST_F(NotesBlockTest, DamagedBlocksAreRefusedAndOtherBlocksLeftAlone)
{
    CBenchMainDocument* source = NewDocument();
    Write(Pane(source));
    Handle good = Block(source);
    ScopeGuard dispose([good] { DisposeHandle(good); });
    const std::vector<UInt8> bytes = Bytes(good);
    // Where the length of the style table stands: after 12 bytes of commands and text length and
    // 24 of text. The style count is 4 bytes further on, at 40.
    const size_t stylesAt = 12 + 24;
    auto changed = [&](auto edit) {
        std::vector<UInt8> copy = bytes;
        edit(copy);
        return copy;
    };
    struct Case {
        const char* name;
        std::vector<UInt8> block;
        long answer;
    };
    // The first block ends after 8 of its 24 text bytes, the second after 6 bytes of the style
    // table. The third claims 32767 styles, which would take 655342 bytes. The fourth moves the
    // second style to offset 5000 in a text of 24.
    const Case cases[] = {
        { "cut in the text", std::vector<UInt8>(bytes.begin(), bytes.begin() + 20), kCutShort },
        { "cut in the styles", std::vector<UInt8>(bytes.begin(), bytes.begin() + stylesAt + 10), kCutShort },
        { "a style count past its table",
            changed([&](std::vector<UInt8>& b) { toolbox::StoreBE16(&b[stylesAt + 4], 0x7FFF); }), paramErr },
        { "a style offset past the text",
            changed([&](std::vector<UInt8>& b) { toolbox::StoreBE32(&b[stylesAt + 4 + 2 + 20], 5000); }), paramErr },
    };
    CBenchMainDocument* target = NewDocument();
    const std::string kept = "kept notes";
    Pane(target)->SetTextPtr(kept.data(), long(kept.size()));
    // A block that is read clears this mark, so finding it still set shows that the refused block
    // was not taken.
    target->SetChanged(true);
    // Static because the log writer is a plain function pointer, so its lambda can capture
    // nothing. It outlives one run of the test and is therefore emptied first.
    static std::vector<std::string> logged;
    logged.clear();
    InstallSessionLogWriters(
        [](const char* text, long length, short) { logged.emplace_back(text, size_t(length)); }, nullptr);
    // Runs on an early return from an ASSERT too, so later tests do not write into logged.
    ScopeGuard uninstall([] { InstallSessionLogWriters(nullptr, nullptr); });
    for (const Case& c : cases) {
        Handle block = Bytes(c.block);
        const long answer = Offer(target, kNotesBlockTag, 0, block);
        if (c.answer == kCutShort)
            EXPECT_NE(answer, 0) << c.name;
        else
            EXPECT_EQ(answer, c.answer) << c.name;
        DisposeHandle(block);
        EXPECT_EQ(Text(Pane(target)), kept) << c.name;
        EXPECT_TRUE(target->GetChanged()) << c.name;
    }
    // One log line for each refused block, counted before the two offers below, which are no part
    // of the table.
    ASSERT_EQ(logged.size(), std::size(cases));
    EXPECT_NE(logged[0].find("could not be read from their file and were left out (error "), std::string::npos)
        << logged[0];
    EXPECT_EQ(Offer(target, kNotesBlockTag, 1, good), 0) << "another sub-id is taken";
    EXPECT_EQ(Text(Pane(target)), kept);
    EXPECT_EQ(Offer(target, 71, 0, good), paramErr) << "another tag is not taken";
    EXPECT_EQ(Text(Pane(target)), kept);
}

TEST_F(NotesBlockTest, AnUnknownSoupKeepsTheTextAndStyles)
{
    CBenchMainDocument* source = NewDocument();
    Write(Pane(source));
    Handle good = Block(source);
    std::vector<UInt8> bytes = Bytes(good);
    DisposeHandle(good);
    const size_t stylesAt = 12 + 24;
    // Past the text, the 4-byte length and the styles themselves. Everything from there on is cut
    // off and replaced.
    const size_t soupAt = stylesAt + 4 + toolbox::LoadBE32(&bytes[stylesAt]);
    bytes.resize(soupAt);
    // A length of 8, then the 8 bytes it counts: an unknown tag and four zero bytes.
    const std::vector<UInt8> soup = { 0, 0, 0, 8, 'J', 'U', 'N', 'K', 0, 0, 0, 0 };
    bytes.insert(bytes.end(), soup.begin(), soup.end());
    CBenchMainDocument* target = NewDocument();
    Handle block = Bytes(bytes);
    EXPECT_EQ(Offer(target, kNotesBlockTag, 0, block), 0);
    DisposeHandle(block);
    EXPECT_EQ(Text(Pane(target)), "Bold big red\rsecond line");
    TextStyle style {};
    Pane(target)->GetCharStyle(1, &style);
    EXPECT_EQ(style.tsFace, bold);
}

TEST_F(NotesBlockTest, ALiffFileCarriesTheNotesAndTheWindowsPlace)
{
    CBenchMainDocument* document = NewDocument();
    Str255 name = { 5, 'f', 'i', 'r', 's', 't' };
    ASSERT_NE(document->GetLayerManager()->AddNewLayer(kImageLayer, 8, name, true), nullptr);
    Write(Pane(document));
    CWindow* window = Notes(document)->GetWindow();
    // Selecting shows the window, which byte 12 of its saved record tells below.
    window->Select();
    SaveLiff(document, "noted.liff");
    if (quorvex_test::HaveTool("python3")) {
        // Error output is taken along, so a failing script shows its message when the assertion
        // prints the lines. Without Python this part is skipped.
        const std::vector<std::string> read = quorvex_test::CommandOutputLines(
            "/usr/bin/python3 '" + quorvex_test::TestDataPath("notes_block.py") + "' '" + folder + "/noted.liff' 2>&1");
        ASSERT_GE(read.size(), 4u) << ::testing::PrintToString(read);
        EXPECT_EQ(read[0], "spacing=50 align=41");
        EXPECT_EQ(read[1], "text=426f6c6420626967207265640d7365636f6e64206c696e65");
        EXPECT_EQ(read[2].substr(0, 21), "style offset=0 height") << read[2];
        EXPECT_NE(read[2].find("font=21 face=1 size=12 colour=0,0,0"), std::string::npos) << read[2];
        EXPECT_EQ(read.back().substr(0, 5), "soup=") << read.back();
    }
    WithCompanion("noted.liff", fsRdPerm, [] {
        Handle place = Get1Resource('wPoz', kBase);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(GetHandleSize(place), 14);
        EXPECT_EQ(toolbox::LoadBE32(*place), UInt32(kBase));
        EXPECT_EQ((*place)[12], 1) << "the window was shown";
    });
    CLiffImageDataFile file;
    // Clears an alert left by earlier work, so that an ID of 0 afterwards means that reading
    // showed none.
    toolbox::ForgetLastAlert();
    CBenchMainDocument* reopened = Reopen(file, "noted.liff");
    EXPECT_EQ(toolbox::LastAlert().alertID, 0) << "the notes block was taken";
    EXPECT_EQ(Text(Pane(reopened)), "Bold big red\rsecond line");
    EXPECT_FALSE(reopened->GetChanged());
    EXPECT_TRUE(Notes(reopened)->GetWindow()->IsVisible()) << "the window's place and visibility came back";
}

// A window record of the wrong size in the file's companion places nothing: the window stays as the
// preferences left it, hidden.
TEST_F(NotesBlockTest, AWindowRecordOfTheWrongSizeIsLeftAlone)
{
    CBenchMainDocument* document = NewDocument();
    Str255 name = { 5, 'f', 'i', 'r', 's', 't' };
    ASSERT_NE(document->GetLayerManager()->AddNewLayer(kImageLayer, 8, name, true), nullptr);
    Notes(document)->GetWindow()->Select();
    SaveLiff(document, "short-place.liff");
    WithCompanion("short-place.liff", fsRdWrPerm, [] {
        Handle place = Get1Resource('wPoz', kBase);
        ASSERT_NE(place, nullptr);
        SetHandleSize(place, 5);
        // Without this mark the shortened record would not be written when WithCompanion closes
        // the file.
        ChangedResource(place);
    });
    CLiffImageDataFile file;
    CBenchMainDocument* reopened = Reopen(file, "short-place.liff");
    EXPECT_FALSE(Notes(reopened)->GetWindow()->IsVisible());
    EXPECT_EQ(Text(Pane(reopened)), "") << "the notes themselves are read all the same";
}

} // namespace
