/*
 * Carries out the engine's public calls on top of a WEEngine. Each call checks its arguments,
 * converts toolbox types to the engine's own, and hands the work to the engine, to a WEPainter
 * made for the call, or to the scrap and flavour helpers. Edits such as WEDelete and WEPut share
 * one order: the highlight is inverted away while the old selection still stands, the engine
 * changes its text, and AfterEdit redraws. Pastes and foreign drags both end in
 * WEFlavours::Insert, differing only in where the bytes are read and in the action kind recorded
 * for undo.
 */
#include "kits/waste/WASTE.h"

#include "kits/waste/WEDragSource.h"
#include "kits/waste/WEFlavours.h"
#include "kits/waste/WEObjectRecord.h"
#include "kits/waste/WEPainter.h"
#include "kits/waste/WEScrap.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

OSStatus FlipStyleResource(OSType, OSType, SInt16, void* data, ByteCount size, Boolean currentlyNative, void*)
{
    return WEFlipStyleScrap(data, size, currentlyNative);
}

void InstallStyleFlipper()
{
    // A static local is initialised once, so the flipper is installed with the first engine and
    // not again for later ones.
    static const bool installed = [] {
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, 'styl', FlipStyleResource, nullptr);
        return true;
    }();
    (void)installed;
}

OSErr FillHandle(Handle h, const std::string& bytes)
{
    if (!h)
        return nilHandleErr;
    // Resizing may move the block, so *h is read only afterwards. An empty string leaves a handle
    // of size zero and copies nothing.
    SetHandleSize(h, Size(bytes.size()));
    if (MemError() != noErr)
        return MemError();
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return noErr;
}

bool ReadOnly(WEReference we)
{
    return we->Feature(weFReadOnly);
}

// The runs of a put: the style scrap's (refused when damaged) and the soup's objects (left out when unreadable).
OSErr RunsOfFlavors(WEReference we, const std::string& text, UInt32 count, const FourCharCode* types,
    const Handle* handles, std::vector<WERun>& runs)
{
    runs.clear();
    Handle styles = nullptr;
    Handle soup = nullptr;
    // Other flavour types are passed over, and when a type is given twice the last handle counts.
    // With either array null the text is taken as plain.
    for (UInt32 i = 0; i < count && types && handles; ++i) {
        if (types[i] == 'styl')
            styles = handles[i];
        else if (types[i] == 'SOUP')
            soup = handles[i];
    }
    if (styles) {
        if (!WEScrap::DecodeStyles(*styles, size_t(GetHandleSize(styles)), SInt32(text.size()), runs))
            return paramErr;
        // The scrap is decoded even for an engine of one style, so a damaged one is still refused;
        // only then are its runs dropped.
        if (we->Feature(weFMonoStyled))
            runs.clear();
    }
    // Objects stand on marker characters, so an empty text has no place for them and the soup is
    // not looked at.
    if (soup && !text.empty()) {
        // A soup this engine cannot read leaves the objects out and keeps the text and its styles.
        if (runs.empty())
            runs.push_back(WERun { 0, we->Runs().StyleBefore(we->SelStart()), nullptr });
        WEScrap::DecodeSoup(*soup, size_t(GetHandleSize(soup)), text, runs);
    }
    return noErr;
}

void AfterEdit(WEReference we)
{
    we->Redraw();
}

} // namespace

OSErr WENew(const WELongRect* destRect, const WELongRect* viewRect, UInt32 features, WEReference* we)
{
    if (!destRect || !viewRect || !we)
        return paramErr;
    InstallStyleFlipper();
    *we = nullptr;
    // Only running out of memory becomes an error code. The caller's reference is already null by
    // then, so a failed call does not leave an old value in it.
    try {
        *we = new WEEngine(*destRect, *viewRect, features);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

void WEDispose(WEReference we)
{
    delete we;
}

OSErr WESetInfo(WESelector selector, const void* info, WEReference we)
{
    // info is the address of the value, not the value itself: for 'clik' the caller passes a
    // pointer to its procedure pointer. The casts below trust the selector to tell the type.
    if (!we || !info)
        return paramErr;
    switch (selector) {
    case 'refc':
        we->refCon = *static_cast<void* const*>(info);
        return noErr;
    case 'port':
        we->port = *static_cast<const GrafPtr*>(info);
        // The measurer is told of the port separately, so both have to change together; otherwise
        // text would be measured in one port and drawn in another.
        we->Measurer().SetPort(we->port);
        return noErr;
    case 'clik':
        we->clickLoop = *static_cast<const WEClickLoopProcPtr*>(info);
        return noErr;
    case 'pre ':
        we->preUpdate = *static_cast<const WEPreUpdateProcPtr*>(info);
        return noErr;
    case 'post':
        we->postUpdate = *static_cast<const WEPostUpdateProcPtr*>(info);
        return noErr;
    default:
        return weUndefinedSelectorErr;
    }
}

OSErr WEGetInfo(WESelector selector, void* info, WEReference we)
{
    if (!we || !info)
        return paramErr;
    switch (selector) {
    case 'refc':
        *static_cast<void**>(info) = we->refCon;
        return noErr;
    case 'port':
        *static_cast<GrafPtr*>(info) = we->port;
        return noErr;
    case 'clik':
        *static_cast<WEClickLoopProcPtr*>(info) = we->clickLoop;
        return noErr;
    case 'pre ':
        *static_cast<WEPreUpdateProcPtr*>(info) = we->preUpdate;
        return noErr;
    case 'post':
        *static_cast<WEPostUpdateProcPtr*>(info) = we->postUpdate;
        return noErr;
    default:
        return weUndefinedSelectorErr;
    }
}

SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we)
{
    if (!we)
        return 0;
    // 65535 narrowed to 16 bits is -1, the value of weBitTest, so both ways of asking for a test
    // end up the same.
    return we->SetFeature(feature, action == SInt16(65535) ? SInt16(weBitTest) : action);
}

OSErr WEInsertObject(FourCharCode objectType, Handle objectDataHandle, Point objectSize, WEReference we)
{
    if (!we)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    OSErr err = noErr;
    // The object is made before the text is touched, so when that fails the selection stays as it
    // was and the maker's error is returned.
    auto object = WEMakeObject(objectType, objectDataHandle, objectSize, &err);
    if (!object)
        return err;
    // The run's offset counts from the start of the inserted text, which is the single marker
    // character, hence 0.
    WERun run { 0, we->TypingStyle(), object };
    we->Replace(we->SelStart(), we->SelEnd(), std::string(1, kObjectMarker), { run }, weAKPaste);
    AfterEdit(we);
    return noErr;
}

SInt32 WEGetTextLength(WEReference we)
{
    return we ? we->Length() : 0;
}

SInt16 WEGetChar(SInt32 offset, WEReference we)
{
    if (!we || offset < 0 || offset >= we->Length())
        return 0;
    // Going through UInt8 keeps characters from 0x80 up positive: 0xA5 comes back as 165, not -91.
    return SInt16(UInt8(we->Text()[size_t(offset)]));
}

SInt32 WECountLines(WEReference we)
{
    return we ? we->Lines().Count() : 0;
}

SInt32 WEOffsetToLine(SInt32 offset, WEReference we)
{
    return we ? we->Lines().LineOfOffset(we->Clamp(offset)) : 0;
}

SInt32 WEGetLineStart(SInt32 line, WEReference we)
{
    if (!we || line < 0)
        return 0;
    return line < we->Lines().Count() ? we->Lines()[line].start : we->Length();
}

SInt32 WEGetHeight(SInt32 startLine, SInt32 endLine, WEReference we)
{
    return we ? we->Lines().Height(startLine, endLine) : 0;
}

SInt32 WEGetOffset(const WELongPt* thePoint, SInt16* edge, WEReference we)
{
    if (!we || !thePoint)
        return 0;
    // The edge is answered as 0 whichever side of a character was hit.
    if (edge)
        *edge = 0;
    return WEPainter(*we).OffsetAt(*thePoint);
}

void WEGetPoint(SInt32 offset, SInt16, WELongPt* thePoint, SInt16* lineHeight, WEReference we)
{
    if (!we || !thePoint)
        return;
    *thePoint = WEPainter(*we).PointOf(offset, lineHeight);
}

RgnHandle WEGetHiliteRgn(SInt32 rangeStart, SInt32 rangeEnd, WEReference we)
{
    // Without an engine the caller still gets a new, empty region, so it can dispose of the answer
    // in either case.
    return we ? WEPainter(*we).HiliteRegion(rangeStart, rangeEnd) : NewRgn();
}

void WEGetDestRect(WELongRect* destRect, WEReference we)
{
    if (we && destRect)
        *destRect = we->dest;
}

void WESetDestRect(const WELongRect* destRect, WEReference we)
{
    // This only stores the rectangle. WECalText is the call that recalculates the layout for a new
    // width.
    if (we && destRect)
        we->dest = *destRect;
}

void WEGetViewRect(WELongRect* viewRect, WEReference we)
{
    if (we && viewRect)
        *viewRect = we->view;
}

void WESetViewRect(const WELongRect* viewRect, WEReference we)
{
    if (we && viewRect)
        we->view = *viewRect;
}

OSErr WECalText(WEReference we)
{
    if (!we)
        return paramErr;
    we->Recalculate();
    return noErr;
}

void WEUpdate(RgnHandle updateRgn, WEReference we)
{
    if (!we)
        return;
    Rect area;
    // Drawing is limited by the region's bounding box, so for an L-shaped region the corner
    // between its arms is drawn again as well.
    if (updateRgn)
        GetRegionBounds(updateRgn, &area);
    WEPainter(*we).Draw(updateRgn ? &area : nullptr);
}

void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we)
{
    if (!we)
        return;
    if (selStart)
        *selStart = we->SelStart();
    if (selEnd)
        *selEnd = we->SelEnd();
}

void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we)
{
    if (!we)
        return;
    WEPainter painter(*we);
    // Inverting twice restores the pixels, so this takes the old highlight off. It has to come
    // before Select, which changes the range that the next inversion covers.
    painter.InvertSelection();
    we->Select(selStart, selEnd);
    if (we->Feature(weFInhibitRedraw))
        return;
    painter.InvertSelection();
}

void WEActivate(WEReference we)
{
    // An engine that is already active is left alone, since a second inversion would wipe out the
    // highlight it shows.
    if (!we || we->active)
        return;
    we->active = true;
    we->caretShown = true;
    we->caretTick = TickCount();
    if (!we->Feature(weFInhibitRedraw))
        WEPainter(*we).InvertSelection();
}

void WEDeactivate(WEReference we)
{
    if (!we || !we->active)
        return;
    // The highlight is taken off while the engine still counts as active and its caret as shown,
    // the same state in which WEActivate drew it.
    if (!we->Feature(weFInhibitRedraw))
        WEPainter(*we).InvertSelection();
    we->active = false;
    we->caretShown = false;
    we->EndTyping();
}

Boolean WEIsActive(WEReference we)
{
    return we && we->active;
}

void WEIdle(UInt32* maxSleep, WEReference we)
{
    if (!we)
        return;
    // The sleep time is answered for an inactive engine too, before the test that may end the
    // call.
    if (maxSleep)
        *maxSleep = GetCaretTime();
    // Only an empty selection blinks. The unsigned subtraction stays right when the tick counter
    // wraps: with caretTick 1000 and a caret time of 30, nothing happens before tick 1030.
    if (!we->active || we->SelStart() != we->SelEnd() || TickCount() - we->caretTick < GetCaretTime())
        return;
    WEPainter painter(*we);
    // Both inversions happen while caretShown is true: one before the flag is turned off, to erase
    // the caret, the other after it is turned on, to draw it.
    if (we->caretShown)
        painter.InvertSelection();
    we->caretShown = !we->caretShown;
    if (we->caretShown)
        painter.InvertSelection();
    we->caretTick = TickCount();
}

Boolean WEAdjustCursor(Point mouseLoc, RgnHandle, WEReference we)
{
    if (!we)
        return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GlobalToLocal works with the current port's origin, so the engine's port is made current for
    // the conversion and the caller's put back before any return.
    if (we->port)
        SetPort(we->port);
    GlobalToLocal(&mouseLoc);
    SetPort(saved);
    const WELongRect& v = we->view;
    // The bottom and right edges lie outside, as for a QuickDraw rectangle: with left 0 and right
    // 100, h 99 is inside and 100 is not.
    if (mouseLoc.v < v.top || mouseLoc.v >= v.bottom || mouseLoc.h < v.left || mouseLoc.h >= v.right)
        return false;
    SetThemeCursor(kThemeIBeamCursor);
    return true;
}

void WEClick(Point hitPt, EventModifiers modifiers, UInt32 clickTime, WEReference we)
{
    if (!we)
        return;
    WEPainter painter(*we);
    WELongPt where { hitPt.v, hitPt.h };
    Rect box;
    if (WEObjectRecord* object = painter.ObjectAt(where, &box)) {
        // The table holds handlers of every kind as one general pointer type; the 'clik' selector
        // tells the real signature to cast back to. A handler that answers true has used up the
        // click, and the selection stays as it is.
        auto clickProc = reinterpret_cast<WEClickObjectProcPtr>(WEFindObjectHandler(object->type, 'clik'));
        if (clickProc && clickProc(hitPt, modifiers, clickTime, object))
            return;
    }
    const SInt32 offset = painter.OffsetAt(where);
    // A second press counts as a double click only at the same offset and soon enough. With a
    // double-click time of 30, presses at offset 12 on ticks 500 and 520 make one.
    const bool doubleClick = offset == we->lastClickOffset && clickTime - we->lastClickTick <= GetDblTime();
    // A drag is tried before the selection changes, because the press would otherwise collapse the
    // very selection to be dragged. When Track answers true the click is finished.
    if (we->Feature(weFDragAndDrop) && !(modifiers & shiftKey) && !doubleClick
        && WEDragSource::Track(we, hitPt, modifiers))
        return;
    we->lastClickOffset = offset;
    we->lastClickTick = clickTime;
    SInt32 anchorStart = offset;
    SInt32 anchorEnd = offset;
    if (modifiers & shiftKey) {
        // The end that stays put is chosen here. With 10 to 20 selected, a click at 5 holds 20 and
        // gives 5 to 20; a click at 30 holds 10 and gives 10 to 30.
        anchorStart = anchorEnd = offset < we->SelStart() ? we->SelEnd() : we->SelStart();
    } else if (doubleClick) {
        const std::string& text = we->Text();
        auto isWord
            = [&](SInt32 i) { return i >= 0 && i < we->Length() && (std::isalnum(UInt8(text[size_t(i)])) != 0); };
        // Both loops stop at the text's ends because isWord refuses offsets outside it. In "one
        // two" a double click at offset 5 widens to 4 and 7, the whole second word.
        while (isWord(anchorStart - 1))
            --anchorStart;
        while (isWord(anchorEnd))
            ++anchorEnd;
    }
    // The anchor range stays inside the selection whichever way the mouse goes: from a word at 4
    // to 7, dragging to 1 selects 1 to 7. An unchanged range is not set again, which avoids
    // flicker while the mouse rests.
    auto selectTo = [&](SInt32 at) {
        const SInt32 start = std::min(anchorStart, at);
        const SInt32 end = std::max(anchorEnd, at);
        if (start != we->SelStart() || end != we->SelEnd())
            WESetSelection(start, end, we);
    };
    selectTo(offset);
    while (StillDown()) {
        // The click loop runs before the mouse is read, so text it scrolls is already in place for
        // the next offset. Answering false ends the tracking.
        if (we->clickLoop && !we->clickLoop(we))
            break;
        Point mouse;
        GetMouse(&mouse);
        selectTo(painter.OffsetAt(WELongPt { mouse.v, mouse.h }));
    }
}

void WEKey(SInt16 key, EventModifiers, WEReference we)
{
    if (!we)
        return;
    const SInt32 start = we->SelStart();
    const SInt32 end = we->SelEnd();
    auto move = [&](SInt32 to) {
        // Moving the caret closes the typing sequence, so characters typed at the new place do not
        // join the earlier ones.
        we->EndTyping();
        WESetSelection(to, to, we);
    };
    switch (key) {
    case 0x1C:
        // With a selection an arrow goes to its edge; without one it steps by a character. From 10
        // to 20, left gives 10; from a caret at 10 it gives 9. A step before the text's start
        // relies on the selection being clamped.
        move(start == end ? start - 1 : start);
        return;
    case 0x1D:
        move(start == end ? end + 1 : end);
        return;
    case 0x1E:
    case 0x1F: {
        SInt16 height = 0;
        WELongPt p = WEPainter(*we).PointOf(key == 0x1E ? start : end, &height);
        // One pixel above the line's top lies in the line before, and its top plus its height is
        // the first pixel of the next. For a line at 24 that is 12 high, up looks at 23 and down
        // at 36.
        p.v += key == 0x1E ? -1 : height;
        move(WEPainter(*we).OffsetAt(p));
        return;
    }
    case 0x01:
        move(0);
        return;
    case 0x04:
        move(we->Length());
        return;
    default:
        break;
    }
    // Tested only after the movement keys, so the caret can still be moved through a text that is
    // read only.
    if (ReadOnly(we))
        return;
    WEPainter(*we).InvertSelection();
    if (key == 0x08 || key == 0x7F)
        we->DeleteKey(key == 0x7F);
    else
        we->Type(char(key));
    // Set before the redraw so that a key pressed in the dark half of a blink still leaves the
    // caret showing.
    we->caretShown = true;
    AfterEdit(we);
}

Boolean WEIsTyping(WEReference we)
{
    return we && we->IsTyping();
}

OSErr WEUpdateInlineInput(const void* text, SInt32 length, SInt32 fixLength, WEReference we)
{
    if (!we || length < 0 || (length > 0 && !text) || fixLength < 0 || fixLength > length)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    // Called only after the checks, so a refused update does not reach the callback, and before
    // the highlight and text change.
    if (we->preUpdate)
        we->preUpdate(we);
    WEPainter(*we).InvertSelection();
    we->UpdateInput(std::string(static_cast<const char*>(text), size_t(length)), fixLength);
    we->caretShown = true;
    AfterEdit(we);
    const SInt32 areaStart = we->InInput() ? we->InputStart() : we->SelStart();
    const SInt32 areaEnd = we->InInput() ? we->InputEnd() : we->SelEnd();
    // The area is given twice, the second time as the range to keep in view. An error from the
    // callback is returned although the text has already changed.
    return we->postUpdate ? we->postUpdate(we, fixLength, areaStart, areaEnd, areaStart, areaEnd) : OSErr(noErr);
}

Boolean WEIsInlineInput(WEReference we)
{
    return we && we->InInput();
}

OSErr WEStopInlineSession(WEReference we)
{
    if (!we)
        return paramErr;
    we->StopInput();
    return noErr;
}

OSErr WECopy(WEReference we)
{
    if (!we)
        return paramErr;
    const SInt32 start = we->SelStart();
    const SInt32 end = we->SelEnd();
    // Tested before the scrap is cleared, so copying nothing keeps what the clipboard holds.
    if (start == end)
        return weEmptySelectionErr;
    ScrapRef scrap = nullptr;
    // Clearing starts a new scrap, so the reference has to be fetched afterwards; one taken
    // earlier would no longer be current.
    ClearCurrentScrap();
    OSStatus err = GetCurrentScrap(&scrap);
    const std::string text = we->Text().substr(size_t(start), size_t(end - start));
    const std::vector<WERun> runs = we->Runs().Extract(start, end, we->Length());
    const std::string styles = WEScrap::EncodeStyles(runs, we->Measurer());
    if (err == noErr)
        err = PutScrapFlavor(scrap, 'TEXT', kScrapFlavorMaskNone, Size(text.size()), text.data());
    if (err == noErr)
        err = PutScrapFlavor(scrap, 'styl', kScrapFlavorMaskNone, Size(styles.size()), styles.data());
    // The soup is written only when a run in the range carries an object; plain text goes out as
    // 'TEXT' and 'styl' alone.
    bool hasObjects = false;
    for (const WERun& run : runs)
        hasObjects = hasObjects || run.object;
    if (err == noErr && hasObjects) {
        const std::string soup = WEScrap::EncodeSoup(runs);
        err = PutScrapFlavor(scrap, 'SOUP', kScrapFlavorMaskNone, Size(soup.size()), soup.data());
    }
    return OSErr(err);
}

OSErr WEDelete(WEReference we)
{
    if (!we)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    if (we->SelStart() == we->SelEnd())
        return weEmptySelectionErr;
    WEPainter(*we).InvertSelection();
    we->Replace(we->SelStart(), we->SelEnd(), std::string(), {}, weAKClear);
    AfterEdit(we);
    return noErr;
}

OSErr WECut(WEReference we)
{
    if (!we)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    const OSErr err = WECopy(we);
    // The text is removed only once it is on the scrap, so a failed copy loses nothing. An empty
    // selection is refused here too, through WECopy's error.
    if (err != noErr)
        return err;
    WEPainter(*we).InvertSelection();
    we->Replace(we->SelStart(), we->SelEnd(), std::string(), {}, weAKCut);
    AfterEdit(we);
    return noErr;
}

namespace {

bool ScrapBytes(ScrapRef scrap, FourCharCode type, std::string& out)
{
    Size size = 0;
    if (GetScrapFlavorSize(scrap, type, &size) != noErr)
        return false;
    // The buffer takes the size the scrap reports before the data is fetched into it. The bytes
    // count only when the answer is true.
    out.assign(size_t(size), '\0');
    return GetScrapFlavorData(scrap, type, &size, out.data()) == noErr;
}

} // namespace

Boolean WECanPaste(WEReference we)
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (!we || GetCurrentScrap(&scrap) != noErr)
        return false;
    // Only the scrap is looked at, by size and without fetching data. Whether the engine is read
    // only is left for WEPaste to answer.
    return GetScrapFlavorSize(scrap, 'TEXT', &size) == noErr || GetScrapFlavorSize(scrap, 'PICT', &size) == noErr;
}

OSErr WEPaste(WEReference we)
{
    if (!we)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    ScrapRef scrap = nullptr;
    OSStatus err = GetCurrentScrap(&scrap);
    if (err != noErr)
        return OSErr(err);
    // The flavours get a way to read bytes rather than the bytes, which lets a drag use the same
    // insertion with a reader of its own.
    const WEFlavours flavours(
        [scrap](FourCharCode type, std::string& bytes) { return ScrapBytes(scrap, type, bytes); });
    return flavours.Insert(we, weAKPaste);
}

OSErr WEPut(SInt32 rangeStart, SInt32 rangeEnd, const void* textPtr, SInt32 textLength, UInt32, UInt32 putOptions,
    UInt32 flavorCount, const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we)
{
    if (!we || textLength < 0 || (textLength > 0 && !textPtr))
        return paramErr;
    const std::string text(static_cast<const char*>(textPtr), size_t(textLength));
    std::vector<WERun> runs;
    // All flavours are decoded before the screen or text is touched, so a refused style scrap
    // leaves both as they were.
    const OSErr err = RunsOfFlavors(we, text, flavorCount, flavorTypes, flavorHandles, runs);
    if (err != noErr)
        return err;
    const WEActionKind kind = (putOptions & wePutIntCutAndPaste) ? WEActionKind(weAKPaste) : WEActionKind(weAKNone);
    WEPainter(*we).InvertSelection();
    we->Replace(rangeStart, rangeEnd, text, runs, kind);
    AfterEdit(we);
    return noErr;
}

OSErr WEStreamRange(SInt32 rangeStart, SInt32 rangeEnd, FourCharCode flavorType, UInt32, Handle outData, WEReference we)
{
    if (!we)
        return paramErr;
    const SInt32 start = we->Clamp(rangeStart);
    // A range given backwards becomes empty at its start: 20 to 5 is read as 20 to 20.
    const SInt32 end = std::max(start, we->Clamp(rangeEnd));
    const std::vector<WERun> runs = we->Runs().Extract(start, end, we->Length());
    switch (flavorType) {
    case 'TEXT':
        return FillHandle(outData, we->Text().substr(size_t(start), size_t(end - start)));
    case 'styl':
    case 'WEst':
        // An empty range may have no runs; the style at its start then stands in, so the style
        // table holds at least one entry.
        return FillHandle(outData,
            WEScrap::EncodeStyles(
                runs.empty() ? std::vector<WERun> { WERun { 0, we->Runs().StyleAt(start), nullptr } } : runs,
                we->Measurer()));
    case 'SOUP':
        return FillHandle(outData, WEScrap::EncodeSoup(runs));
    default:
        return weBadFlavorErr;
    }
}

namespace {

// Zero also means that the selector names no face, and both attribute calls rely on that to go on
// or refuse. 'plan' is not among them because it clears the whole face instead of one bit.
Style FaceBit(WESelector selector)
{
    switch (selector) {
    case 'bold':
        return bold;
    case 'ital':
        return italic;
    case 'undl':
        return underline;
    case 'outl':
        return outline;
    case 'shad':
        return shadow;
    case 'cond':
        return condense;
    case 'pexp':
        return extend;
    default:
        return 0;
    }
}

TextStyle ToTextStyle(const WERunStyle& style)
{
    TextStyle out {};
    out.tsFont = style.font;
    out.tsFace = style.face;
    out.tsSize = style.size;
    out.tsColor = style.color;
    return out;
}

} // namespace

OSErr WESetOneAttribute(SInt32 rangeStart, SInt32 rangeEnd, WESelector attributeSelector, const void* attributeValue,
    ByteCount attributeValueSize, WEReference we)
{
    if (!we || !attributeValue)
        return paramErr;
    // Alignment belongs to paragraphs, not to runs of characters, so it takes its own way and does
    // not pass through a style change.
    if (attributeSelector == 'pjst') {
        if (attributeValueSize != 4)
            return paramErr;
        FourCharCode tag;
        std::memcpy(&tag, attributeValue, 4);
        we->SetAlignment(rangeStart, rangeEnd, tag);
        AfterEdit(we);
        return noErr;
    }
    // The change is only prepared here, with the value copied into it. An unknown selector or a
    // wrong size therefore returns before the highlight is touched.
    std::function<void(WERunStyle&)> change;
    const UInt8* bytes = static_cast<const UInt8*>(attributeValue);
    if (attributeSelector == 'font' && attributeValueSize == 2) {
        SInt16 font;
        std::memcpy(&font, bytes, 2);
        change = [font](WERunStyle& s) { s.font = font; };
    } else if (attributeSelector == 'plan' && attributeValueSize == 1) {
        change = [](WERunStyle& s) { s.face = 0; };
    } else if (FaceBit(attributeSelector) != 0 && attributeValueSize == 1) {
        const Style bit = FaceBit(attributeSelector);
        const bool on = bytes[0] != 0;
        // Only the named bit changes: turning bold (1) on over italic (2) gives 3, and turning it
        // off again gives 2.
        change = [bit, on](WERunStyle& s) { s.face = Style(on ? (s.face | bit) : (s.face & ~bit)); };
    } else if (attributeSelector == 'ptsz' && attributeValueSize == 4) {
        Fixed size;
        std::memcpy(&size, bytes, 4);
        // Fixed keeps the whole part in its upper 16 bits, so a fraction is dropped: 12.5 points,
        // 0x000C8000, becomes 12.
        const short points = short(size >> 16);
        change = [points](WERunStyle& s) { s.size = points; };
    } else if (attributeSelector == 'colr' && attributeValueSize == sizeof(RGBColor)) {
        RGBColor color;
        std::memcpy(&color, bytes, sizeof(RGBColor));
        change = [color](WERunStyle& s) { s.color = color; };
    } else {
        return weUndefinedSelectorErr;
    }
    // An engine of one style must not end up with two, so the change is widened to the whole text
    // whatever range was given.
    if (we->Feature(weFMonoStyled)) {
        rangeStart = 0;
        rangeEnd = we->Length();
    }
    WEPainter(*we).InvertSelection();
    we->ChangeStyle(rangeStart, rangeEnd, change);
    AfterEdit(we);
    return noErr;
}

OSErr WEGetOneAttribute(
    SInt32 offset, WESelector attributeSelector, void* attributeValue, ByteCount attributeValueSize, WEReference we)
{
    if (!we || !attributeValue)
        return paramErr;
    offset = we->Clamp(offset);
    // 'stet' at the caret is the style typing there takes; the others are the character's at the offset.
    const bool atCaret = attributeSelector == 'stet' && offset == we->SelStart() && we->SelStart() == we->SelEnd();
    const WERunStyle style = atCaret ? we->TypingStyle() : we->Runs().StyleAt(offset);
    auto put = [&](const void* value, ByteCount size) -> OSErr {
        // A buffer larger than the value is accepted and its rest left alone; a smaller one is
        // refused with nothing written.
        if (attributeValueSize < size)
            return paramErr;
        std::memcpy(attributeValue, value, size);
        return noErr;
    };
    switch (attributeSelector) {
    case 'stet':
    case 'styl': {
        const TextStyle out = ToTextStyle(style);
        return put(&out, sizeof(out));
    }
    case 'font':
        return put(&style.font, 2);
    case 'ptsz': {
        // The reverse of the shift in WESetOneAttribute: 12 points are answered as 0x000C0000.
        const Fixed size = Fixed(style.size) << 16;
        return put(&size, 4);
    }
    case 'colr':
        return put(&style.color, sizeof(RGBColor));
    case 'pjst': {
        const FourCharCode tag = we->AlignmentAt(offset);
        return put(&tag, 4);
    }
    default:
        if (Style bit = FaceBit(attributeSelector)) {
            const Boolean on = (style.face & bit) != 0;
            return put(&on, 1);
        }
        return weUndefinedSelectorErr;
    }
}

OSErr WEUseStyleScrap(Handle styleScrap, WEReference we)
{
    if (!we || !styleScrap)
        return paramErr;
    const SInt32 start = we->SelStart();
    const SInt32 end = we->SelEnd();
    std::vector<WERun> runs;
    // The selection's length is the limit for the scrap's offsets. The scrap is checked even when
    // nothing is selected, so a damaged one is reported before the empty case answers noErr.
    if (!WEScrap::DecodeStyles(*styleScrap, size_t(GetHandleSize(styleScrap)), end - start, runs))
        return paramErr;
    if (runs.empty() || start == end)
        return noErr;
    WEPainter(*we).InvertSelection();
    we->Restyle(start, end, runs);
    AfterEdit(we);
    return noErr;
}

UInt32 WEGetModCount(WEReference we)
{
    return we ? we->ModCount() : 0;
}

OSErr WEUndo(WEReference we)
{
    if (!we)
        return paramErr;
    WEPainter(*we).InvertSelection();
    // The error is kept until after the redraw, since the highlight taken off above has to come
    // back even when there was nothing to undo.
    const OSErr err = we->Undo();
    AfterEdit(we);
    return err;
}

WEActionKind WEGetUndoInfo(Boolean* redoFlag, WEReference we)
{
    if (!we)
        return weAKNone;
    if (redoFlag)
        *redoFlag = we->LastAction().redo;
    return we->LastAction().kind;
}

namespace {

// The first item of the drag that brings text or a picture, as flavours; null when none does.
std::unique_ptr<WEFlavours> FlavoursOfDrag(DragReference drag)
{
    UInt16 items = 0;
    if (CountDragItems(drag, &items) != noErr)
        return nullptr;
    // Drag items are numbered from 1. One whose reference cannot be read is skipped, so it does
    // not hide a usable item after it.
    for (UInt16 index = 1; index <= items; ++index) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr)
            continue;
        // The reader outlives this turn of the loop inside the returned flavours, so it holds
        // copies of the drag and item references. It works only as long as the drag itself lasts.
        auto flavours = std::make_unique<WEFlavours>([drag, item](FourCharCode type, std::string& bytes) {
            Size size = 0;
            if (GetFlavorDataSize(drag, item, type, &size) != noErr)
                return false;
            bytes.assign(size_t(size), '\0');
            return GetFlavorData(drag, item, type, bytes.data(), &size, 0) == noErr;
        });
        if (flavours->HasAny())
            return flavours;
    }
    return nullptr;
}

} // namespace

OSErr WETrackDrag(DragTrackingMessage message, DragReference drag, WEReference we)
{
    if (!we)
        return paramErr;
    // Asked again for every tracking message, so turning the engine read only in the middle of a
    // drag makes the next message refuse it.
    if (ReadOnly(we) || !we->Feature(weFDragAndDrop) || !FlavoursOfDrag(drag))
        return dragNotAcceptedErr;
    if (message == kDragTrackingEnterWindow) {
        // The view's 32-bit edges are narrowed to the 16 bits of a QuickDraw rectangle, in the
        // order top, left, bottom, right.
        Rect view = { short(we->view.top), short(we->view.left), short(we->view.bottom), short(we->view.right) };
        RgnHandle frame = NewRgn();
        RectRgn(frame, &view);
        ShowDragHilite(drag, frame, true);
        DisposeRgn(frame);
    } else if (message == kDragTrackingLeaveWindow) {
        HideDragHilite(drag);
    }
    return noErr;
}

OSErr WEReceiveDrag(DragReference drag, WEReference we)
{
    if (!we)
        return paramErr;
    if (ReadOnly(we))
        return weReadOnlyErr;
    // With dragging turned off the items are not even looked at, and the drag is refused as if it
    // brought nothing usable.
    const std::unique_ptr<WEFlavours> flavours = we->Feature(weFDragAndDrop) ? FlavoursOfDrag(drag) : nullptr;
    if (!flavours)
        return dragNotAcceptedErr;
    Point mouse;
    if (GetDragMouse(drag, &mouse, nullptr) != noErr)
        return dragNotAcceptedErr;
    HideDragHilite(drag);
    GlobalToLocal(&mouse);
    // The drop point becomes an offset while the text is unchanged; Move and Insert then work from
    // that offset.
    const SInt32 offset = WEPainter(*we).OffsetAt(WELongPt { mouse.v, mouse.h });
    WEPainter(*we).InvertSelection();
    SInt32 start = 0, end = 0;
    if (WEDragSource::IsFrom(drag, we, &start, &end)) {
        // The engine's own selection moves; dropped on itself it stays where it is.
        we->Move(start, end, offset);
        we->Redraw();
        return noErr;
    }
    // Collapsing the selection to the drop point first makes Insert add there instead of replacing
    // what was selected before.
    we->Select(offset, offset);
    return flavours->Insert(we, weAKDrag);
}
