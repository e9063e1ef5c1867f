/*
 * Prints small QuickDraw documents through the print manager calls and checks the PDF files,
 * ports, error codes and flattened bytes that result. PrintObjects owns the session, page format
 * and settings a test works with, and PrintSquares takes them through the full order of calls:
 * begin document, begin page, fetch the context, draw, end page, end document. The finished file
 * is then looked up with FilesIn, read by poppler's tools and sampled through PortablePixMap. The
 * destination path, the dialog answers and the last printed path are set and read through free
 * functions in toolbox, not through the session, so tests that change the answers put them back.
 */
#include "toolbox/quickdraw/Printing.h"

#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using quorvex_test::TestHome;

// Creates the three print objects together and releases them when the scope ends, also when an
// ASSERT leaves the test early. The constructor uses EXPECT because an ASSERT contains a return
// with a value of type void, which a constructor may not have; after a failed creation the test
// therefore runs on.
struct PrintObjects {
    PrintObjects()
    {
        EXPECT_EQ(PMCreateSession(&session), noErr);
        EXPECT_EQ(PMCreatePageFormat(&format), noErr);
        EXPECT_EQ(PMCreatePrintSettings(&settings), noErr);
    }
    // The session goes last, after the settings and format used with it. A document or page may
    // still be open at this point: the abandoned-document test relies on this release to drop it
    // and bring the old port back.
    ~PrintObjects()
    {
        PMRelease(settings);
        PMRelease(format);
        PMRelease(session);
    }
    PMPrintSession session = nullptr;
    PMPageFormat format = nullptr;
    PMPrintSettings settings = nullptr;
};

using quorvex_test::HaveTool;

std::string Output(const std::string& command)
{
    return quorvex_test::CommandOutput(command);
}

// Names come in the order readdir gives them, unsorted, so compare the result directly with at
// most one name. A folder that cannot be opened gives an empty list, just like an empty one.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// A page of a PPM file (P6, 8 bits) read whole.
struct PortablePixMap {
    // A missing file leaves width and height at 0, and a header of another kind leaves bytes
    // empty. Neither is reported here, so callers check the size before they call At().
    explicit PortablePixMap(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maximum = 0;
        in >> magic >> width >> height >> maximum;
        // Takes the single whitespace byte that ends the header. Left in the stream, it would
        // become the first sample and shift the red, green and blue of the whole picture by one.
        in.get();
        if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
            return;
        bytes.resize(size_t(width) * size_t(height) * 3);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Rows are stored top first without padding, three bytes to a pixel. For (120, 120) in a page
    // 612 wide the index is (120 * 612 + 120) * 3 = 220680. Nothing checks the range, so x and y
    // must lie inside the picture.
    std::array<int, 3> At(int x, int y) const
    {
        size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return { bytes[at], bytes[at + 1], bytes[at + 2] };
    }
    int width = 0;
    int height = 0;
    std::vector<UInt8> bytes;
};

// Prints pages each showing one filled square at (100, 100, 200, 200) of the printable area, in the
// colours given.
void PrintSquares(PrintObjects& objects, const std::vector<RGBColor>& colours)
{
    // Remembered so that the end of a page can be checked to give this port back. A failing ASSERT
    // below returns from this helper only; the calling test still goes on to its next line.
    CGrafPtr before = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&before, &device);
    ASSERT_EQ(PMSessionBeginDocument(objects.session, objects.settings, objects.format), noErr);
    // With no colours the loop is skipped and the document is ended straight after it was begun,
    // which is how the test without pages uses this helper.
    for (const RGBColor& colour : colours) {
        ASSERT_EQ(PMSessionBeginPage(objects.session, objects.format, nullptr), noErr);
        void* context = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(objects.session, kPMGraphicsContextQuickDraw, &context), noErr);
        CGrafPtr port = nullptr;
        // Beginning the page has already made its port current, so the drawing below needs no
        // SetPort; the context handed out must be that same port.
        GetGWorld(&port, &device);
        EXPECT_EQ(port, context);
        Rect square = { 100, 100, 200, 200 };
        RGBForeColor(&colour);
        PaintRect(&square);
        ASSERT_EQ(PMSessionEndPage(objects.session), noErr);
        GetGWorld(&port, &device);
        EXPECT_EQ(port, before) << "the page's port stays current after the page";
    }
    ASSERT_EQ(PMSessionEndDocument(objects.session), noErr);
}

TEST(Printing, TwoPageDocumentIsAPdfThatPopplerReads)
{
    if (!HaveTool("pdfinfo") || !HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo and pdftoppm (Debian package poppler-utils) are not installed";
    std::string folder = TestHome().MakeFolder("two-pages");
    std::string path = folder + "/two pages.pdf";
    toolbox::SetPrintDestinationPath(path);
    PrintObjects objects;
    // The umask belongs to the whole process and depends on who runs the tests. Setting 022 makes
    // the mode predictable, 0666 without 022 being 0644, and the old mask comes back right after
    // printing.
    mode_t savedMask = umask(022);
    PrintSquares(objects, { { 0, 0, 0 }, { 0xFFFF, 0, 0 } });
    umask(savedMask);
    EXPECT_EQ(toolbox::LastPrintedPath(), path);
    EXPECT_EQ(FilesIn(folder), std::vector<std::string> { "two pages.pdf" }) << "no temporary file is left";
    struct stat status { };
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "a new file as the umask allows";

    std::string info = Output("pdfinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       612 x 792 pts"), std::string::npos) << info;
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout alone
    // to /dev/null. What remains is only what pdfinfo complains about.
    EXPECT_EQ(Output("pdfinfo '" + path + "' 2>&1 >/dev/null"), "") << "poppler complains about the file";

    // At 72 dots per inch a point is a pixel; the printable area starts 18 points in. Poppler smooths the
    // image's edges by a pixel, so the square is looked at two pixels in and out of them.
    struct Case {
        int page;
        std::array<int, 3> inside;
    } cases[] = { { 1, { 0, 0, 0 } }, { 2, { 255, 0, 0 } } };
    for (const Case& c : cases) {
        std::string prefix = folder + "/page" + std::to_string(c.page);
        std::string number = std::to_string(c.page);
        // With -singlefile pdftoppm adds no page number to the name, so the result is the prefix
        // plus .ppm. The path is quoted because it contains a space.
        ASSERT_EQ(std::system(
                      ("pdftoppm -r 72 -singlefile -f " + number + " -l " + number + " '" + path + "' '" + prefix + "'")
                          .c_str()),
            0);
        PortablePixMap pixels(prefix + ".ppm");
        // 612 x 792 points at 72 dots per inch give as many pixels. A picture that could not be
        // opened has width 0 and stops the test here, before At() reads from it.
        ASSERT_EQ(pixels.width, 612);
        ASSERT_EQ(pixels.height, 792);
        const std::array<int, 3> white = { 255, 255, 255 };
        // On the sheet the square covers pixels 118 to 217 both ways, that is 100 to 199 plus the
        // margin of 18. So 120 and 215 are inside it, 115 and 220 outside, and (5, 5) lies in the
        // margin.
        EXPECT_EQ(pixels.At(18 + 102, 18 + 102), c.inside) << "page " << c.page;
        EXPECT_EQ(pixels.At(18 + 197, 18 + 197), c.inside) << "page " << c.page;
        EXPECT_EQ(pixels.At(18 + 97, 18 + 150), white) << "page " << c.page;
        EXPECT_EQ(pixels.At(18 + 150, 18 + 202), white) << "page " << c.page;
        EXPECT_EQ(pixels.At(5, 5), white) << "page " << c.page;
    }
}

TEST(Printing, DocumentsGoToNewFilesInTheDocumentsFolderByDefault)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 2; ++i) {
        // A new set of objects for each round, so the second document comes from a session that
        // has printed nothing yet. The first file is still in the folder then, and the second has
        // to get a numbered name.
        PrintObjects objects;
        PrintSquares(objects, { { 0, 0, 0 } });
        paths.push_back(toolbox::LastPrintedPath());
    }
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_NE(paths[0].find("/Printed document.pdf"), std::string::npos) << paths[0];
    EXPECT_NE(paths[1].find("/Printed document 2.pdf"), std::string::npos) << paths[1];
    // Removing the files also proves that they exist, and lets a later run start again with the
    // name that has no number.
    for (const std::string& path : paths)
        EXPECT_EQ(std::remove(path.c_str()), 0) << path;
}

TEST(Printing, AnAbandonedDocumentLeavesNothing)
{
    std::string folder = TestHome().MakeFolder("abandoned");
    toolbox::SetPrintDestinationPath(folder + "/never.pdf");
    CGrafPtr before = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&before, &device);
    {
        // The inner scope ends with the document and its page both open, so the objects are
        // released in the middle of printing.
        PrintObjects objects;
        ASSERT_EQ(PMSessionBeginDocument(objects.session, objects.settings, objects.format), noErr);
        ASSERT_EQ(PMSessionBeginPage(objects.session, objects.format, nullptr), noErr);
    }
    CGrafPtr after = nullptr;
    GetGWorld(&after, &device);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(FilesIn(folder).empty());

    // The parent folder does not exist, so beginning the document fails already. The session must
    // then count as having no document, which is why the page after it is refused as out of scope.
    toolbox::SetPrintDestinationPath(folder + "/missing/never.pdf");
    PrintObjects objects;
    EXPECT_EQ(PMSessionBeginDocument(objects.session, objects.settings, objects.format), fnfErr);
    EXPECT_EQ(PMSessionBeginPage(objects.session, objects.format, nullptr), kPMOutOfScope);
    EXPECT_TRUE(FilesIn(folder).empty());
}

// A PDF without pages is invalid: a document ended before any page leaves no file.
TEST(Printing, ADocumentWithoutPagesWritesNoFile)
{
    std::string folder = TestHome().MakeFolder("no-pages");
    // May hold the path of an earlier test's document; it matters only that a document without
    // pages leaves it as it was.
    std::string before = toolbox::LastPrintedPath();
    toolbox::SetPrintDestinationPath(folder + "/empty.pdf");
    PrintObjects objects;
    PrintSquares(objects, {});
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(toolbox::LastPrintedPath(), before);
}

TEST(Printing, CallsOutOfOrderOrOnStaleObjectsAreRefused)
{
    PrintObjects objects;
    void* context = nullptr;
    EXPECT_EQ(PMSessionBeginPage(objects.session, objects.format, nullptr), kPMOutOfScope);
    EXPECT_EQ(PMSessionEndPage(objects.session), kPMOutOfScope);
    EXPECT_EQ(PMSessionEndDocument(objects.session), kPMOutOfScope);
    EXPECT_EQ(PMSessionGetGraphicsContext(objects.session, nullptr, &context), kPMOutOfScope);
    // The refusal is also kept in the session, where a caller who ignored the results can still
    // ask for it.
    EXPECT_EQ(PMSessionError(objects.session), kPMOutOfScope);

    // The variable keeps its old value after the release, so the calls below pass a reference to
    // an object that is gone. They must recognise that and answer with an error, a second release
    // included.
    PMPageFormat stale = nullptr;
    ASSERT_EQ(PMCreatePageFormat(&stale), noErr);
    ASSERT_EQ(PMRelease(stale), noErr);
    PMRect rect;
    EXPECT_EQ(PMRelease(stale), kPMInvalidParameter);
    EXPECT_EQ(PMGetAdjustedPaperRect(stale, &rect), kPMInvalidParameter);
    EXPECT_EQ(PMSessionBeginDocument(objects.session, objects.settings, stale), kPMInvalidParameter);
    EXPECT_EQ(PMGetAdjustedPaperRect(PMPageFormat(objects.settings), &rect), kPMInvalidParameter)
        << "settings are not a page format";
    // Page numbers count from 1, so 0 is out of range.
    EXPECT_EQ(PMSetFirstPage(objects.settings, 0, false), kPMValueOutOfRange);
}

TEST(Printing, DefaultPageIsLetterWithQuarterInchMargins)
{
    PrintObjects objects;
    PMRect paper;
    PMRect page;
    ASSERT_EQ(PMGetAdjustedPaperRect(objects.format, &paper), noErr);
    ASSERT_EQ(PMGetAdjustedPageRect(objects.format, &page), noErr);
    // Coordinates start at the printable area's corner, so the paper begins at -18. Its height is
    // 774 + 18 = 792 and its width 594 + 18 = 612; the page inside loses 36 points each way, which
    // leaves 756 by 576.
    EXPECT_EQ(std::vector<double>({ paper.top, paper.left, paper.bottom, paper.right }),
        std::vector<double>({ -18, -18, 774, 594 }));
    EXPECT_EQ(
        std::vector<double>({ page.top, page.left, page.bottom, page.right }), std::vector<double>({ 0, 0, 756, 576 }));
    // Starts as true so that the calls have to write false themselves.
    Boolean changed = true;
    EXPECT_EQ(PMSessionValidatePageFormat(objects.session, objects.format, &changed), noErr);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PMSessionValidatePrintSettings(objects.session, objects.settings, &changed), noErr);
    EXPECT_FALSE(changed);
}

TEST(Printing, FlattenedFormsRoundTripAndDamagedOnesAreRefused)
{
    PrintObjects objects;
    ASSERT_EQ(PMSetFirstPage(objects.settings, 3, false), noErr);
    ASSERT_EQ(PMSetLastPage(objects.settings, 7, false), noErr);
    Handle flatSettings = nullptr;
    Handle flatFormat = nullptr;
    ASSERT_EQ(PMFlattenPrintSettings(objects.settings, &flatSettings), noErr);
    ASSERT_EQ(PMFlattenPageFormat(objects.format, &flatFormat), noErr);
    // The first page is at offset 6 and the last at offset 10, four bytes each with the high byte
    // first. The range case below overwrites offset 6 to make the first page 9 while the last
    // stays 7.
    const UInt8 expectedSettings[] = { 'Q', 'X', 'p', 's', 0, 1, 0, 0, 0, 3, 0, 0, 0, 7 };
    ASSERT_EQ(GetHandleSize(flatSettings), Size(sizeof expectedSettings));
    EXPECT_EQ(std::memcmp(*flatSettings, expectedSettings, sizeof expectedSettings), 0);

    PMPrintSettings settings = nullptr;
    ASSERT_EQ(PMUnflattenPrintSettings(flatSettings, &settings), noErr);
    UInt32 first = 0;
    UInt32 last = 0;
    EXPECT_EQ(PMGetFirstPage(settings, &first), noErr);
    EXPECT_EQ(PMGetLastPage(settings, &last), noErr);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(last, 7u);
    PMRelease(settings);
    PMPageFormat format = nullptr;
    ASSERT_EQ(PMUnflattenPageFormat(flatFormat, &format), noErr);
    PMRect paper;
    EXPECT_EQ(PMGetAdjustedPaperRect(format, &paper), noErr);
    EXPECT_EQ(paper.bottom, 774);
    PMRelease(format);

    // Damage: a wrong tag, a short handle, first page after the last, a paper side that is not a number.
    struct Case {
        const char* what;
        Handle flat;
        size_t offset;
        // Written over the copy from offset on; an empty list leaves the contents alone, so that
        // only the size is wrong.
        std::vector<UInt8> bytes;
        Size size;
    } cases[] = {
        { "tag", flatSettings, 0, { 'X' }, 14 },
        { "short", flatSettings, 0, {}, 13 },
        { "range", flatSettings, 6, { 0, 0, 0, 9 }, 14 },
        { "tag", flatFormat, 0, { 'X' }, 70 },
        { "short", flatFormat, 0, {}, 69 },
        { "nan", flatFormat, 6, { 0x7F, 0xF8 }, 70 },
    };
    for (const Case& c : cases) {
        // HandToHand replaces the handle it is given with a new one of the same contents. The
        // damage thus stays in the copy, the next case starts from good data, and c.flat still
        // tells below which of the two readers to call.
        Handle copy = c.flat;
        ASSERT_EQ(HandToHand(&copy), noErr);
        if (!c.bytes.empty())
            std::memcpy(*copy + c.offset, c.bytes.data(), c.bytes.size());
        SetHandleSize(copy, c.size);
        PMPrintSettings readSettings = nullptr;
        PMPageFormat readFormat = nullptr;
        if (c.flat == flatSettings)
            EXPECT_EQ(PMUnflattenPrintSettings(copy, &readSettings), kPMInvalidPrintSettings) << c.what;
        else
            EXPECT_EQ(PMUnflattenPageFormat(copy, &readFormat), kPMInvalidPageFormat) << c.what;
        DisposeHandle(copy);
    }
    PMPageFormat none = nullptr;
    EXPECT_EQ(PMUnflattenPageFormat(nullptr, &none), kPMInvalidPageFormat);
    DisposeHandle(flatSettings);
    DisposeHandle(flatFormat);
}

TEST(Printing, DialogsAnswerAsTheTestSays)
{
    PrintObjects objects;
    Boolean accepted = false;
    EXPECT_EQ(PMSessionPageSetupDialog(objects.session, objects.format, &accepted), noErr);
    EXPECT_TRUE(accepted);
    toolbox::SetPageSetupDialogAnswer(false);
    EXPECT_EQ(PMSessionPageSetupDialog(objects.session, objects.format, &accepted), noErr);
    EXPECT_FALSE(accepted);
    // The answers outlast the session, so they are put back for the tests that follow.
    toolbox::SetPageSetupDialogAnswer(true);

    UInt32 first = 0;
    UInt32 last = 0;
    EXPECT_EQ(PMSessionPrintDialog(objects.session, objects.settings, objects.format, &accepted), noErr);
    EXPECT_TRUE(accepted);
    PMGetLastPage(objects.settings, &last);
    EXPECT_EQ(last, kPMPrintAllPages);

    toolbox::SetPrintDialogAnswer({ true, 2, 5 });
    EXPECT_EQ(PMSessionPrintDialog(objects.session, objects.settings, objects.format, &accepted), noErr);
    PMGetFirstPage(objects.settings, &first);
    PMGetLastPage(objects.settings, &last);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 5u);

    // The range 9 to 9 differs from the 2 to 5 already in the settings, so a cancelled dialog that
    // still stored its pages would show.
    toolbox::SetPrintDialogAnswer({ false, 9, 9 });
    EXPECT_EQ(PMSessionPrintDialog(objects.session, objects.settings, objects.format, &accepted), noErr);
    EXPECT_FALSE(accepted);
    PMGetFirstPage(objects.settings, &first);
    EXPECT_EQ(first, 2u) << "a cancelled dialog changes nothing";
    toolbox::SetPrintDialogAnswer({});
}

} // namespace
