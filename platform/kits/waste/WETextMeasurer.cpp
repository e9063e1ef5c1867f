/*
 * Measures text by setting a port's font, face and size, asking QuickDraw, and then putting the
 * port back as it was. Font metrics are kept after the first request for a style, while character
 * advances are measured anew on each call. Use is the exception: it changes the current port,
 * colour included, and leaves it changed.
 */
#include "kits/waste/WETextMeasurer.h"

#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>

namespace {

// Restores the port's text settings and the current port at its end.
class TextSettingsScope {
public:
    explicit TextSettingsScope(GrafPtr port)
    {
        GetPort(&mSaved);
        if (port)
            SetPort(port);
        // Read back rather than taken from the argument: with a null port the settings to save are
        // those of the port already current.
        GrafPtr current = nullptr;
        GetPort(&current);
        mPort = CGrafPtr(current);
        mFont = GetPortTextFont(mPort);
        mFace = GetPortTextFace(mPort);
        mSize = GetPortTextSize(mPort);
    }
    ~TextSettingsScope()
    {
        // The settings go back before the port does: TextFont and its kin act on the current port,
        // so the other order would write them into the saved one.
        TextFont(mFont);
        TextFace(mFace);
        TextSize(mSize);
        SetPort(mSaved);
    }
    TextSettingsScope(const TextSettingsScope&) = delete;
    TextSettingsScope& operator=(const TextSettingsScope&) = delete;

private:
    GrafPtr mSaved = nullptr;
    CGrafPtr mPort = nullptr;
    short mFont = 0;
    Style mFace = 0;
    short mSize = 0;
};

} // namespace

GrafPtr WETextMeasurer::Port() const
{
    if (mPort)
        return mPort;
    GrafPtr current = nullptr;
    GetPort(&current);
    return current;
}

void WETextMeasurer::Use(const WERunStyle& style) const
{
    TextFont(style.font);
    TextFace(style.face);
    TextSize(style.size);
    RGBForeColor(&style.color);
}

const FontInfo& WETextMeasurer::Metrics(const WERunStyle& style)
{
    // Colour is left out, since it changes no metric: a red and a black 12 point style share one
    // entry.
    auto key = std::make_tuple(style.font, style.face, style.size);
    auto it = mMetrics.find(key);
    if (it != mMetrics.end())
        return it->second;
    FontInfo info {};
    {
        TextSettingsScope scope(mPort);
        TextFont(style.font);
        TextFace(style.face);
        TextSize(style.size);
        GetFontInfo(&info);
    }
    // The reference stays valid while other styles are added, because a std::map doesn't move its
    // entries.
    return mMetrics.emplace(key, info).first->second;
}

SInt16 WETextMeasurer::LineHeight(const WERunStyle& style)
{
    const FontInfo& info = Metrics(style);
    return SInt16(info.ascent + info.descent + info.leading);
}

void WETextMeasurer::Advances(const WERunStyle& style, const char* text, SInt32 count, std::vector<SInt16>& advances)
{
    advances.assign(size_t(std::max<SInt32>(count, 0)), 0);
    if (count <= 0)
        return;
    TextSettingsScope scope(mPort);
    TextFont(style.font);
    TextFace(style.face);
    TextSize(style.size);
    constexpr SInt32 kChunk = 128; // keeps the short positions of a chunk from overflowing
    std::vector<SInt16> locs(kChunk + 1);
    for (SInt32 done = 0; done < count; done += kChunk) {
        // 300 characters are measured as 128, 128 and 44. Positions start again in each chunk, so
        // an advance is a difference within one chunk.
        const SInt32 n = std::min(kChunk, count - done);
        MeasureText(short(n), text + done, locs.data());
        for (SInt32 i = 0; i < n; ++i)
            advances[size_t(done + i)] = SInt16(locs[size_t(i + 1)] - locs[size_t(i)]);
    }
}
