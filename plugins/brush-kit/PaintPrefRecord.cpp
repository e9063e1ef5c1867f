/*
 * Converts the preference record to and from bytes through one shared field list. Fields visits
 * the settings in stored order, and the functor it is given, Writer or Reader, decides the
 * direction, so both directions agree on the layout. Neither functor checks bounds: the encoder
 * sizes its buffer and the decoder tests the length before the walk starts.
 */
#include "PaintPrefRecord.h"

namespace {

// Walks the record's fields in their stored order, writing or reading each as big-endian.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out)
        : itsOut(out)
    {
    }
    void operator()(short& value)
    {
        // High byte first on any processor: 2601 (0x0A29) is stored as 0A 29.
        const auto word = std::uint16_t(value);
        itsOut[itsAt++] = std::uint8_t(word >> 8);
        itsOut[itsAt++] = std::uint8_t(word & 0xFF);
    }
    void operator()(unsigned short& value)
    {
        auto word = short(value);
        (*this)(word);
    }
    // Skipped bytes keep the zeros EncodePaintPrefs filled the buffer with.
    void Skip(size_t bytes) { itsAt += bytes; }

private:
    std::vector<std::uint8_t>& itsOut;
    size_t itsAt = 0;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* in)
        : itsIn(in)
    {
    }
    void operator()(short& value)
    {
        value = short(std::uint16_t(itsIn[itsAt] << 8 | itsIn[itsAt + 1]));
        itsAt += 2;
    }
    void operator()(unsigned short& value)
    {
        short word = 0;
        (*this)(word);
        value = std::uint16_t(word);
    }
    void Skip(size_t bytes) { itsAt += bytes; }

private:
    const std::uint8_t* itsIn;
    size_t itsAt = 0;
};

template <class F> void Colour(F& f, RGBColor& c)
{
    f(c.red);
    f(c.green);
    f(c.blue);
}

// The walk ends after 128 bytes, which is kLeastBytes: the gradient takes bytes 70 to 115, six are
// skipped and the arrows take 122 to 127. A field added in between moves everything after it.
template <class F> void Fields(F& f, PaintPrefs& p)
{
    f.Skip(4);
    f(p.tool);
    Colour(f, p.fore);
    Colour(f, p.back);
    Colour(f, p.line);
    for (short* s : { &p.penWidth, &p.penHeight, &p.penRow, &p.brushWidth, &p.brushHeight, &p.brushType, &p.airRadius,
             &p.airFlow, &p.airMode, &p.textFont, &p.textStyle, &p.textSize, &p.shadowH, &p.shadowV, &p.textJust,
             &p.textFill, &p.ovalWidth, &p.ovalHeight, &p.polySides })
        f(*s);
    f.Skip(2);
    for (short* s : { &p.fillType, &p.patternIndex, &p.colourPatternID, &p.gradient.gradType, &p.gradient.gradAngle,
             &p.gradient.numColours })
        f(*s);
    for (RGBColor& c : p.gradient.colours)
        Colour(f, c);
    for (short& s : p.gradient.colourIndex)
        f(s);
    f.Skip(6);
    f(p.arrows.ends);
    f(p.arrows.length);
    f(p.arrows.halfWidth);
}

} // namespace

std::vector<std::uint8_t> EncodePaintPrefs(const PaintPrefs& prefs)
{
    std::vector<std::uint8_t> out(PaintPrefs::kBytes, 0);
    // Fields takes non-const references for Reader's sake, so the writer walks a copy.
    PaintPrefs copy = prefs;
    Writer writer(out);
    Fields(writer, copy);
    return out;
}

std::optional<PaintPrefs> DecodePaintPrefs(const std::uint8_t* bytes, size_t length)
{
    if (!bytes || length < PaintPrefs::kLeastBytes)
        return std::nullopt;
    PaintPrefs prefs;
    Reader reader(bytes);
    Fields(reader, prefs);
    return prefs;
}
