/*
 * Supplies small helpers over the Toolbox: string conversion, sorting by index, key and port
 * queries, drawing, and building windows and subviews from resources. View reading follows one
 * path: a public getter looks the resource up, ReadWindow or ReadSubview states the kind expected,
 * and ReadViewResource checks the header before the stream builds the object. The view version and
 * the sort callbacks are shared globals, set for one operation and then put back, so that one
 * operation can run inside another.
 */
#include "views/ToolboxUtilities.h"

#include "foundation/CHandleStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/PascalStrings.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/LowMem.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CPanorama.h"
#include "views/CScrollPane.h"
#include "views/CView.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstring>

// Version byte of the view resource being read; ReadViewResource sets it before the stream builds
// the object.
UInt8 gTCLViewVersion = 0;

namespace {

constexpr long kSmallIconBytes = 32;
constexpr short kSmallIconSide = 16;

// Keeps a length within both max and what a length byte can hold; a negative max gives 0.
short Limited(long length, short max)
{
    return short(std::clamp<long>(std::min<long>(length, max), 0, 255));
}

// At most max characters of a zero-terminated string, as a length-prefixed one.
void CopyCharacters(StringPtr dst, const char* src, short max)
{
    short length = 0;
    while (length < max && length < 255 && src[length])
        ++length;
    // The characters move before the length byte is written, and memmove allows overlap, so a
    // string can be converted in its own buffer.
    std::memmove(dst + 1, src, size_t(length));
    dst[0] = UInt8(length);
}

// The callbacks stay here during a sort, so the recursion passes nothing but index ranges.
QSortCompareProc sCompare = nullptr;
QSortSwapProc sSwap = nullptr;

// Adjacent compare-and-swap passes, each one item shorter at the top, until a pass swaps nothing.
void SortShortRange(long lo, long hi)
{
    // After each pass the largest remaining item sits at top, which is why the next pass can stop
    // one short.
    for (long top = hi; top > lo; --top) {
        bool swapped = false;
        for (long index = lo; index < top; ++index) {
            if (sCompare(index, index + 1) > 0) {
                sSwap(index, index + 1);
                swapped = true;
            }
        }
        if (!swapped)
            return;
    }
}

// Quicksort on inclusive indices. Ranges of 12 or more items are partitioned, the lower part is
// sorted by recursion and the upper by looping; shorter ranges go to SortShortRange. Equal items
// may change their relative order.
void SortRange(long lo, long hi)
{
    while (hi - lo >= 11) {
        long pivot = (lo + hi) / 2;
        long i = lo;
        long j = hi;
        while (i <= j) {
            // Both scans stop at an item equal to the pivot, so the pivot itself keeps the first
            // scans inside the range.
            while (sCompare(i, pivot) < 0)
                ++i;
            while (sCompare(j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j) {
                    sSwap(i, j);
                    // Keep comparing against the same item.
                    if (pivot == i)
                        pivot = j;
                    else if (pivot == j)
                        pivot = i;
                }
                ++i;
                --j;
            }
        }
        SortRange(lo, j);
        lo = i;
    }
    SortShortRange(lo, hi);
}

constexpr ResType kViewResourceType = FOUR_CHAR_CODE("CVue");
constexpr UInt8 kViewResourceVersion = 4;
constexpr short kNoLocation = -32768;
enum : UInt8 { kWindowKind = 0, kSubviewKind = 1 };
enum : short { kBadViewVersion = 7, kNotAWindow = 8, kNotASubview = 9 };

[[noreturn]] void FailViewResource(short index)
{
    Failure(kObjectStreamFailure, SpecifyMsg(kObjectStreamFailure, index));
}

// Restores the version byte and lets go of the resource however the read ends.
class ViewResourceScope {
public:
    explicit ViewResourceScope(Handle resource)
        : resource(resource)
        , savedVersion(gTCLViewVersion)
    {
    }
    ~ViewResourceScope()
    {
        gTCLViewVersion = savedVersion;
        ReleaseResource(resource);
    }
    ViewResourceScope(const ViewResourceScope&) = delete;
    ViewResourceScope& operator=(const ViewResourceScope&) = delete;

private:
    Handle resource;
    UInt8 savedVersion;
};

struct ReadView {
    CBureaucrat* object;
    Point location;
};

// Reads one view resource of the kind expected; a resource of the other kind fails with wrongKind.
ReadView ReadViewResource(Handle resource, UInt8 kind, short wrongKind, CView* enclosure, CBureaucrat* supervisor)
{
    // Checked before the scope exists, so a null handle fails here and is not passed to
    // ReleaseResource.
    FailIfNoResource(resource);
    ViewResourceScope scope(resource);
    // Declared after the scope and therefore destroyed before it: the stream is gone by the time
    // the resource is released.
    CHandleStream stream(resource, 0, true);
    stream.Open(kStreamRead);
    // The header is a version byte, a kind byte, then the vertical and horizontal location; the
    // view's data follows. The reads must keep this order, and both checks come before any object
    // is built.
    gTCLViewVersion = UInt8(stream.GetChar());
    if (gTCLViewVersion != kViewResourceVersion)
        FailViewResource(kBadViewVersion);
    if (UInt8(stream.GetChar()) != kind)
        FailViewResource(wrongKind);
    ReadView read;
    read.location.v = stream.GetShort();
    read.location.h = stream.GetShort();
    read.object = stream.GetView(enclosure, supervisor);
    return read;
}

CWindow* ReadWindow(Handle resource, CBureaucrat* supervisor)
{
    ReadView read = ReadViewResource(resource, kWindowKind, kNotAWindow, gDesktop, supervisor);
    auto* window = dynamic_cast<CWindow*>(read.object);
    if (!window) {
        // The object has no other owner to return to here, and the failure call does not return,
        // so it is deleted first.
        delete read.object;
        FailViewResource(kNotAWindow);
    }
    // A real horizontal location is used as it stands. With kNoLocation there, the vertical value
    // chooses: kNoLocation again centres the window, anything else staggers it.
    if (read.location.h != kNoLocation)
        window->Move(read.location.h, read.location.v);
    else if (read.location.v == kNoLocation)
        gDecorator->CenterWindow(window);
    else
        gDecorator->StaggerWindow(window);
    return window;
}

CView* ReadSubview(Handle resource, CView* enclosure, CBureaucrat* supervisor)
{
    ReadView read = ReadViewResource(resource, kSubviewKind, kNotASubview, enclosure, supervisor);
    auto* view = dynamic_cast<CView*>(read.object);
    if (!view) {
        delete read.object;
        FailViewResource(kNotASubview);
    }
    return view;
}

// The view itself, the panorama a scroll pane scrolls, or the panorama found down a chain of only children.
CPanorama* FindPanorama(CView* view)
{
    while (view) {
        if (auto* panorama = dynamic_cast<CPanorama*>(view))
            return panorama;
        if (auto* scrollPane = dynamic_cast<CScrollPane*>(view))
            return scrollPane->GetPanorama();
        // Subviews count from 1. A view with none or with several ends the search, since there is
        // no single child to follow.
        view = view->CountSubviews() == 1 ? view->GetNthSubview(1) : nullptr;
    }
    return nullptr;
}

// Copies the pattern into the caller's static storage, so the pointer stays valid after the
// return. The next call for the same pattern fills it again, losing changes made through the
// pointer.
Pattern* SystemPattern(Pattern* (*get)(Pattern*), Pattern* copy)
{
    get(copy);
    return copy;
}

} // namespace

// This and the next three queries answer with constants, whatever the machine; the cache, stack
// and font setters after them do nothing.
Boolean TCLTrapAvailable(short)
{
    return false;
}

Boolean WNEIsImplemented()
{
    return true;
}

Boolean TempMemCallsAvailable()
{
    return true;
}

Boolean ColorQDIsPresent()
{
    return true;
}

void FlushCache()
{
}

void SetMinimumStack(long)
{
}

void TCLSetSystemFont(short, short)
{
}

void TCLResetSystemFont()
{
}

void TCLGetSystemFont(short* family, short* size)
{
    *family = GetSysFont();
    *size = GetDefFontSize();
}

// Takes the source first, whereas TCLpstrcpy takes the destination first.
void CopyPString(ConstStr255Param src, StringPtr dst)
{
    CopyString(src, dst);
}

void ConcatPStrings(StringPtr dst, ConstStr255Param src)
{
    ConcatString(dst, src);
}

void TCLpstrcpy(StringPtr dst, ConstStr255Param src)
{
    CopyString(src, dst);
}

// max counts characters without the length byte, so dst needs room for max + 1 bytes.
void TCLpstrncpy(StringPtr dst, ConstStr255Param src, short max)
{
    short length = Limited(src[0], max);
    std::memmove(dst + 1, src + 1, size_t(length));
    dst[0] = UInt8(length);
}

// max limits the whole result, not the part added. With 8 characters in dst, 5 in src and max 10,
// 8 are kept and 2 added; a dst already longer than max is cut to it.
void TCLpstrncat(StringPtr dst, ConstStr255Param src, short max)
{
    short limit = Limited(255, max);
    short kept = Limited(dst[0], limit);
    short added = Limited(src[0], short(limit - kept));
    std::memmove(dst + 1 + kept, src + 1, size_t(added));
    dst[0] = UInt8(kept + added);
}

void TCLpstrcatlong(StringPtr dst, ConstStr255Param src, long n)
{
    ConcatString(dst, src);
    Str255 number;
    NumToString(n, number);
    ConcatString(dst, number);
}

void TCLctopstrcpy(Str255 dst, const char* src)
{
    CopyCharacters(dst, src, 255);
}

void TCLctopstrncpy(Str255 dst, const char* src, short max)
{
    CopyCharacters(dst, src, max);
}

void TCLptocstrcpy(char* dst, ConstStr255Param src)
{
    TCLptocstrncpy(dst, src, 255);
}

// The length is read before anything moves, so dst may be src itself. The closing zero needs one
// byte beyond max.
void TCLptocstrncpy(char* dst, ConstStr255Param src, short max)
{
    short length = Limited(src[0], max);
    std::memmove(dst, src + 1, size_t(length));
    dst[length] = 0;
}

long cstrlen(const char* text)
{
    return long(std::strlen(text));
}

// A count of zero or less compares as equal without reading either block.
Boolean EqualMem(const void* a, const void* b, long n)
{
    return n <= 0 || std::memcmp(a, b, size_t(n)) == 0;
}

// Zero bytes become spaces, so type 0 gives four blanks, which StringToOSType turns back into 0.
void OSTypeToString(OSType type, Str255 text)
{
    text[0] = 4;
    for (int i = 0; i < 4; ++i) {
        UInt8 character = UInt8(type >> (24 - 8 * i));
        text[1 + i] = character ? character : ' ';
    }
}

// An empty string counts as blank and gives 0. Short text is padded with spaces and characters
// after the fourth are ignored: "AB" becomes 'AB  '.
void StringToOSType(ConstStr255Param text, OSType* type)
{
    bool blank = std::all_of(text + 1, text + 1 + text[0], [](UInt8 character) { return character == ' '; });
    if (blank) {
        *type = 0;
        return;
    }
    UInt8 code[4];
    for (int i = 0; i < 4; ++i)
        code[i] = i < text[0] ? text[1 + i] : UInt8(' ');
    *type = toolbox::LoadBE32(code);
}

// Sorts items it never sees: compare and swap receive zero-based indices, and compare answers
// negative, zero or positive. The previous callbacks are kept in locals so that a callback may
// itself start a sort.
void qsortplusplus(long count, QSortCompareProc compare, QSortSwapProc swap)
{
    if (count <= 0)
        return;
    QSortCompareProc outerCompare = sCompare;
    QSortSwapProc outerSwap = sSwap;
    sCompare = compare;
    sSwap = swap;
    SortRange(0, count - 1);
    sCompare = outerCompare;
    sSwap = outerSwap;
}

Boolean KeyIsDown(short keyCode)
{
    // The key map has 128 bits, so other codes would read past its 16 bytes.
    if (keyCode < 0 || keyCode >= 128)
        return false;
    KeyMap keys;
    GetKeys(keys);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(keys);
    // Code 55, for example, is bit 7 of byte 6.
    return (bytes[keyCode / 8] >> (keyCode % 8)) & 1;
}

Boolean AbortInQueue()
{
    return CheckEventQueueForUserCancel();
}

// Recognises Command-period by the character the key produces, not by its position, so it follows
// the keyboard layout.
Boolean IsCancelEvent(const EventRecord* event)
{
    if ((event->what != keyDown && event->what != autoKey) || !(event->modifiers & cmdKey))
        return false;
    // The Command bit is removed for the translation while the other modifiers stay, so a layout
    // that needs Shift for the period still matches.
    UInt16 keyCode = UInt16((event->message & keyCodeMask) >> 8);
    // Translated as a press: the system's layout (always at hand) gives no character for a release.
    UInt16 key = UInt16((event->modifiers & ~(cmdKey | 0xFF)) | keyCode);
    UInt32 state = 0;
    UInt32 result = KeyTranslate(nullptr, key, &state);
    // One key press can translate to two characters, held in separate halves of the result; either
    // may be the period.
    return (result & 0xFF) == '.' || ((result >> 16) & 0xFF) == '.';
}

void TCLSetHiliteMode()
{
    // Clears the top bit and leaves the rest; QuickDraw then uses the highlight colour for the
    // next inversion.
    LMSetHiliteMode(UInt8(LMGetHiliteMode() & 0x7F));
}

// Ports without colour or without a pixel map count as one bit deep. A nonzero pixelFormat is
// preferred to pixelSize.
short TCLGetPortDepth(GrafPtr port)
{
    if (!port || !IsPortColor(port))
        return 1;
    PixMapHandle pixels = GetPortPixMap(port);
    if (!pixels || !*pixels)
        return 1;
    return (*pixels)->pixelFormat ? short((*pixels)->pixelFormat) : (*pixels)->pixelSize;
}

short TCLGetCurrentDeviceDepth()
{
    return GetPixDepth((*GetGDevice())->gdPMap);
}

Boolean TCLGetCurrentDeviceIsColor()
{
    return TestDeviceAttribute(GetGDevice(), gdDevType);
}

Pattern* QDGetGray()
{
    static Pattern copy;
    return SystemPattern(GetQDGlobalsGray, &copy);
}

Pattern* QDGetBlack()
{
    static Pattern copy;
    return SystemPattern(GetQDGlobalsBlack, &copy);
}

Pattern* QDGetWhite()
{
    static Pattern copy;
    return SystemPattern(GetQDGlobalsWhite, &copy);
}

Pattern* QDGetLightGray()
{
    static Pattern copy;
    return SystemPattern(GetQDGlobalsLightGray, &copy);
}

Pattern* QDGetDarkGray()
{
    static Pattern copy;
    return SystemPattern(GetQDGlobalsDarkGray, &copy);
}

void DrawSICN(short listID, short index, Point topLeft)
{
    Handle list = GetResourceCanFail(FOUR_CHAR_CODE("SICN"), listID);
    FailIfNoResource(list);
    // An index the list does not have draws nothing.
    if (index < 1 || long(index) * kSmallIconBytes > GetHandleSize(list))
        return;
    // Icons lie end to end, 32 bytes each with 2 bytes per row, so index 3 starts at byte 64.
    // Drawing with srcOr leaves the background showing through the white pixels.
    BitMap icon { *list + (index - 1) * kSmallIconBytes, 2, { 0, 0, kSmallIconSide, kSmallIconSide } };
    Rect target { topLeft.v, topLeft.h, short(topLeft.v + kSmallIconSide), short(topLeft.h + kSmallIconSide) };
    GrafPtr port;
    GetPort(&port);
    CopyBits(&icon, GetPortBitMapForCopyBits(port), &icon.bounds, &target, srcOr, nullptr);
}

// The right and bottom edges are allowed values. If the rectangle is inverted, left and top win.
void PinInRect(const LongRect* r, LongPt* pt)
{
    pt->h = std::max(r->left, std::min(pt->h, r->right));
    pt->v = std::max(r->top, std::min(pt->v, r->bottom));
}

// Separates two cases that GetFNum reports alike: 0 is kept for the system font, matched without
// regard to case or accents, and an unknown name gives -1.
void GetFontNumber(ConstStr255Param name, short* number)
{
    Str255 systemName;
    GetFontName(GetSysFont(), systemName);
    if (EqualString(name, systemName, false, false)) {
        *number = 0;
        return;
    }
    GetFNum(name, number);
    if (*number == 0)
        *number = -1;
}

void BringBehind(WindowPtr window, WindowPtr behind)
{
    // The window manager recomputes what is visible and repaints what the move uncovered.
    GrafPtr savedPort;
    GetPort(&savedPort);
    SendBehind(window, behind);
    SetPort(savedPort);
    CView::ForceNextPrepare();
}

// A missing resource arrives as a null handle and fails in ReadViewResource; the same holds for
// the three getters below.
CWindow* TCLGetWindow(short id, CBureaucrat* supervisor)
{
    return ReadWindow(GetResourceCanFail(kViewResourceType, id), supervisor);
}

CWindow* TCLGetNamedWindow(ConstStr255Param name, CBureaucrat* supervisor)
{
    return ReadWindow(GetNamedResourceCanFail(kViewResourceType, name), supervisor);
}

CView* TCLGetSubview(short id, CView* enclosure, CBureaucrat* supervisor)
{
    return ReadSubview(GetResourceCanFail(kViewResourceType, id), enclosure, supervisor);
}

CView* TCLGetNamedSubview(ConstStr255Param name, CView* enclosure, CBureaucrat* supervisor)
{
    return ReadSubview(GetNamedResourceCanFail(kViewResourceType, name), enclosure, supervisor);
}

// Item 0 means the panorama itself and other numbers count its subviews from 1. Without a panorama
// the answer is null.
CView* TCLGetItemPointer(CView* view, short item)
{
    CPanorama* panorama = FindPanorama(view);
    if (!panorama)
        return nullptr;
    return item == 0 ? panorama : panorama->GetNthSubview(item);
}
