#pragma once

// Carbon Printing Manager: sessions, page formats and print settings. Every page is drawn into an
// off-screen port of the paper's size at 72 dots per inch; the document goes to a PDF file, one image
// per page. The page-setup and print dialogs answer without showing anything, as the toolbox hooks
// below say (accepted by default).

#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/storage/MacMemory.h"

#include <string>

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPageFormat* PMPageFormat;
typedef struct OpaquePMPrintSettings* PMPrintSettings;
typedef const void* PMObject;

struct PMRect {
    double top;
    double left;
    double bottom;
    double right;
};

enum : OSStatus {
    kPMNoError = noErr,
    kPMGeneralError = -30870,
    kPMOutOfScope = -30871,
    kPMInvalidParameter = paramErr,
    kPMNoDefaultPrinter = -30872,
    kPMNotImplemented = -30873,
    kPMNoSuchEntry = -30874,
    kPMInvalidPrintSettings = -30875,
    kPMInvalidPageFormat = -30876,
    kPMValueOutOfRange = -30877,
    kPMLockIgnored = -30878,
    kPMCancel = 128
};

// The last page of a range that runs to the end of the document.
enum : UInt32 { kPMPrintAllPages = 0xFFFFFFFFu };

// The graphics context name PMSessionGetGraphicsContext accepts (null means the same).
#define kPMGraphicsContextQuickDraw CFSTR("com.apple.graphicscontext.quickdraw")

OSStatus PMRetain(PMObject object);
OSStatus PMRelease(PMObject object);

OSStatus PMCreateSession(PMPrintSession* session);
OSStatus PMSessionError(PMPrintSession session);
OSStatus PMCreatePageFormat(PMPageFormat* format);
OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);
OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed);

// In points; the paper relative to the printable area's origin (negative top and left margins), the
// page (printable area) from (0, 0).
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paperRect);
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* pageRect);

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first);
OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last);
OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean lock);
OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean lock);

// Big-endian flattened forms, read back by the unflatten calls; a damaged handle is refused.
OSStatus PMFlattenPageFormat(PMPageFormat format, Handle* flatFormat);
OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat* format);
OSStatus PMFlattenPrintSettings(PMPrintSettings settings, Handle* flatSettings);
OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings* settings);

OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
OSStatus PMSessionPrintDialog(
    PMPrintSession session, PMPrintSettings settings, PMPageFormat constPageFormat, Boolean* accepted);

OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
OSStatus PMSessionEndDocument(PMPrintSession session);
// Makes the page's port current (with the printable area's origin at (0, 0)) until the page ends.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
OSStatus PMSessionEndPage(PMPrintSession session);
// The page's port (a CGrafPtr) while a page is begun.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef graphicsContext, void** context);

namespace toolbox {

// Where the next printed document goes; empty (the default) means a new file in the user's documents
// folder. The file appears only when the document ends, complete.
void SetPrintDestinationPath(const std::string& path);
// The path of the last document written (empty before the first).
std::string LastPrintedPath();

// How the next dialogs answer, until changed. An accepted print dialog stores its page range in the
// print settings.
struct PrintDialogAnswer {
    bool accepted = true;
    UInt32 firstPage = 1;
    UInt32 lastPage = kPMPrintAllPages;
};
void SetPageSetupDialogAnswer(bool accepted);
void SetPrintDialogAnswer(const PrintDialogAnswer& answer);

} // namespace toolbox
