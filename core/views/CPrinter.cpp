#include "views/CPrinter.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CDocument.h"
#include "views/CRunArray.h"

#include <cmath>

namespace {

constexpr short kStripBlockSize = 3;
constexpr UInt32 kLastPrintablePage = 32767;

void FailIfPMError(OSStatus status)
{
    if (status != noErr)
        Failure(status, 0);
}

short RoundToShort(double value)
{
    return short(std::lround(value));
}

} // namespace

CPrinter::CPrinter(CDocument* document)
    : CPrinter()
{
    itsDocument = document;
    FailIfPMError(PMCreatePageFormat(&pageFormat));
    OSStatus status = PMCreatePrintSettings(&printSettings);
    if (status != noErr) {
        PMRelease(pageFormat);
        pageFormat = nullptr;
        Failure(status, 0);
    }
    printDirection = kPrintDownFirst;
    columnWidths = new CRunArray(kStripBlockSize);
    rowHeights = new CRunArray(kStripBlockSize);
}

CPrinter::CPrinter()
    : itsDocument(nullptr)
    , printSettings(nullptr)
    , pageFormat(nullptr)
    , printSession(nullptr)
    , paperRect {}
    , pageRect {}
    , printDirection(kPrintDownFirst)
    , documentBegun(false)
    , pageBegun(false)
    , printChanged(false)
    , savedResFile(-1)
    , accepted(false)
    , defaultsSet(false)
    , columnWidths(nullptr)
    , rowHeights(nullptr)
    , openRefCount(0)
{
}

CPrinter::~CPrinter()
{
    // A destructor cannot raise the failure of a printer left open: it ends the session instead.
    if (openRefCount > 0) {
        openRefCount = 1;
        try {
            ClosePrintMgr();
        } catch (...) {
        }
    }
    if (pageFormat)
        PMRelease(pageFormat);
    if (printSettings)
        PMRelease(printSettings);
    delete columnWidths;
    delete rowHeights;
}

Boolean CPrinter::IPrinter(CDocument* document)
{
    itsDocument = document;
    return printChanged;
}

CDocument* CPrinter::GetDocument()
{
    return itsDocument;
}

// ---- Page format and settings ------------------------------------------------------------------------------

void CPrinter::PMToQuickDrawRect(const PMRect* pmRect, Rect* qdRect)
{
    qdRect->top = RoundToShort(pmRect->top);
    qdRect->left = RoundToShort(pmRect->left);
    qdRect->bottom = RoundToShort(pmRect->bottom);
    qdRect->right = RoundToShort(pmRect->right);
}

void CPrinter::ReadPaperRect()
{
    FailIfPMError(PMGetAdjustedPaperRect(pageFormat, &paperRect));
    PMToQuickDrawRect(&paperRect, &pageRect);
}

Boolean CPrinter::OpenPrintMgr(Boolean)
{
    FailIfPMError(SetThemeCursor(kThemeArrowCursor));
    if (openRefCount > 0) {
        ++openRefCount;
        return true;
    }
    savedResFile = CurResFile();
    FailIfPMError(PMCreateSession(&printSession));
    try {
        SetDefault();
        Boolean changed = false;
        if (PMSessionValidatePrintSettings(printSession, printSettings, &changed) != noErr)
            FailIfPMError(PMSessionDefaultPrintSettings(printSession, printSettings));
        if (PMSessionValidatePageFormat(printSession, pageFormat, &changed) != noErr)
            FailIfPMError(PMSessionDefaultPageFormat(printSession, pageFormat));
        ReadPaperRect();
    } catch (...) {
        PMRelease(printSession);
        printSession = nullptr;
        savedResFile = -1;
        throw;
    }
    openRefCount = 1;
    return true;
}

void CPrinter::EndSessionDocument()
{
    if (!documentBegun)
        return;
    OSStatus status = noErr;
    if (pageBegun) {
        pageBegun = false;
        status = PMSessionEndPage(printSession);
    }
    documentBegun = false;
    OSStatus ended = PMSessionEndDocument(printSession);
    FailIfPMError(status != noErr ? status : ended);
}

void CPrinter::ClosePrintMgr()
{
    QX_ASSERT(openRefCount > 0);
    if (--openRefCount > 0)
        return;
    // The session goes whatever happens to the document; the first error is raised afterwards.
    OSStatus status = noErr;
    try {
        EndSessionDocument();
    } catch (const CException& failure) {
        status = OSStatus(failure.error);
    }
    OSStatus released = PMRelease(printSession);
    printSession = nullptr;
    if (savedResFile != -1)
        UseResFile(savedResFile);
    savedResFile = -1;
    FailIfPMError(status != noErr ? status : released);
}

void CPrinter::SetDefault()
{
    if (defaultsSet)
        return;
    FailIfPMError(PMSessionDefaultPageFormat(printSession, pageFormat));
    FailIfPMError(PMSessionDefaultPrintSettings(printSession, printSettings));
    defaultsSet = true;
}

Boolean CPrinter::DoPageSetup()
{
    PMPrintSession ownSession = nullptr;
    FailIfPMError(PMCreateSession(&ownSession));
    PMPrintSession openSession = printSession;
    Boolean setupAccepted = false;
    try {
        printSession = ownSession;
        SetDefault();
        FailIfPMError(PMSessionPageSetupDialog(ownSession, pageFormat, &setupAccepted));
        if (setupAccepted)
            ReadPaperRect();
    } catch (...) {
        printSession = openSession;
        PMRelease(ownSession);
        throw;
    }
    printSession = openSession;
    FailIfPMError(PMRelease(ownSession));
    return setupAccepted;
}

void CPrinter::GetPageInfo(Rect* paper, Rect* page, short* hRes, short* vRes)
{
    *hRes = 0;
    *vRes = 0;
    Boolean opened = false;
    try {
        opened = OpenPrintMgr();
        SetDefault();
        ReadPaperRect();
        opened = false;
        ClosePrintMgr();
    } catch (...) {
        if (opened) {
            try {
                ClosePrintMgr();
            } catch (...) {
            }
        }
        *paper = Rect {};
        *page = Rect {};
        return;
    }
    *paper = pageRect;
    *page = Rect { 0, 0, short(paper->bottom + paper->top), short(paper->right + paper->left) };
}

Handle CPrinter::SavePageFormatToHandle() const
{
    Handle flat = nullptr;
    FailIfPMError(PMFlattenPageFormat(pageFormat, &flat));
    return flat;
}

Handle CPrinter::SavePrintSettingsToHandle() const
{
    Handle flat = nullptr;
    FailIfPMError(PMFlattenPrintSettings(printSettings, &flat));
    return flat;
}

void CPrinter::RestorePageFormatFromHandle(Handle flat)
{
    PMPageFormat restored = nullptr;
    FailIfPMError(PMUnflattenPageFormat(flat, &restored));
    if (pageFormat)
        PMRelease(pageFormat);
    pageFormat = restored;
}

void CPrinter::RestorePrintSettingsFromHandle(Handle flat)
{
    PMPrintSettings restored = nullptr;
    FailIfPMError(PMUnflattenPrintSettings(flat, &restored));
    if (printSettings)
        PMRelease(printSettings);
    printSettings = restored;
}

void CPrinter::SetPrintDir(tPrintDirection direction)
{
    printDirection = direction;
}

// ---- Pagination ----------------------------------------------------------------------------------------------

Boolean CPrinter::HavePagination()
{
    return columnWidths && rowHeights && columnWidths->GetNumItems() > 0 && rowHeights->GetNumItems() > 0;
}

void CPrinter::ResetPagination()
{
    if (columnWidths)
        columnWidths->DisposeAll();
    if (rowHeights)
        rowHeights->DisposeAll();
}

void CPrinter::SetStrips(short rows, short columns)
{
    ResetPagination();
    if (!columnWidths || !rowHeights)
        return;
    if (columns > 0)
        columnWidths->InsertValue(1, pageRect.right - pageRect.left, columns);
    if (rows > 0)
        rowHeights->InsertValue(1, pageRect.bottom - pageRect.top, rows);
}

namespace {

void SetAllStrips(CRunArray* strips, short size)
{
    if (!strips)
        return;
    long count = strips->GetNumItems();
    strips->DisposeAll();
    strips->InsertValue(1, size, count);
}

void SetStrip(CRunArray* strips, short strip, short size)
{
    if (!strips || strip < 1)
        return;
    if (strip > strips->GetNumItems())
        strips->InsertValue(strip, size, 1);
    else
        strips->SetValue(strip, size);
}

void SetPageBreak(CRunArray* strips, short strip, long position)
{
    if (!strips || strip < 1)
        return;
    SetStrip(strips, strip, short(position - strips->SumRange(1, strip - 1)));
}

} // namespace

void CPrinter::SetAllStripWidths(short width)
{
    SetAllStrips(columnWidths, width);
}

void CPrinter::SetAllStripHeights(short height)
{
    SetAllStrips(rowHeights, height);
}

void CPrinter::SetStripWidth(short column, short width)
{
    SetStrip(columnWidths, column, width);
}

void CPrinter::SetStripHeight(short row, short height)
{
    SetStrip(rowHeights, row, height);
}

void CPrinter::SetHorizPageBreak(short column, long position)
{
    SetPageBreak(columnWidths, column, position);
}

void CPrinter::SetVertPageBreak(short row, long position)
{
    SetPageBreak(rowHeights, row, position);
}

void CPrinter::GetStripCount(short* rows, short* columns)
{
    *rows = rowHeights ? short(rowHeights->GetNumItems()) : 0;
    *columns = columnWidths ? short(columnWidths->GetNumItems()) : 0;
}

void CPrinter::PageNumToStrips(short page, short* row, short* column)
{
    short rows = 0;
    short columns = 0;
    GetStripCount(&rows, &columns);
    // Without a pagination there is no grid to place the page in.
    if (rows <= 0 || columns <= 0 || page < 1) {
        *row = 0;
        *column = 0;
        return;
    }
    if (printDirection != kPrintAcrossFirst) {
        *column = short((page - 1) / rows + 1);
        *row = short((page - 1) % rows + 1);
    } else {
        *row = short((page - 1) / columns + 1);
        *column = short((page - 1) % columns + 1);
    }
}

void CPrinter::GetPageStart(short page, LongPt* start)
{
    short row = 0;
    short column = 0;
    PageNumToStrips(page, &row, &column);
    start->h = SInt32(columnWidths ? columnWidths->SumRange(1, column - 1) : 0);
    start->v = SInt32(rowHeights ? rowHeights->SumRange(1, row - 1) : 0);
}

void CPrinter::GetPageArea(short page, LongRect* area)
{
    short row = 0;
    short column = 0;
    PageNumToStrips(page, &row, &column);
    LongPt start {};
    GetPageStart(page, &start);
    long width = columnWidths ? columnWidths->GetValue(column) : 0;
    long height = rowHeights ? rowHeights->GetValue(row) : 0;
    SetLongRect(area, start.h, start.v, start.h + width, start.v + height);
}

// ---- Printing ------------------------------------------------------------------------------------------------

namespace {

// Closes the print manager when the scope ends early through a failure.
class PrintMgrCloser {
public:
    explicit PrintMgrCloser(CPrinter* printer)
        : printer(printer)
    {
    }
    ~PrintMgrCloser()
    {
        if (printer) {
            try {
                printer->ClosePrintMgr();
            } catch (...) {
            }
        }
    }
    PrintMgrCloser(const PrintMgrCloser&) = delete;
    PrintMgrCloser& operator=(const PrintMgrCloser&) = delete;
    // Closes now, letting a failure go on.
    void Close()
    {
        CPrinter* closing = printer;
        printer = nullptr;
        closing->ClosePrintMgr();
    }

private:
    CPrinter* printer;
};

short PrintablePage(UInt32 page)
{
    if (page == 0)
        return 1;
    return short(page > kLastPrintablePage ? kLastPrintablePage : page);
}

} // namespace

void CPrinter::DoPrint()
{
    if (!OpenPrintMgr())
        return;
    PrintMgrCloser closer(this);
    if (!gApplication || gApplication->RequestInteraction(false)) {
        FailIfPMError(PMSessionPrintDialog(printSession, printSettings, pageFormat, &accepted));
        if (!accepted) {
            closer.Close();
            return;
        }
        FailIfPMError(PMGetAdjustedPageRect(pageFormat, &paperRect));
        PMToQuickDrawRect(&paperRect, &pageRect);
    }
    if (accepted) {
        UInt32 first = 0;
        UInt32 last = 0;
        FailIfPMError(PMGetFirstPage(printSettings, &first));
        FailIfPMError(PMGetLastPage(printSettings, &last));
        if (gWatchCursor)
            SetCursor(*gWatchCursor);
        PrintPageRange(PrintablePage(first), PrintablePage(last));
    }
    closer.Close();
}

void CPrinter::PrintPageRange(short first, short last)
{
    try {
        if (itsDocument)
            itsDocument->AboutToPrint(&first, &last);
        if (first < 1)
            first = 1;
        // An empty range (first above last) prints nothing: no session document, so no file.
        if (first <= last)
            PrintPages(first, last);
    } catch (...) {
        if (itsDocument)
            itsDocument->DonePrinting();
        throw;
    }
    if (itsDocument)
        itsDocument->DonePrinting();
}

void CPrinter::PrintPages(short first, short last)
{
    FailIfPMError(PMSetLastPage(printSettings, UInt32(last), false));
    FailIfPMError(PMSetFirstPage(printSettings, UInt32(first), false));
    ResetPagination();
    if (!HavePagination() && itsDocument)
        itsDocument->Paginate();
    if (!HavePagination() || !OpenPrintMgr())
        return;
    PrintMgrCloser closer(this);
    FailIfPMError(PMSessionBeginDocument(printSession, printSettings, pageFormat));
    documentBegun = true;
    for (long page = first; page <= last; ++page) {
        FailIfPMError(PMSessionBeginPage(printSession, pageFormat, nullptr));
        pageBegun = true;
        if (itsDocument)
            itsDocument->PrintPageOfDoc(short(page));
        pageBegun = false;
        FailIfPMError(PMSessionEndPage(printSession));
    }
    documentBegun = false;
    FailIfPMError(PMSessionEndDocument(printSession));
    closer.Close();
}
