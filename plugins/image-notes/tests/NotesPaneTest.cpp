// The notes pane: its commands, lines, undo tasks and pages.

#include "NotesFixture.h"

#include "CWASTETask.h"

#include "foundation/TCL_CClassInfo.h"
#include "kits/waste/WEObjectRecord.h"
#include "support/FailureOf.h"
#include "support/QuickDrawTestSupport.h"

#include "support/ExternalTools.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/Printing.h"
#include "toolbox/ui/Drag.h"
#include "toolbox/ui/FileDrops.h"
#include "toolbox/ui/Scrap.h"
#include "views/CApplication.h"
#include "views/CPrinter.h"
#include "views/CWindow.h"
#include <fstream>

using namespace notes_test;

namespace {

// Starts each test with one document and its still empty notes pane. Both pointers are borrowed
// from the base fixture and are set anew by each SetUp.
class NotesPaneTest : public NotesFixture {
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        document = NewDocument();
        pane = Pane(document);
    }
    void Set(const std::string& text) { pane->SetTextPtr(text.data(), long(text.size())); }
    // Hands key-down events straight to the pane without the event queue. The UInt8 cast keeps a
    // character above 127 from spreading its sign bit into the upper bits of the message.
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
        // The task comes from the global application. The indexes met in these tests are 1 for
        // typing, 4 for paste, 6 for style and 7 for drag.
        CTask* task = gApplication->GetLastTask();
        return task ? task->GetNameIndex() : 0;
    }

    CBenchMainDocument* document = nullptr;
    CImageNotesPane* pane = nullptr;
};

// Asking for spacing 52 leaves 50 in force. Alignment 42 centres the text, while 44 is reported
// back as it was set but gives the default alignment, so the command and the alignment in force
// have to be checked apart.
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
    // Three letters, the return and three letters make 7. This selection stays in force, so the
    // style commands below reach character 0.
    EXPECT_EQ(end, 7);
    notes->DoCommand(42);
    EXPECT_EQ(pane->GetAlignment(), FourCharCode('cent'));
    notes->DoCommand(kBase + kNotesLarger);
    TextStyle style {};
    pane->GetCharStyle(0, &style);
    // A step is one point, so 13 means that the text stood at 12.
    EXPECT_EQ(style.tsSize, 13);
    style.tsSize = 1;
    pane->SetStyle(doSize, &style, true);
    notes->DoCommand(kBase + kNotesSmaller);
    pane->GetCharStyle(0, &style);
    EXPECT_EQ(style.tsSize, 0) << "one point smaller than 1 is asked for and given";
    notes->DoCommand(kBase + kNotesBold + 1);
    pane->GetCharStyle(0, &style);
    // The comparison is with the whole face, so italic must be the only style set.
    EXPECT_EQ(style.tsFace, italic);
}

// A picture copied from an image is pasted as an object of its frame's size, which its line takes as its height.
TEST_F(NotesPaneTest, APastedPictureTakesItsFramesSize)
{
    // The first flag makes the pane editable; a drop test clears it to see the drop refused.
    pane->Specify(true, true, true);
    Set("ab");
    // Measured before the paste, this height bounds the picture's line from both sides: at least
    // 60, and less than 60 plus one line of text.
    const long textLine = pane->GetHeight(1, 1);
    // A Rect lists top, left, bottom and right, so this frame is 60 high and 80 wide.
    const Rect frame { 0, 0, 60, 80 };
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    PaintRect(&frame);
    ClosePicture();
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    // PutScrapFlavor gets a bare pointer into the picture's block, so the handle is locked to keep
    // the block from moving during the call. The picture can be killed before the paste because
    // the scrap holds its own copy.
    HLock(Handle(picture));
    ASSERT_EQ(PutScrapFlavor(scrap, 'PICT', 0, GetHandleSize(Handle(picture)), *picture), noErr);
    KillPicture(picture);
    // An empty selection between "a" and "b": the paste adds one marker character at offset 1,
    // which takes the length from 2 to 3.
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
    // Offsets 6 to 10 cover "bold", so further down character 7 must be bold and character 2 must
    // be plain.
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
    // This name was never written. Only the fact of a failure is checked, not its code.
    EXPECT_NE(quorvex_test::FailureOf([&] { reader->ReadFromFile(Spec("missing.txt")); }), 0);
    EXPECT_EQ(Text(reader), "plain bold");
    pane->WriteToFile(Spec("styled.txt"));
    reader->ReadFromFile(Spec("styled.txt"));
    EXPECT_EQ(Text(reader), "plain bold") << "writing again replaces the resources instead of adding more";
    reader->GetCharStyle(7, &style);
    EXPECT_EQ(style.tsFace, bold);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the pane reads it.
    std::ofstream(folder + "/plain.txt", std::ios::binary) << "no companion";
    reader->ReadFromFile(Spec("plain.txt"));
    EXPECT_EQ(Text(reader), "no companion") << "a text file of another program has its text alone";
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
    // The object made by name belongs to the caller, so a unique pointer takes it at once.
    std::unique_ptr<CWASTEText> made(static_cast<CWASTEText*>(TCL_CClassInfo::NewByName("CWASTEText")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetEngine(), nullptr) << "the engine comes with the view template";
}

// CopyTextRange gives a new handle that the caller disposes of, even when it is empty. The range 4
// to 2 gives a handle of size 0 and not a null one. In 3 to 100 the end is cut to the length 6,
// which leaves "def".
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
    // The same pointer shows that the fourth key joined the open typing task and posted no new
    // one.
    EXPECT_EQ(gApplication->GetLastTask(), typing) << "one task for a typing sequence";
    EXPECT_TRUE(document->GetChanged());
    pane->SetSelection(0, 2, false);
    pane->DoCommand(CAbstractText::cmdBold);
    EXPECT_EQ(LastTaskIndex(), 6) << "style";
    pane->DoCommand(CAbstractText::cmdCopy);
    // The copied "ab" goes in at the end of "abcd", which gives "abcdab".
    pane->SetSelection(4, 4, false);
    pane->DoCommand(CAbstractText::cmdPaste);
    EXPECT_EQ(LastTaskIndex(), 4) << "paste";
    EXPECT_EQ(Text(pane), "abcdab");
    CTask* paste = gApplication->GetLastTask();
    // Undo is a toggle: the first call takes the paste out, the second puts it back, and IsUndone
    // tells which of the two states holds.
    paste->Undo();
    EXPECT_EQ(Text(pane), "abcd");
    EXPECT_TRUE(paste->IsUndone());
    paste->Undo();
    EXPECT_EQ(Text(pane), "abcdab");
    EXPECT_FALSE(paste->IsUndone());
}

// A sound in the notes stands as the plug-in's loudspeaker icon.
TEST_F(NotesPaneTest, ASoundIsDrawnAsItsIcon)
{
    pane->InsertSound(NewHandleClear(64), false);
    ASSERT_EQ(pane->GetChar(0), kObjectMarker);
    // The handler is fetched from the engine and called with a null object, so the icon cannot
    // depend on the sound's data.
    auto draw = reinterpret_cast<WEDrawObjectProcPtr>(WEFindObjectHandler('snd ', 'draw'));
    ASSERT_NE(draw, nullptr);
    qdtest::World world(32, qdtest::MakeRect(0, 0, 32, 32));
    const Rect all = qdtest::MakeRect(0, 0, 32, 32);
    EraseRect(&all);
    ASSERT_EQ(draw(&all, nullptr), noErr);
    // Counts the pixels of value 0 among 32 x 32 = 1024. More than 100 shows that something was
    // drawn, and fewer than 512 that it is not just a filled square.
    int black = 0;
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 32; ++h)
            black += world.Pixel(h, v) == 0 ? 1 : 0;
    EXPECT_GT(black, 100) << "the loudspeaker and its waves";
    EXPECT_LT(black, 32 * 32 / 2);
}

// The input method's text composes in place and is kept as typing once confirmed; giving up the keyboard confirms
// what is composed.
TEST_F(NotesPaneTest, InlineInputIsTypingThatMarksTheDocumentChanged)
{
    pane->Specify(true, true, true);
    Set("notes ");
    pane->SetSelection(6, 6, false);
    // Cleared after the text is set, so that the check below sees only a change made by the input
    // method.
    document->SetChanged(false);
    WEReference engine = pane->GetEngine();
    ASSERT_EQ(WEUpdateInlineInput("n", 1, 0, engine), noErr);
    // Each update replaces what was composed before it, so "n" and then "ni" leave "notes ni" and
    // not "notes nni".
    ASSERT_EQ(WEUpdateInlineInput("ni", 2, 0, engine), noErr);
    EXPECT_EQ(Text(pane), "notes ni");
    EXPECT_EQ(LastTaskIndex(), 1) << "typing";
    EXPECT_TRUE(document->GetChanged());
    // Ends the composition but keeps its text. The undo below then removes both updates in one
    // step, since they belong to one typing task.
    pane->Deactivate();
    EXPECT_FALSE(WEIsInlineInput(engine));
    EXPECT_EQ(Text(pane), "notes ni");
    gApplication->GetLastTask()->Undo();
    EXPECT_EQ(Text(pane), "notes ");
}

// The page heights are multiples of the first line's height, which relies on the four lines being
// equally high. A page of 4 * line holds them all, and a page of 3 * line sends the fourth to a
// second strip. DonePrinting closes each Paginate before the next one starts, so no page breaks
// are carried over.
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
    // The notes' own printer is asked, so the page height used below is the one the notes print
    // with.
    CPrinter& printer = Notes(document)->GetPrinter();
    ASSERT_TRUE(printer.OpenPrintMgr());
    printer.GetPageInfo(&paper, &page, &hRes, &vRes);
    printer.ClosePrintMgr();
    Set("x");
    const short line = pane->Get1Height(1);
    // Rounded down to whole lines. A page height of 700 and a line of 15 would give 46 lines with
    // 10 units left over. The exactly full page is therefore tried only when the remainder is 0,
    // while 45 lines must always fit one page and 47 must take two.
    const long lines = (page.bottom - page.top) / line;
    // Prints that many lines and gives the number of pages in the PDF. The last line has no
    // return, because a final return would add an empty line and upset the count.
    auto pages = [&](long count) {
        std::string text;
        for (long n = 0; n < count; ++n)
            text += n + 1 < count ? "line\r" : "line";
        Set(text);
        // Each count prints to a file of its own, so the PDF of an earlier count is not read in
        // its place.
        const std::string path = folder + "/printed-" + std::to_string(count) + ".pdf";
        toolbox::SetPrintDestinationPath(path);
        Notes(document)->DoPrint();
        // The label "Pages:" is six characters long; substr cuts it off, and stol skips the blanks
        // before the number.
        for (const std::string& row : quorvex_test::CommandOutputLines("pdfinfo '" + path + "' 2>&1"))
            if (row.rfind("Pages:", 0) == 0)
                return std::stol(row.substr(6));
        // Reached when pdfinfo gives no page count, as when no PDF was made. It is a long because
        // both returns of the lambda must have the same type.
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

namespace {

// Drops into a shown notes window, at the top-left corner of the text or below its end.
class NotesDropTest : public NotesPaneTest {
protected:
    void SetUp() override
    {
        NotesPaneTest::SetUp();
        Notes(document)->GetWindow()->Select();
        pane->Specify(true, true, true);
    }
    // Gives a point in global coordinates, as mouse events carry them. LocalToGlobal works from
    // the current port, so the pane is prepared first. The lower point lies 2 units above the
    // bottom of the visible part, which is below a short text and so counts as its end.
    Point Global(bool atStart)
    {
        pane->Prepare(true);
        LongRect frame;
        pane->GetAperture(&frame);
        Point where;
        const LongPt inside = { atStart ? frame.top + 2 : frame.bottom - 2, frame.left + 6 };
        pane->FrameToQD(&inside, &where);
        LocalToGlobal(&where);
        return where;
    }
    // The answer to a drop of one item with that flavour, from another pane of the program or another program.
    OSErr Drop(bool atStart, FlavorType type, const std::string& bytes, bool foreign = false)
    {
        DragRef drag = nullptr;
        EXPECT_EQ(foreign ? toolbox::NewDragFromOtherProgram(&drag) : NewDrag(&drag), noErr);
        EXPECT_EQ(AddDragItemFlavor(drag, 1, type, bytes.data(), Size(bytes.size()), 0), noErr);
        const Point where = Global(atStart);
        OSErr answer = noErr;
        if (foreign) {
            answer = toolbox::DropFromOtherProgram(drag, where);
        } else {
            // The drag starts beside the window and is released over the text.
            toolbox::PostDrag(
                { Point { where.v, short(where.h - 40) }, Point { where.v, short(where.h - 20) }, where });
            // Takes events off the queue up to the press, which TrackDrag needs as its starting
            // event. The moves and the release stay queued for TrackDrag to follow.
            EventRecord event {};
            while (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what != mouseDown) { }
            answer = TrackDrag(drag, &event, nullptr);
        }
        DisposeDrag(drag);
        return answer;
    }
    static std::string PictureBytes()
    {
        const Rect frame { 0, 0, 40, 50 };
        PicHandle picture = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        // The bytes are copied out before KillPicture frees the block. The frame is 40 high and 50
        // wide, and a height check below relies on the 40.
        std::string bytes(*reinterpret_cast<char**>(picture), size_t(GetHandleSize(Handle(picture))));
        KillPicture(picture);
        return bytes;
    }
};

TEST_F(NotesDropTest, TextAndPicturesGoWhereTheyAreReleasedAsOneUndoableDrag)
{
    Set("end");
    document->SetChanged(false);
    ASSERT_EQ(Drop(true, 'TEXT', "start "), noErr);
    EXPECT_EQ(Text(pane), "start end");
    EXPECT_EQ(LastTaskIndex(), 7) << "drag";
    EXPECT_TRUE(document->GetChanged());
    gApplication->GetLastTask()->Undo();
    EXPECT_EQ(Text(pane), "end");

    // The undo left the three characters of "end", so the picture's marker lands at offset 3 and
    // makes the length 4.
    ASSERT_EQ(Drop(false, 'PICT', PictureBytes(), true), noErr);
    ASSERT_EQ(pane->GetLength(), 4);
    EXPECT_EQ(pane->GetChar(3), kObjectMarker);
    EXPECT_GE(pane->GetHeight(1, 1), 40) << "the picture's line holds its frame";

    // What brings neither text nor a picture, or a pane that cannot be edited, takes nothing.
    EXPECT_EQ(Drop(true, 'XXXX', "other", true), dragNotAcceptedErr);
    pane->Specify(false, true, true);
    EXPECT_EQ(Drop(true, 'TEXT', "more", true), dragNotAcceptedErr);
    EXPECT_EQ(pane->GetLength(), 4);
}

// A press in the selection that moves drags it: released below the text, it moves to the end.
TEST_F(NotesDropTest, TheSelectionDraggedWithinTheNotesMovesAsOneUndoableDrag)
{
    Set("abc def");
    // Selects "abc ". Moved behind "def" it gives "defabc ", and the moved text stays selected at
    // 3 to 7.
    pane->SetSelection(0, 4, true);
    LongPt inside;
    pane->GetCharPoint(1, &inside);
    inside.v += 4;
    pane->Prepare(true);
    Point from;
    pane->FrameToQD(&inside, &from);
    LocalToGlobal(&from);
    const Point to = Global(false);
    // The middle point, 10 units down, is what turns the press into a drag.
    toolbox::PostDrag({ from, Point { short(from.v + 10), from.h }, to });
    EventRecord event {};
    while (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what != mouseDown) { }
    ASSERT_EQ(event.what, mouseDown);
    // GlobalToLocal works in the current port, so the pane is prepared again after the event loop,
    // before the event's global point is turned into the local one that DoClick takes.
    pane->Prepare(true);
    Point local = event.where;
    GlobalToLocal(&local);
    pane->DoClick(local, event.modifiers, long(event.when));
    EXPECT_EQ(Text(pane), "defabc ");
    long start = -1, end = -1;
    pane->GetSelection(&start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(LastTaskIndex(), 7) << "drag";
    gApplication->GetLastTask()->Undo();
    EXPECT_EQ(Text(pane), "abc def");

    // Back towards the start: "def" goes before "abc".
    pane->SetSelection(4, 7, true);
    // Character 5 lies within the selected "def". Moving that to the front gives the same text as
    // the first drag, so the selection, now 0 to 3, is what tells the two moves apart.
    pane->GetCharPoint(5, &inside);
    inside.v += 4;
    pane->Prepare(true);
    pane->FrameToQD(&inside, &from);
    LocalToGlobal(&from);
    toolbox::PostDrag({ from, Point { short(from.v + 10), from.h }, Global(true) });
    while (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what != mouseDown) { }
    pane->Prepare(true);
    local = event.where;
    GlobalToLocal(&local);
    pane->DoClick(local, event.modifiers, long(event.when));
    EXPECT_EQ(Text(pane), "defabc ");
    pane->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    gApplication->GetLastTask()->Undo();
    EXPECT_EQ(Text(pane), "abc def");
    // The text is back to "abc def", so the press is worked out again for character 1; the old
    // point belonged to "def".
    pane->GetCharPoint(1, &inside);
    inside.v += 4;
    pane->Prepare(true);
    pane->FrameToQD(&inside, &from);
    LocalToGlobal(&from);

    // A press in the selection that does not move places the caret.
    pane->SetSelection(0, 4, true);
    toolbox::PostClick(from);
    while (WaitNextEvent(everyEvent, &event, 0, nullptr) && event.what != mouseDown) { }
    pane->Prepare(true);
    local = event.where;
    GlobalToLocal(&local);
    pane->DoClick(local, event.modifiers, long(event.when));
    pane->GetSelection(&start, &end);
    // Equal ends mean a caret. Its exact place is not checked.
    EXPECT_EQ(start, end);
    EXPECT_EQ(Text(pane), "abc def");
}

TEST_F(NotesDropTest, TextAndPictureFilesOfAnotherProgramAreRead)
{
    Set("notes");
    std::ofstream(folder + "/dropped.txt", std::ios::binary) << "read ";
    ASSERT_TRUE(toolbox::DropFilesFromOtherProgram({ folder + "/dropped.txt" }, Global(true)));
    EXPECT_EQ(Text(pane), "read notes");
    // A dropped file counts as a paste, index 4, where dragged text counts as a drag, index 7.
    EXPECT_EQ(LastTaskIndex(), 4) << "a paste of the file";

    // A PICT file has a 512-byte header before its picture, so that many zero bytes go first. The
    // text is 10 characters long by now, so the marker lands at offset 10.
    std::ofstream(folder + "/scan.pict", std::ios::binary) << std::string(512, '\0') << PictureBytes();
    ASSERT_TRUE(toolbox::DropFilesFromOtherProgram({ folder + "/scan.pict" }, Global(false)));
    ASSERT_EQ(pane->GetLength(), 11);
    EXPECT_EQ(pane->GetChar(10), kObjectMarker);

    // A file of another kind, or a picture file without a picture, is refused and changes nothing.
    std::ofstream(folder + "/data.bin", std::ios::binary) << "binary";
    // The 600 zero bytes are a whole header and 88 bytes more that hold no picture, so the file
    // has the right extension but nothing to insert.
    std::ofstream(folder + "/empty.pict", std::ios::binary) << std::string(600, '\0');
    EXPECT_FALSE(toolbox::DropFilesFromOtherProgram({ folder + "/data.bin" }, Global(true)));
    EXPECT_FALSE(toolbox::DropFilesFromOtherProgram({ folder + "/empty.pict" }, Global(true)));
    EXPECT_EQ(pane->GetLength(), 11);
}

} // namespace
