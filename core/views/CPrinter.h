#pragma once

#include "foundation/LongCoordinates.h"
#include "toolbox/quickdraw/Printing.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

class CDocument;
class CRunArray;

typedef SInt32 tPrintDirection;
enum : tPrintDirection { kPrintAcrossFirst = 0, kPrintDownFirst = 1 };

// Prints one document: owns its page format and print settings, runs the page-setup and print dialogs, keeps
// the document's pagination as rows and columns of strips (a page is one cell of that grid, numbered from 1)
// and drives the page loop that asks the document to draw each page.
//
// The print manager (a Printing Manager session) is opened and closed with a count: every OpenPrintMgr is
// matched by one ClosePrintMgr, and the session lives while the count is above 0.
class CPrinter {
public:
    explicit CPrinter(CDocument* document);
    // Without page format, settings or strips.
    CPrinter();
    // A printer still open is closed first (its session ended and released).
    virtual ~CPrinter();
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;

    Boolean IPrinter(CDocument* document);

    virtual CDocument* GetDocument();
    virtual Boolean OpenPrintMgr(Boolean unused = false);
    virtual void ClosePrintMgr();
    // The paper relative to the printable area's origin and the printable page from (0, 0); all zero when the
    // printing system cannot tell. Resolutions are always 0.
    virtual void GetPageInfo(Rect* paper, Rect* page, short* hRes, short* vRes);
    virtual Boolean DoPageSetup();
    virtual void SetDefault();
    virtual void SetPrintDir(tPrintDirection direction);

    virtual Boolean HavePagination();
    virtual void ResetPagination();
    virtual void SetStrips(short rows, short columns);
    virtual void SetHorizPageBreak(short column, long position);
    virtual void SetVertPageBreak(short row, long position);
    virtual void SetAllStripWidths(short width);
    virtual void SetStripWidth(short column, short width);
    virtual void SetAllStripHeights(short height);
    virtual void SetStripHeight(short row, short height);
    virtual void GetStripCount(short* rows, short* columns);
    virtual void PageNumToStrips(short page, short* row, short* column);
    virtual void GetPageStart(short page, LongPt* start);
    virtual void GetPageArea(short page, LongRect* area);
    virtual void DoPrint();
    virtual void PrintPageRange(short first, short last);

    Handle SavePageFormatToHandle() const;
    Handle SavePrintSettingsToHandle() const;
    void RestorePageFormatFromHandle(Handle flat);
    void RestorePrintSettingsFromHandle(Handle flat);
    static void PMToQuickDrawRect(const PMRect* pmRect, Rect* qdRect);

    Boolean GetPrintChanged() const { return printChanged; }
    tPrintDirection GetPrintDir() const { return printDirection; }
    long GetOpenCount() const { return openRefCount; }
    PMPrintSession GetSession() const { return printSession; }
    void GetPageRect(Rect* rect) const { *rect = pageRect; }
    Boolean WasAccepted() const { return accepted; }

protected:
    void ReadPaperRect();
    // Steps 2-4 of PrintPageRange: pages first..last (first <= last) into a session document.
    void PrintPages(short first, short last);
    // Ends an open page and document of the session.
    void EndSessionDocument();

    CDocument* itsDocument;
    PMPrintSettings printSettings;
    PMPageFormat pageFormat;
    PMPrintSession printSession;
    PMRect paperRect;
    Rect pageRect;
    tPrintDirection printDirection;
    Boolean documentBegun;
    Boolean pageBegun;
    Boolean printChanged;
    SInt16 savedResFile;
    Boolean accepted;
    Boolean defaultsSet;
    CRunArray* columnWidths;
    CRunArray* rowHeights;
    SInt32 openRefCount;
};
