/*
 * Checks CPrinter by itself and then a whole document printed to a PDF. The first tests open and
 * close the print manager to read the paper, lay a grid of row and column strips over the document
 * and ask where a page falls in it. The PrintedDocument tests set the toolbox's answer to the
 * print dialog and its destination path, run the print command, and judge the result by the file
 * and by the count the pane keeps. Opens nest and need as many closes, which is why the open count
 * is checked after a print, a setup or a failure.
 */
#include "DocumentWorld.h"

#include "foundation/Failure.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Printing.h"
#include "toolbox/storage/Resources.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace document_test;

class PrinterTest : public DocumentWorld { };

using quorvex_test::HaveTool;

std::string Output(const std::string& command)
{
    return quorvex_test::CommandOutput(command);
}

std::array<int, 3> PixelOfPage(const std::string& pdf, int page, int x, int y)
{
    return quorvex_test::PdfPagePixel(pdf, page, x, y);
}

// A printer whose page rectangle has been read: the default paper, 612 by 792 points.
std::unique_ptr<CPrinter> ReadyPrinter()
{
    auto printer = std::make_unique<CPrinter>(nullptr);
    // Opening is what reads the page rectangle, and it outlasts the close, so the callers can
    // compute page areas with no session open.
    printer->OpenPrintMgr();
    printer->ClosePrintMgr();
    return printer;
}

TEST_F(PrinterTest, PageNumbersRunDownTheColumnsOrAcrossTheRows)
{
    struct Case {
        tPrintDirection direction;
        short page;
        short row;
        short column;
    } cases[] = {
        { kPrintDownFirst, 1, 1, 1 },
        { kPrintDownFirst, 3, 3, 1 },
        { kPrintDownFirst, 4, 1, 2 },
        { kPrintDownFirst, 6, 3, 2 },
        { kPrintAcrossFirst, 2, 1, 2 },
        { kPrintAcrossFirst, 4, 2, 2 },
        { kPrintAcrossFirst, 5, 3, 1 },
    };
    auto printer = ReadyPrinter();
    // Three rows by two columns. Down first, page 4 has three pages before it, which fill column
    // 1, so it is row 1 of column 2. Across first, page 5 has four before it, two full rows, so it
    // is row 3 of column 1.
    printer->SetStrips(3, 2);
    for (const Case& c : cases) {
        printer->SetPrintDir(c.direction);
        short row = 0, column = 0;
        printer->PageNumToStrips(c.page, &row, &column);
        EXPECT_EQ(row, c.row) << "page " << c.page << " direction " << c.direction;
        EXPECT_EQ(column, c.column) << "page " << c.page << " direction " << c.direction;
    }
    printer->ResetPagination();
    // Started at -1 so that the zeros expected below must have been written by the call.
    short row = -1, column = -1;
    printer->PageNumToStrips(1, &row, &column);
    EXPECT_EQ(row, 0) << "no grid, no place";
    EXPECT_EQ(column, 0);
}

TEST_F(PrinterTest, StripsPageBreaksAndPageAreas)
{
    auto printer = ReadyPrinter();
    Rect page;
    printer->GetPageRect(&page);
    ASSERT_EQ(page.right - page.left, 612);
    ASSERT_EQ(page.bottom - page.top, 792);

    EXPECT_FALSE(printer->HavePagination());
    printer->SetStrips(2, 3);
    EXPECT_TRUE(printer->HavePagination());
    short rows = 0, columns = 0;
    printer->GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    LongRect area;
    printer->GetPageArea(1, &area);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.bottom, 792);
    EXPECT_EQ(area.right, 612);

    // A break is where a strip ends: row 2 runs from 792 to 1000 and is 208 high, column 2 runs
    // from 612 to 1000 and is 388 wide. The other strips keep their size.
    printer->SetHorizPageBreak(2, 1000);
    printer->SetVertPageBreak(2, 1000);
    printer->SetStripWidth(4, 100);
    printer->GetStripCount(&rows, &columns);
    EXPECT_EQ(columns, 4) << "a width beyond the last column adds one";
    // Down first with 2 rows: page 4 is row 2 of column 2, page 7 row 1 of column 4.
    printer->GetPageArea(4, &area);
    EXPECT_EQ(area.left, 612);
    EXPECT_EQ(area.right, 1000);
    EXPECT_EQ(area.top, 792);
    EXPECT_EQ(area.bottom, 1000);
    LongPt start;
    printer->GetPageStart(7, &start);
    EXPECT_EQ(start.h, 612 + 388 + 612);
    EXPECT_EQ(start.v, 0);
    printer->GetPageArea(7, &area);
    EXPECT_EQ(area.right - area.left, 100);

    printer->SetAllStripWidths(50);
    printer->SetAllStripHeights(60);
    // With 2 rows, page 8 follows seven pages, three full columns and one page more: row 2 of
    // column 4. It starts at 3 * 50 = 150 across and 60 down.
    printer->GetPageArea(8, &area);
    EXPECT_EQ(area.left, 150);
    EXPECT_EQ(area.top, 60);
    EXPECT_EQ(area.right, 200);
    EXPECT_EQ(area.bottom, 120);
    printer->GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 2) << "setting every height keeps the count";
    EXPECT_EQ(columns, 4);
}

TEST_F(PrinterTest, PageInfoIsThePrintableAreaAndNothingWhenThePrinterCannotTell)
{
    CPrinter printer(nullptr);
    Rect paper, page;
    short hRes = -1, vRes = -1;
    printer.GetPageInfo(&paper, &page, &hRes, &vRes);
    // The origin is the corner of the printable area, so the paper starts at -18. Taking 18 points
    // off every side of 612 by 792 leaves 576 by 756, and the paper ends at 576 + 18 = 594 and 756
    // + 18 = 774.
    EXPECT_EQ(paper.top, -18);
    EXPECT_EQ(paper.left, -18);
    EXPECT_EQ(paper.bottom, 774);
    EXPECT_EQ(paper.right, 594);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.bottom, 756);
    EXPECT_EQ(page.right, 576);
    EXPECT_EQ(hRes, 0);
    EXPECT_EQ(vRes, 0);
    EXPECT_EQ(printer.GetOpenCount(), 0);

    // Without a page format nothing can be read: all zero, no failure, nothing left open.
    CPrinter empty;
    paper = page = Rect { 1, 1, 1, 1 };
    empty.GetPageInfo(&paper, &page, &hRes, &vRes);
    EXPECT_EQ(paper.bottom, 0);
    EXPECT_EQ(page.right, 0);
    EXPECT_EQ(empty.GetOpenCount(), 0);
    EXPECT_EQ(empty.GetSession(), nullptr);
}

TEST_F(PrinterTest, NestedOpensNeedAsManyClosesAndAnExtraCloseIsRefused)
{
    CPrinter printer(nullptr);
    // The last close must leave the current resource file as it was before the first open.
    ResFileRefNum before = CurResFile();
    EXPECT_TRUE(printer.OpenPrintMgr());
    PMPrintSession session = printer.GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(printer.OpenPrintMgr());
    EXPECT_EQ(printer.GetSession(), session) << "the second open reuses the session";
    // One of two opens is undone, so the session has to survive; the next close brings the count
    // to 0 and ends it.
    printer.ClosePrintMgr();
    EXPECT_EQ(printer.GetSession(), session);
    printer.ClosePrintMgr();
    EXPECT_EQ(printer.GetSession(), nullptr);
    EXPECT_EQ(CurResFile(), before);
    EXPECT_EQ(FailureOf([&] { printer.ClosePrintMgr(); }), kAssertionFailure);
    EXPECT_EQ(printer.GetOpenCount(), 0);
}

TEST_F(PrinterTest, PageSetupRunsInASessionOfItsOwn)
{
    CPrinter printer(nullptr);
    for (bool accepted : { false, true }) {
        toolbox::SetPageSetupDialogAnswer(accepted);
        EXPECT_EQ(printer.DoPageSetup(), accepted);
        EXPECT_EQ(printer.GetSession(), nullptr);
        EXPECT_EQ(printer.GetOpenCount(), 0);
    }
    Rect page;
    printer.GetPageRect(&page);
    EXPECT_EQ(page.right - page.left, 612) << "an accepted setup reads the paper";

    // Inside an open print manager the open session stays the printer's.
    printer.OpenPrintMgr();
    PMPrintSession session = printer.GetSession();
    printer.DoPageSetup();
    EXPECT_EQ(printer.GetSession(), session);
    printer.ClosePrintMgr();
    toolbox::SetPageSetupDialogAnswer(true);
}

TEST_F(PrinterTest, FlattenedPageFormatAndSettingsComeBack)
{
    CPrinter printer(nullptr);
    Handle format = printer.SavePageFormatToHandle();
    Handle settings = printer.SavePrintSettingsToHandle();
    ASSERT_NE(format, nullptr);
    ASSERT_NE(settings, nullptr);
    // Restoring reads the handles without taking them over: the test still disposes of them below.
    printer.RestorePageFormatFromHandle(format);
    printer.RestorePrintSettingsFromHandle(settings);
    Rect paper, page;
    short hRes, vRes;
    printer.GetPageInfo(&paper, &page, &hRes, &vRes);
    EXPECT_EQ(page.right, 576);
    DisposeHandle(format);
    DisposeHandle(settings);

    Handle garbage = NewHandle(7);
    std::memset(*garbage, 0xA5, 7);
    EXPECT_NE(FailureOf([&] { printer.RestorePageFormatFromHandle(garbage); }), 0);
    DisposeHandle(garbage);
    printer.GetPageInfo(&paper, &page, &hRes, &vRes);
    EXPECT_EQ(page.right, 576) << "a refused handle leaves the page format as it was";
}

// A document whose main pane is 1000 by 300 points: two pages side by side on the 576-point-wide printable
// area. It paints a square that lies on the second page only.
class PrintedDocument : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        // The count in the folder name gives each test a folder of its own, so a PDF written by
        // another test cannot be taken for this one's output.
        folder = quorvex_test::TestHome().MakeFolder("printed-" + std::to_string(++sCount));
        pdf = folder + "/document.pdf";
        toolbox::SetPrintDestinationPath(pdf);
        document = NewDocument(true);
        pane = new SquaresPane(1000, 300, { Rect { 100, 600, 200, 700 } });
        document->SetMainPane(pane);
    }
    void TearDown() override
    {
        // The dialog answer and the destination are toolbox state, not the document's, and would
        // carry over into the next test.
        toolbox::SetPrintDialogAnswer({});
        toolbox::SetPrintDestinationPath("");
        delete pane;
        PrinterTest::TearDown();
    }

    std::string folder;
    std::string pdf;
    TestDocument* document = nullptr;
    SquaresPane* pane = nullptr;
    static inline int sCount = 0;
};

TEST_F(PrintedDocument, ThePrintCommandWritesAPdfThatPopplerReads)
{
    if (!HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo and pdftoppm (Debian package poppler-utils) are not installed";
    document->DoCommand(CDocument::kPrintCommand);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string info = Output("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << "all pages cut to the document's two\n" << info;
    // The order of the redirections matters: stderr is joined to the pipe before stdout is thrown
    // away. The other way round both would vanish and the check would pass whatever poppler said.
    EXPECT_EQ(Output("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), "") << "poppler complains about the file";

    // The printable area starts 18 points in; page 2 shows the frame from 576 on, so the square (600..700 across,
    // 100..200 down) lies at 24..124 of it.
    const std::array<int, 3> black = { 0, 0, 0 }, white = { 255, 255, 255 };
    // The middle of the square, at 92 across and 168 down. The next point is 10 to the right of
    // the square's edge at 142, and the third lies on page 1 near its right edge.
    EXPECT_EQ(PixelOfPage(pdf, 2, 18 + 24 + 50, 18 + 150), black);
    EXPECT_EQ(PixelOfPage(pdf, 2, 18 + 24 + 110, 18 + 150), white);
    EXPECT_EQ(PixelOfPage(pdf, 1, 18 + 560, 18 + 150), white);
    EXPECT_EQ(pane->pagesDrawn, 2);
    EXPECT_FALSE(pane->IsPrinting());
    EXPECT_EQ(document->GetPrinter()->GetOpenCount(), 0);
}

TEST_F(PrintedDocument, TheDialogDecidesWhetherAndWhichPagesPrint)
{
    struct Case {
        const char* what;
        toolbox::PrintDialogAnswer answer;
        int pages; // 0: no document printed
    } cases[] = {
        { "cancelled", { false, 1, kPMPrintAllPages }, 0 },
        { "page 2 only", { true, 2, 2 }, 1 },
        { "first 0 counts as 1, last past the end as the end", { true, 0, 40 }, 2 },
        { "pages past the end are none", { true, 12, 40 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file and the drawing count of the case before must go, or they would be taken for
        // this one's.
        std::filesystem::remove(pdf);
        toolbox::SetPrintDestinationPath(pdf);
        pane->pagesDrawn = 0;
        toolbox::SetPrintDialogAnswer(c.answer);
        document->DoCommand(CDocument::kPrintCommand);
        // A range of 0 to 40 is cut to 1 to 2; one of 12 to 40 has nothing left and must not even
        // leave an empty file.
        EXPECT_EQ(std::filesystem::exists(pdf), c.pages > 0);
        EXPECT_EQ(pane->pagesDrawn, c.pages);
        EXPECT_EQ(document->GetPrinter()->GetOpenCount(), 0);
    }
}

// A document without pages prints nothing: no page is drawn and no file written.
TEST_F(PrintedDocument, ADocumentWithoutPagesPrintsNothing)
{
    struct Empty : TestDocument {
        using TestDocument::TestDocument;
        short PageCount() override { return 0; }
    };
    auto* empty = new Empty(true, &log);
    // The fixture's pane serves as the main pane here too, so its counter shows whether a page was
    // drawn.
    empty->SetMainPane(pane);
    empty->DoCommand(CDocument::kPrintCommand);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(pane->pagesDrawn, 0);
    EXPECT_FALSE(pane->IsPrinting()) << "the document finished printing";
    EXPECT_EQ(empty->GetPrinter()->GetOpenCount(), 0);
}

TEST_F(PrintedDocument, AFailureWhileDrawingEndsPrintingAndClosesEverything)
{
    pane->failWith = -108;
    // The pane's error code must come out of the command unchanged, after the printer has been
    // closed on the way.
    EXPECT_EQ(FailureOf([&] { document->DoCommand(CDocument::kPrintCommand); }), -108);
    EXPECT_EQ(document->GetPrinter()->GetOpenCount(), 0);
    EXPECT_EQ(document->GetPrinter()->GetSession(), nullptr);
    EXPECT_FALSE(pane->IsPrinting()) << "the document finished printing";

    pane->failWith = 0;
    document->DoCommand(CDocument::kPrintCommand);
    // The counter was not reset after the failure, so 2 also shows that the failed run added
    // nothing.
    EXPECT_EQ(pane->pagesDrawn, 2) << "the printer works again afterwards";
}

} // namespace
