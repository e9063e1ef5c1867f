// The notes pane: its commands, lines, undo tasks and pages.

#include "NotesFixture.h"

#include "CWASTETask.h"

#include "foundation/TCL_CClassInfo.h"
#include "support/FailureOf.h"

#include "support/ExternalTools.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Printing.h"
#include "toolbox/ui/Scrap.h"
#include "views/CApplication.h"
#include "views/CPrinter.h"
#include <fstream>

using namespace notes_test;

namespace {

class NotesPaneTest : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        document = NewDocument();
        pane = Pane(document);
    }
    void Set(const std::string& text) { pane->SetTextPtr(text.data(), long(text.size())); }
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            EventRecord event {};
            event.what = keyDown;
            event.message = UInt8(c);
            pane->DoKeyDown(c, 0, &event);
        }
    }
    // The undo name index of the document's last task, 0 without one.
    short LastTaskIndex()
    {
        CTask* task = gApplication->GetLastTask();
        return task ? task->GetNameIndex() : 0;
    }

    CBenchMainDocument* document = nullptr;
    CImageNotesPane* pane = nullptr;
};

TEST_F(NotesPaneTest, SpacingStaysSingleAndUnknownAlignmentsMeanTheDefault)
{
    pane->SetSpacingCmd(52);
    EXPECT_EQ(pane->GetSpacingCmd(), 50);
    Set("one\rtwo");
    pane->SetAlignCmd(42);
    EXPECT_EQ(pane->GetAlignment(), FourCharCode('cent'));
    pane->SetAlignCmd(44);
    EXPECT_EQ(pane->GetAlignCmd(), 44);
    EXPECT_EQ(pane->GetAlignment(), FourCharCode('deft'));
}

// The window's menu bar sends its commands to the director: the pane's editing and alignment reach the pane, and
// the size steps have no limit either way.
TEST_F(NotesPaneTest, TheWindowsMenuCommandsReachThePane)
{
    Set("one\rtwo");
    CImageNotesDirector* notes = Notes(document);
    notes->DoCommand(CAbstractText::cmdSelectAll);
    long start = -1, end = -1;
    pane->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
    notes->DoCommand(42);
    EXPECT_EQ(pane->GetAlignment(), FourCharCode('cent'));
    notes->DoCommand(kBase + kNotesLarger);
    TextStyle style {};
    pane->GetCharStyle(0, &style);
    EXPECT_EQ(style.tsSize, 13);
    style.tsSize = 1;
    pane->SetStyle(doSize, &style, true);
    notes->DoCommand(kBase + kNotesSmaller);
    pane->GetCharStyle(0, &style);
    EXPECT_EQ(style.tsSize, 0) << "one point smaller than 1 is asked for and given";
    notes->DoCommand(kBase + kNotesBold + 1);
    pane->GetCharStyle(0, &style);
    EXPECT_EQ(style.tsFace, italic);
}

// A picture copied from an image is pasted as an object of its frame's size, which its line takes as its height.
TEST_F(NotesPaneTest, APastedPictureTakesItsFramesSize)
{
    pane->Specify(true, true, true);
    Set("ab");
    const long textLine = pane->GetHeight(1, 1);
    const Rect frame { 0, 0, 60, 80 };
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    PaintRect(&frame);
    ClosePicture();
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    HLock(Handle(picture));
    ASSERT_EQ(PutScrapFlavor(scrap, 'PICT', 0, GetHandleSize(Handle(picture)), *picture), noErr);
    KillPicture(picture);
    pane->SetSelection(1, 1, false);
    pane->DoCommand(CAbstractText::cmdPaste);
    EXPECT_EQ(pane->GetLength(), 3);
    EXPECT_EQ(pane->GetChar(1), kObjectMarker);
    EXPECT_GE(pane->GetHeight(1, 1), 60) << "the line holds the picture";
    EXPECT_LT(pane->GetHeight(1, 1), 60 + textLine) << "and no more than its frame and the text below";
    EXPECT_GT(pane->GetHeight(1, 1), textLine);
    EXPECT_EQ(LastTaskIndex(), 4) << "paste";
}

// A text file holds the plain text, its companion the style table and the objects, and reading it gives the same
// styled text; a missing file fails and leaves the pane as it was.
TEST_F(NotesPaneTest, ATextFileKeepsTheTextAndItsStylesInItsCompanion)
{
    Set("plain bold");
    pane->SetSelection(6, 10, false);
    pane->SetFontStyle(bold);
    pane->WriteToFile(Spec("styled.txt"));
    std::ifstream in(folder + "/styled.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "plain bold");
    CBenchMainDocument* other = NewDocument();
    CImageNotesPane* reader = Pane(other);
    reader->ReadFromFile(Spec("styled.txt"));
    EXPECT_EQ(Text(reader), "plain bold");
    TextStyle style {};
    reader->GetCharStyle(7, &style);
    EXPECT_EQ(style.tsFace, bold);
    reader->GetCharStyle(2, &style);
    EXPECT_EQ(style.tsFace, normal);
    EXPECT_NE(quorvex_test::FailureOf([&] { reader->ReadFromFile(Spec("missing.txt")); }), 0);
    EXPECT_EQ(Text(reader), "plain bold");
    pane->WriteToFile(Spec("styled.txt"));
    reader->ReadFromFile(Spec("styled.txt"));
    EXPECT_EQ(Text(reader), "plain bold") << "writing again replaces the resources instead of adding more";
}

TEST_F(NotesPaneTest, AFinalReturnAddsAnEmptyLineWithAHeight)
{
    EXPECT_EQ(pane->GetNumLines(), 0);
    Set("one\rtwo");
    EXPECT_EQ(pane->GetNumLines(), 2);
    const long two = pane->GetHeight(1, 2);
    Set("one\rtwo\r");
    EXPECT_EQ(pane->GetNumLines(), 3);
    EXPECT_EQ(pane->FindLine(8), 2);
    EXPECT_GT(pane->GetHeight(1, 3), two);
}

TEST_F(NotesPaneTest, ThePaneIsMadeByItsClassName)
{
    std::unique_ptr<CWASTEText> made(static_cast<CWASTEText*>(TCL_CClassInfo::NewByName("CWASTEText")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetEngine(), nullptr) << "the engine comes with the view template";
}

TEST_F(NotesPaneTest, CopiedRangesAreClampedAndEmptyWhenBackwards)
{
    Set("abcdef");
    Handle backwards = pane->CopyTextRange(4, 2);
    EXPECT_EQ(GetHandleSize(backwards), 0);
    DisposeHandle(backwards);
    Handle tail = pane->CopyTextRange(3, 100);
    EXPECT_EQ(std::string(*tail, size_t(GetHandleSize(tail))), "def");
    DisposeHandle(tail);
}

TEST_F(NotesPaneTest, TypingStylingAndPastingPostTasksNamedForTheirAction)
{
    pane->Specify(true, true, true);
    Type("abc");
    EXPECT_EQ(LastTaskIndex(), 1) << "typing";
    CTask* typing = gApplication->GetLastTask();
    Type("d");
    EXPECT_EQ(gApplication->GetLastTask(), typing) << "one task for a typing sequence";
    EXPECT_TRUE(document->GetChanged());
    pane->SetSelection(0, 2, false);
    pane->DoCommand(CAbstractText::cmdBold);
    EXPECT_EQ(LastTaskIndex(), 6) << "style";
    pane->DoCommand(CAbstractText::cmdCopy);
    pane->SetSelection(4, 4, false);
    pane->DoCommand(CAbstractText::cmdPaste);
    EXPECT_EQ(LastTaskIndex(), 4) << "paste";
    EXPECT_EQ(Text(pane), "abcdab");
    CTask* paste = gApplication->GetLastTask();
    paste->Undo();
    EXPECT_EQ(Text(pane), "abcd");
    EXPECT_TRUE(paste->IsUndone());
    paste->Undo();
    EXPECT_EQ(Text(pane), "abcdab");
    EXPECT_FALSE(paste->IsUndone());
}

TEST_F(NotesPaneTest, PagesBreakBetweenLinesAndAFullPageEndsThePrint)
{
    Set("one\rtwo\rthree\rfour");
    const short line = pane->Get1Height(1);
    CPrinter printer(document);
    short rows = 0, columns = 0;
    pane->Paginate(&printer, 300, short(4 * line));
    printer.GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 1) << "four lines fill one page exactly";
    pane->DonePrinting();
    pane->Paginate(&printer, 300, short(3 * line));
    printer.GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 2);
    pane->DonePrinting();
    Set("");
    pane->Paginate(&printer, 300, short(3 * line));
    printer.GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 0) << "an empty text sets no page break: " << pane->GetNumLines() << " lines of \"" << Text(pane)
                       << "\"";
    pane->DonePrinting();
}

// Printed through the document as the window's Print command does, an exactly full page makes a one-page PDF.
TEST_F(NotesPaneTest, PrintingAnExactlyFullPageMakesOnePage)
{
    if (!quorvex_test::HaveTool("pdfinfo"))
        GTEST_SKIP() << "pdfinfo is not installed";
    Rect paper, page;
    short hRes = 0, vRes = 0;
    CPrinter& printer = Notes(document)->GetPrinter();
    ASSERT_TRUE(printer.OpenPrintMgr());
    printer.GetPageInfo(&paper, &page, &hRes, &vRes);
    printer.ClosePrintMgr();
    Set("x");
    const short line = pane->Get1Height(1);
    const long lines = (page.bottom - page.top) / line;
    auto pages = [&](long count) {
        std::string text;
        for (long n = 0; n < count; ++n)
            text += n + 1 < count ? "line\r" : "line";
        Set(text);
        const std::string path = folder + "/printed-" + std::to_string(count) + ".pdf";
        toolbox::SetPrintDestinationPath(path);
        Notes(document)->DoPrint();
        for (const std::string& row : quorvex_test::CommandOutputLines("pdfinfo '" + path + "' 2>&1"))
            if (row.rfind("Pages:", 0) == 0)
                return std::stol(row.substr(6));
        return -1L;
    };
    ASSERT_GT(lines, 1);
    if ((page.bottom - page.top) % line == 0) {
        EXPECT_EQ(pages(lines), 1) << "an exactly full page prints no empty last page";
    }
    EXPECT_EQ(pages(lines - 1), 1);
    EXPECT_EQ(pages(lines + 1), 2);
}

} // namespace
