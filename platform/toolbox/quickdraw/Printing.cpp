/*
 * Runs print jobs by letting the caller draw each page into an off-screen world and handing its
 * pixels to a PDF writer. Sessions, page formats and print settings are reference-counted objects
 * listed in one shared table, and the calls check the pointers they are given against it before
 * use. A job goes from beginning a document, through beginning and ending each page, to ending the
 * document; a call out of that order gets kPMOutOfScope. The same shared state holds the next
 * destination, the last path written and the canned dialog answers. Sessions also remember the
 * result of their latest job or dialog call.
 */
#include "toolbox/quickdraw/Printing.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/BigEndianWriter.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/PdfWriter.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Folders.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace {

// Every object the calls hand out; the table of live ones lets a stale or foreign pointer be refused.
struct PrintObject {
    // Virtual because PMRelease deletes through this base, and because the dynamic_cast in Live
    // needs a polymorphic type.
    virtual ~PrintObject() = default;
    // The first reference belongs to whoever created the object.
    UInt32 references = 1;
};

} // namespace

// Sides are in points, in the order top, left, bottom, right. The paper is 774 + 18 = 792 high and
// 594 + 18 = 612 wide, which is 11 by 8.5 inches at 72 to the inch; the page leaves 18 points free
// on each side.
struct OpaquePMPageFormat : PrintObject {
    PMRect paper { -18, -18, 774, 594 }; // US Letter with quarter-inch margins
    PMRect page { 0, 0, 756, 576 };
};

struct OpaquePMPrintSettings : PrintObject {
    UInt32 firstPage = 1;
    UInt32 lastPage = kPMPrintAllPages;
};

// One print job at a time, reusable for another once the document has ended.
struct OpaquePMPrintSession : PrintObject {
    ~OpaquePMPrintSession() override;
    // Result of the latest call that went through Record; a later success overwrites an earlier
    // error.
    OSStatus error = noErr;
    toolbox::PdfWriter writer;
    bool documentBegun = false;
    // A copy taken when the document begins, so later changes to the caller's format do not reach
    // the pages. It is not in the live table.
    OpaquePMPageFormat documentFormat;
    std::string path;
    // Non-null only while a page is open; the calls use it as the test for that.
    GWorldPtr page = nullptr;
    // The port and device that were current before the page began, put back by RestorePort.
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
};

namespace {

constexpr OSType kFlatPageFormatTag = 'QXpf';
constexpr OSType kFlatPrintSettingsTag = 'QXps';
constexpr UInt16 kFlatVersion = 1;
// Tag, version and two rectangles of four doubles: 4 + 2 + 64 = 70 bytes.
constexpr Size kFlatPageFormatSize = 4 + 2 + 8 * 8;
// Tag, version, first page and last page: 14 bytes.
constexpr Size kFlatPrintSettingsSize = 4 + 2 + 4 + 4;
// Paper sides above 50 inches are refused: each page is a 72 dpi image held whole in memory.
constexpr double kMaxPaperSide = 3600;

struct PrintingState {
    // Keyed by the address the caller holds; the value keeps the base pointer that Live casts
    // from.
    std::map<const void*, PrintObject*> live;
    // Serves one document: PMSessionBeginDocument takes it and clears it.
    std::string destination;
    std::string lastPrinted;
    bool pageSetupAccepted = true;
    toolbox::PrintDialogAnswer printAnswer;
};

PrintingState& State()
{
    static PrintingState state;
    return state;
}

// Enters a new object in the live table; without this step Live would refuse it.
template <typename T> T* Register(T* object)
{
    State().live[object] = object;
    return object;
}

// Looks the address up before touching what it points to, then checks the kind, so print settings
// passed as a page format give null just as an unknown pointer does.
template <typename T> T* Live(const void* object)
{
    auto found = State().live.find(object);
    return found == State().live.end() ? nullptr : dynamic_cast<T*>(found->second);
}

// Accepts a format whose paper starts at or above and left of the page's (0, 0) origin and reaches
// at least as far as the page does. Together with the size limit this keeps the sides small enough
// for the shorts in RoundedRect.
bool IsValidFormat(const OpaquePMPageFormat& format)
{
    const PMRect& paper = format.paper;
    const PMRect& page = format.page;
    for (double side :
        { paper.top, paper.left, paper.bottom, paper.right, page.top, page.left, page.bottom, page.right })
        if (!std::isfinite(side))
            return false;
    return paper.top <= 0 && paper.left <= 0 && paper.bottom - paper.top >= 1 && paper.right - paper.left >= 1
        && paper.bottom - paper.top <= kMaxPaperSide && paper.right - paper.left <= kMaxPaperSide && page.top == 0
        && page.left == 0 && page.bottom >= 1 && page.right >= 1 && page.bottom <= paper.bottom
        && page.right <= paper.right;
}

// The last page needs no check of its own against zero, since it may not be below the first.
bool IsValidSettings(const OpaquePMPrintSettings& settings)
{
    return settings.firstPage >= 1 && settings.firstPage <= settings.lastPage;
}

void WriteHeader(toolbox::BigEndianWriter& out, OSType tag)
{
    out.Long(tag);
    out.Word(kFlatVersion);
}

// Each double goes out as its 64-bit pattern, high half first: -18.0 is written as 0xC0320000 and
// then 0.
void WriteRect(toolbox::BigEndianWriter& out, const PMRect& rect)
{
    for (double side : { rect.top, rect.left, rect.bottom, rect.right }) {
        UInt64 bits = std::bit_cast<UInt64>(side);
        out.Long(UInt32(bits >> 32));
        out.Long(UInt32(bits));
    }
}

PMRect ReadRect(toolbox::BigEndianReader& reader)
{
    double sides[4];
    for (double& side : sides) {
        // Read in a statement of its own because C++ does not fix which of two Long calls within
        // one expression runs first.
        UInt64 high = reader.Long();
        side = std::bit_cast<double>((high << 32) | reader.Long());
    }
    return { sides[0], sides[1], sides[2], sides[3] };
}

// Copies the bytes into a new handle that the caller then owns.
OSStatus HandleOfBytes(const std::vector<UInt8>& bytes, Handle* result)
{
    if (!result)
        return kPMInvalidParameter;
    *result = NewHandle(Size(bytes.size()));
    if (!*result)
        return memFullErr;
    std::memcpy(**result, bytes.data(), bytes.size());
    return noErr;
}

// The reader over a flattened handle of the expected size, positioned after its tag and version.
bool OpenFlat(Handle flat, Size expectedSize, OSType tag, toolbox::BigEndianReader* reader)
{
    // The size must match exactly, so a handle with extra bytes is refused as well as a short one.
    if (!flat || !*flat || GetHandleSize(flat) != expectedSize)
        return false;
    *reader = toolbox::BigEndianReader(*flat, size_t(expectedSize));
    // The && guarantees that the tag is read before the version and leaves the reader at the first
    // field.
    return reader->Long() == tag && reader->Word() == kFlatVersion;
}

// Rounds each edge by itself, halves away from zero; the pixel width and height are differences of
// these rounded edges.
Rect RoundedRect(const PMRect& rect)
{
    return { short(std::lround(rect.top)), short(std::lround(rect.left)), short(std::lround(rect.bottom)),
        short(std::lround(rect.right)) };
}

// Stores the result for PMSessionError and returns it, so that callers can end with one statement.
// Calls refused for a bad argument return without coming here and leave the stored value alone.
OSStatus Record(OpaquePMPrintSession* session, OSStatus err)
{
    session->error = err;
    return err;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A new file in the documents folder, never one that is already there.
OSStatus DefaultDestination(std::string* path)
{
    FSRef folder;
    // kCreateFolder asks for the folder to be made if it is missing.
    OSErr err = FSFindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &folder);
    std::string folderPath;
    if (err != noErr)
        return err;
    if (!toolbox::PathOfFSRef(&folder, &folderPath))
        return fnfErr;
    *path = folderPath + "/Printed document.pdf";
    // Numbering starts at 2, so the names tried are "Printed document.pdf", "Printed document
    // 2.pdf", "Printed document 3.pdf" and so on until one is free.
    for (int number = 2; Exists(*path); ++number)
        *path = folderPath + "/Printed document " + std::to_string(number) + ".pdf";
    return noErr;
}

void RestorePort(OpaquePMPrintSession* session)
{
    // Switches away before disposing of the page's world, so the current port is not one that has
    // been freed.
    SetGWorld(session->savedPort, session->savedDevice);
    DisposeGWorld(session->page);
    // Marks the page as closed: another may begin, and the session's destructor will not restore a
    // second time.
    session->page = nullptr;
}

// The page's pixels as the PDF image's rows of red, green and blue bytes.
std::vector<UInt8> PageImage(GWorldPtr page, int width, int height)
{
    toolbox::PixelAccess pixels(reinterpret_cast<const BitMap*>(*GetGWorldPixMap(page)));
    std::vector<UInt8> rgb;
    // Three bytes for each pixel; a default page of 612 by 792 takes 1,454,112.
    rgb.reserve(size_t(width) * size_t(height) * 3);
    std::vector<UInt32> row(static_cast<size_t>(width));
    const Rect& bounds = pixels.Bounds();
    // Walks the pixel map's own bounds, which start at the negative paper margins and not at zero.
    for (int v = bounds.top; v < bounds.bottom; ++v) {
        pixels.ReadSpan(bounds.left, v, width, row.data());
        for (UInt32 pixel : row) {
            rgb.push_back(UInt8(toolbox::Red32(pixel)));
            rgb.push_back(UInt8(toolbox::Green32(pixel)));
            rgb.push_back(UInt8(toolbox::Blue32(pixel)));
        }
    }
    return rgb;
}

// Closes the open page and adds it to the PDF. The page size is passed in unrounded points and the
// image size in whole pixels.
OSStatus FinishPage(OpaquePMPrintSession* session)
{
    const PMRect& paper = session->documentFormat.paper;
    Rect bounds = RoundedRect(paper);
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    // The pixels must be copied out first, because RestorePort frees the world that holds them.
    std::vector<UInt8> rgb = PageImage(session->page, width, height);
    // Done before AddPage, so the caller's port is back even when adding the page fails.
    RestorePort(session);
    return session->writer.AddPage(paper.right - paper.left, paper.bottom - paper.top, width, height, rgb);
}

} // namespace

// A session released in the middle of a page still gives the caller's port back and frees the
// page's world.
OpaquePMPrintSession::~OpaquePMPrintSession()
{
    if (page)
        RestorePort(this);
}

OSStatus PMRetain(PMObject object)
{
    PrintObject* live = Live<PrintObject>(object);
    if (!live)
        return kPMInvalidParameter;
    ++live->references;
    return noErr;
}

OSStatus PMRelease(PMObject object)
{
    PrintObject* live = Live<PrintObject>(object);
    if (!live)
        return kPMInvalidParameter;
    if (--live->references == 0) {
        // Leaves the table before the object is deleted, so no entry points to freed memory; Live
        // refuses the address from here on.
        State().live.erase(object);
        delete live;
    }
    return noErr;
}

// The caller holds the only reference and gives it up with PMRelease; the same goes for the other
// create calls.
OSStatus PMCreateSession(PMPrintSession* session)
{
    if (!session)
        return kPMInvalidParameter;
    *session = Register(new OpaquePMPrintSession);
    return noErr;
}

OSStatus PMSessionError(PMPrintSession session)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    return live ? live->error : kPMInvalidParameter;
}

OSStatus PMCreatePageFormat(PMPageFormat* format)
{
    if (!format)
        return kPMInvalidParameter;
    *format = Register(new OpaquePMPageFormat);
    return noErr;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings)
{
    if (!settings)
        return kPMInvalidParameter;
    *settings = Register(new OpaquePMPrintSettings);
    return noErr;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format)
{
    if (!Live<OpaquePMPrintSession>(session) || !Live<OpaquePMPageFormat>(format))
        return kPMInvalidParameter;
    // Takes the two rectangles from fresh objects, so the defaults stay in one place. Assigning
    // the whole object would also overwrite the reference count.
    format->paper = OpaquePMPageFormat().paper;
    format->page = OpaquePMPageFormat().page;
    return noErr;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings)
{
    if (!Live<OpaquePMPrintSession>(session) || !Live<OpaquePMPrintSettings>(settings))
        return kPMInvalidParameter;
    settings->firstPage = 1;
    settings->lastPage = kPMPrintAllPages;
    return noErr;
}

// Sets changed to true and resets the whole format to the defaults when any part of it is out of
// bounds; a valid one is left as it is.
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed)
{
    if (!Live<OpaquePMPageFormat>(format) || !changed)
        return kPMInvalidParameter;
    *changed = !IsValidFormat(*format);
    return *changed ? PMSessionDefaultPageFormat(session, format) : OSStatus(noErr);
}

OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed)
{
    if (!Live<OpaquePMPrintSettings>(settings) || !changed)
        return kPMInvalidParameter;
    *changed = !IsValidSettings(*settings);
    return *changed ? PMSessionDefaultPrintSettings(session, settings) : OSStatus(noErr);
}

OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paperRect)
{
    if (!Live<OpaquePMPageFormat>(format) || !paperRect)
        return kPMInvalidParameter;
    *paperRect = format->paper;
    return noErr;
}

OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* pageRect)
{
    if (!Live<OpaquePMPageFormat>(format) || !pageRect)
        return kPMInvalidParameter;
    *pageRect = format->page;
    return noErr;
}

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first)
{
    if (!Live<OpaquePMPrintSettings>(settings) || !first)
        return kPMInvalidParameter;
    *first = settings->firstPage;
    return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last)
{
    if (!Live<OpaquePMPrintSettings>(settings) || !last)
        return kPMInvalidParameter;
    *last = settings->lastPage;
    return noErr;
}

// The lock argument has no effect. The order of first and last is not checked here, so a range can
// pass through an inverted state: going from 1-3 to 5-9 is briefly 5-3.
// PMSessionValidatePrintSettings catches one that stays inverted.
OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean)
{
    if (!Live<OpaquePMPrintSettings>(settings))
        return kPMInvalidParameter;
    if (first == 0)
        return kPMValueOutOfRange;
    settings->firstPage = first;
    return noErr;
}

OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean)
{
    if (!Live<OpaquePMPrintSettings>(settings))
        return kPMInvalidParameter;
    if (last == 0)
        return kPMValueOutOfRange;
    settings->lastPage = last;
    return noErr;
}

OSStatus PMFlattenPageFormat(PMPageFormat format, Handle* flatFormat)
{
    if (!Live<OpaquePMPageFormat>(format))
        return kPMInvalidParameter;
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    WriteHeader(out, kFlatPageFormatTag);
    WriteRect(out, format->paper);
    WriteRect(out, format->page);
    return HandleOfBytes(bytes, flatFormat);
}

OSStatus PMUnflattenPageFormat(Handle flatFormat, PMPageFormat* format)
{
    if (!format)
        return kPMInvalidParameter;
    // An empty reader only to have an object that OpenFlat can replace.
    toolbox::BigEndianReader reader(nullptr, 0);
    if (!OpenFlat(flatFormat, kFlatPageFormatSize, kFlatPageFormatTag, &reader))
        return kPMInvalidPageFormat;
    // Reads into a local first, so nothing is created or handed out until the contents have passed
    // the checks.
    OpaquePMPageFormat read;
    read.paper = ReadRect(reader);
    read.page = ReadRect(reader);
    if (!reader.Ok() || !IsValidFormat(read))
        return kPMInvalidPageFormat;
    OSStatus err = PMCreatePageFormat(format);
    if (err == noErr) {
        (*format)->paper = read.paper;
        (*format)->page = read.page;
    }
    return err;
}

OSStatus PMFlattenPrintSettings(PMPrintSettings settings, Handle* flatSettings)
{
    if (!Live<OpaquePMPrintSettings>(settings))
        return kPMInvalidParameter;
    std::vector<UInt8> bytes;
    toolbox::BigEndianWriter out(bytes);
    WriteHeader(out, kFlatPrintSettingsTag);
    // Default settings give 1 and 0xFFFFFFFF here, after the tag and version.
    out.Long(settings->firstPage);
    out.Long(settings->lastPage);
    return HandleOfBytes(bytes, flatSettings);
}

OSStatus PMUnflattenPrintSettings(Handle flatSettings, PMPrintSettings* settings)
{
    if (!settings)
        return kPMInvalidParameter;
    toolbox::BigEndianReader reader(nullptr, 0);
    if (!OpenFlat(flatSettings, kFlatPrintSettingsSize, kFlatPrintSettingsTag, &reader))
        return kPMInvalidPrintSettings;
    OpaquePMPrintSettings read;
    read.firstPage = reader.Long();
    read.lastPage = reader.Long();
    // The same range rule as for live settings, so a flattened 5-3 is refused.
    if (!reader.Ok() || !IsValidSettings(read))
        return kPMInvalidPrintSettings;
    OSStatus err = PMCreatePrintSettings(settings);
    if (err == noErr) {
        (*settings)->firstPage = read.firstPage;
        (*settings)->lastPage = read.lastPage;
    }
    return err;
}

// Answers at once with the stored reply and leaves the format untouched.
OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live || !Live<OpaquePMPageFormat>(format) || !accepted)
        return kPMInvalidParameter;
    *accepted = State().pageSetupAccepted;
    return Record(live, noErr);
}

OSStatus PMSessionPrintDialog(
    PMPrintSession session, PMPrintSettings settings, PMPageFormat constPageFormat, Boolean* accepted)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live || !Live<OpaquePMPrintSettings>(settings) || !Live<OpaquePMPageFormat>(constPageFormat) || !accepted)
        return kPMInvalidParameter;
    const toolbox::PrintDialogAnswer& answer = State().printAnswer;
    *accepted = answer.accepted;
    // A cancelled dialog leaves the caller's page range as it was.
    if (answer.accepted) {
        settings->firstPage = answer.firstPage;
        settings->lastPage = answer.lastPage;
    }
    return Record(live, noErr);
}

// Opens the PDF and fixes the paper size for the whole document. The settings are only checked for
// being live: their page range is not applied here, so the caller decides which pages to draw.
OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live || !Live<OpaquePMPrintSettings>(settings) || !Live<OpaquePMPageFormat>(format))
        return kPMInvalidParameter;
    if (live->documentBegun)
        return Record(live, kPMOutOfScope);
    if (!IsValidFormat(*format))
        return Record(live, kPMInvalidPageFormat);
    std::string path = State().destination;
    // Cleared before the file is opened, so the path is used up even if opening fails.
    State().destination.clear();
    OSStatus err = path.empty() ? DefaultDestination(&path) : OSStatus(noErr);
    if (err == noErr)
        err = live->writer.Open(path);
    // The session changes only after a successful open, so after a failure it still counts as
    // having no document.
    if (err == noErr) {
        live->documentBegun = true;
        live->documentFormat.paper = format->paper;
        live->documentFormat.page = format->page;
        live->path = path;
    }
    return Record(live, err);
}

OSStatus PMSessionEndDocument(PMPrintSession session)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live)
        return kPMInvalidParameter;
    if (!live->documentBegun)
        return Record(live, kPMOutOfScope);
    // A page still open is finished here as if PMSessionEndPage had been called.
    OSStatus err = live->page ? FinishPage(live) : OSStatus(noErr);
    // Cleared whatever the outcome, so the session can begin another document after a failure.
    live->documentBegun = false;
    if (err != noErr) {
        live->writer.Abandon();
        return Record(live, err);
    }
    // A document without pages is no PDF: nothing is written.
    if (live->writer.PageCount() == 0) {
        live->writer.Abandon();
        return Record(live, noErr);
    }
    err = live->writer.Finish();
    // A failed or empty document leaves the previous path in place.
    if (err == noErr)
        State().lastPrinted = live->path;
    return Record(live, err);
}

// The size comes from the document's format; the format given here is only checked if non-null,
// and the page frame is not used.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect*)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live || (format && !Live<OpaquePMPageFormat>(format)))
        return kPMInvalidParameter;
    if (!live->documentBegun || live->page)
        return Record(live, kPMOutOfScope);
    // Keeping the negative top and left puts (0, 0) at the printable area's corner: the default
    // bounds run from -18 to 594 across.
    Rect bounds = RoundedRect(live->documentFormat.paper);
    GWorldPtr page = nullptr;
    QDErr err = NewGWorld(&page, 32, &bounds, nullptr, nullptr, 0);
    if (err != noErr)
        return Record(live, err);
    // Has to come before SetGWorld, or the page's own port would be saved as the one to go back
    // to.
    GetGWorld(&live->savedPort, &live->savedDevice);
    SetGWorld(page, nullptr);
    // Draws into the current port, so it follows SetGWorld; parts the caller never draws on keep
    // the background colour.
    EraseRect(&bounds);
    live->page = page;
    return Record(live, noErr);
}

OSStatus PMSessionEndPage(PMPrintSession session)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live)
        return kPMInvalidParameter;
    if (!live->page)
        return Record(live, kPMOutOfScope);
    // The page is closed whether or not adding it succeeded, and the caller's port is current
    // again.
    return Record(live, FinishPage(live));
}

// The port returned is borrowed: it stops being valid when the page ends, because its world is
// disposed of then.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef graphicsContext, void** context)
{
    OpaquePMPrintSession* live = Live<OpaquePMPrintSession>(session);
    if (!live || !context || (graphicsContext && !CFEqual(graphicsContext, kPMGraphicsContextQuickDraw)))
        return kPMInvalidParameter;
    if (!live->page)
        return Record(live, kPMOutOfScope);
    *context = live->page;
    return Record(live, noErr);
}

namespace toolbox {

void SetPrintDestinationPath(const std::string& path)
{
    State().destination = path;
}

// Changes only when a document has been finished without error.
std::string LastPrintedPath()
{
    return State().lastPrinted;
}

void SetPageSetupDialogAnswer(bool accepted)
{
    State().pageSetupAccepted = accepted;
}

// Keeps a copy that answers every later print dialog, for all sessions, until it is replaced.
void SetPrintDialogAnswer(const PrintDialogAnswer& answer)
{
    State().printAnswer = answer;
}

} // namespace toolbox
