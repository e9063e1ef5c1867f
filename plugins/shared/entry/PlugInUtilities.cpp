/*
 * Independent helpers for bytes, texts, alerts and drawing that keep no state between calls. The
 * two truncation functions share Truncated and differ only in how they read and write the text's
 * length.
 */
#include "shared/entry/PlugInUtilities.h"

#include "plugin-host/CModule.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr short kPopupArrowIcons = 200;
constexpr short kPopupArrowIcon = 3;

// The text cut to maximum characters around the ellipsis.
std::string Truncated(const std::string& text, size_t maximum, bool middle)
{
    // A text that fits comes back unchanged, so whatever is cut below is longer than maximum.
    if (text.size() <= maximum || maximum == 0)
        return text;
    const char ellipsis = char(kEllipsisChar);
    if (!middle)
        return text.substr(0, maximum - 1) + ellipsis;
    // The ellipsis takes one place: a maximum of 8 keeps 4 characters in front and 3 behind. A
    // maximum of 1 leaves only the ellipsis.
    const size_t head = maximum / 2;
    const size_t tail = maximum - head - 1;
    return text.substr(0, head) + ellipsis + text.substr(text.size() - tail);
}

} // namespace

void memcopy(const UInt8* source, UInt8* destination, long count)
{
    // Going upwards, the copy also works for overlapping blocks when destination lies below
    // source.
    for (long i = 0; i < count; ++i)
        destination[i] = source[i];
}

void setmem(UInt8* destination, long count, UInt8 value)
{
    // A negative count would become a huge size_t, so it is stopped here.
    if (count > 0)
        std::memset(destination, value, size_t(count));
}

short DoAlert(short id, ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3, ConstStr255Param s4,
    CModule* loadAround)
{
    // Set before Alert, which substitutes these texts for ^0 to ^3 in the alert's items.
    ParamText(s1, s2, s3, s4);
    if (loadAround)
        loadAround->LoadPlugIn();
    const short hit = Alert(id, nullptr);
    if (loadAround)
        loadAround->UnloadPlugIn();
    return hit;
}

void DrawPopupSelector(Point point, Boolean enabled)
{
    // The port's colours are saved here and put back at the end, so the caller's drawing is not
    // affected.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor white { 0xFFFF, 0xFFFF, 0xFFFF };
    const RGBColor black { 0, 0, 0 };
    const RGBColor grey { 0x8000, 0x8000, 0x8000 };
    RGBBackColor(&white);
    // Clears 10 rows and 13 columns, starting one pixel right of point.
    Rect area { point.v, short(point.h + 1), short(point.v + 10), short(point.h + 14) };
    EraseRect(&area);
    RGBForeColor(enabled ? &black : &grey);
    DrawSICN(kPopupArrowIcons, kPopupArrowIcon, point);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void GetIndCString(char* buffer, short listID, short index)
{
    Str255 text;
    GetIndString(text, listID, index);
    std::memcpy(buffer, text + 1, text[0]);
    // The longest entry has 255 characters, so this zero can land in the buffer's byte 255.
    buffer[text[0]] = 0;
}

void GetEString(Str255 text, short id)
{
    // Emptied first, so the early return leaves a valid empty string.
    text[0] = 0;
    Handle resource = GetResource('Estr', id);
    if (!resource || GetHandleSize(resource) < 1)
        return;
    // The stated length is limited to the bytes really there: a resource of 5 bytes that claims 20
    // characters gives 4.
    const Size length = std::min<Size>(GetHandleSize(resource) - 1, (**resource) & 0xFF);
    std::memcpy(text, *resource, size_t(length) + 1);
    // Replaces the copied length byte, which may claim more than was copied.
    text[0] = UInt8(length);
}

void CentreRect(const Rect* outer, Rect* inner)
{
    const short outerH = short(outer->left + (outer->right - outer->left) / 2);
    const short outerV = short(outer->top + (outer->bottom - outer->top) / 2);
    const short innerH = short(inner->left + (inner->right - inner->left) / 2);
    const short innerV = short(inner->top + (inner->bottom - inner->top) / 2);
    // Moves by the difference of the centres, keeping the size: centres at 50 and 20 give a shift
    // of 30.
    OffsetRect(inner, short(outerH - innerH), short(outerV - innerV));
}

void TruncateCStr(char* text, short maximum, Boolean middle)
{
    if (maximum <= 0)
        return;
    const std::string cut = Truncated(text, size_t(maximum), middle);
    // The result is never longer than the original, so it fits in place with its closing zero.
    std::memcpy(text, cut.c_str(), cut.size() + 1);
}

void TruncatePStr(Str255 text, short maximum, Boolean middle)
{
    if (maximum <= 0)
        return;
    const std::string cut
        = Truncated(std::string(reinterpret_cast<const char*>(text + 1), text[0]), size_t(maximum), middle);
    std::memcpy(text + 1, cut.data(), cut.size());
    // Cannot overflow the byte, since the text read had at most 255 characters.
    text[0] = UInt8(cut.size());
}
