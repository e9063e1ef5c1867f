#include "JpegPixels.h"

#include "PictFormatGlobals.h"

#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The widest and tallest image a layer holds.
constexpr long kMostJpegSide = 32767;
// Rows handed to libjpeg at once.
constexpr int kRowsAtOnce = 16;

using toolbox::ComponentByte32;

// libjpeg-turbo's layout of four bytes a pixel that puts each component where a 32-bit pixel keeps it; its
// fourth byte is filled with 0xFF, which is cleared afterwards.
constexpr J_COLOR_SPACE PixelWordSpace()
{
    static_assert(ComponentByte32(toolbox::kBlueComponent) == 0 || ComponentByte32(toolbox::kBlueComponent) == 3);
    return ComponentByte32(toolbox::kBlueComponent) == 0 ? JCS_EXT_BGRX : JCS_EXT_XRGB;
}

struct Decoder {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    std::jmp_buf failed {};
    bool cutShort = false;
    bool cmyk = false; // decoded as CMYK (from CMYK or YCCK), turned into colour row by row
    bool inverted = false; // CMYK stored inverted, as files with an Adobe marker keep it

    Decoder()
    {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = Leave;
        errors.emit_message = Note;
        info.client_data = this;
        jpeg_create_decompress(&info);
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    [[noreturn]] static void Leave(j_common_ptr common)
    {
        std::longjmp(static_cast<Decoder*>(common->client_data)->failed, 1);
    }

    // Warnings are not shown; the one that tells of data ending early makes the image damaged.
    static void Note(j_common_ptr common, int level)
    {
        if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
            static_cast<Decoder*>(common->client_data)->cutShort = true;
    }
};

// Reads the header and sets the output up, in the space given, or as CMYK for a CMYK or YCCK image (which
// libjpeg does not turn into RGB itself); false for data libjpeg finds bad or an image a layer cannot take. Called
// right after setjmp, with no object with a destructor living across the jump.
bool StartOutput(Decoder& decoder, const std::vector<UInt8>& bytes, J_COLOR_SPACE space, int components)
{
    jpeg_mem_src(&decoder.info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&decoder.info, TRUE);
    decoder.cmyk = decoder.info.jpeg_color_space == JCS_CMYK || decoder.info.jpeg_color_space == JCS_YCCK;
    decoder.inverted = decoder.cmyk && decoder.info.saw_Adobe_marker;
    decoder.info.out_color_space = decoder.cmyk ? JCS_CMYK : space;
    jpeg_calc_output_dimensions(&decoder.info);
    const long width = long(decoder.info.output_width), height = long(decoder.info.output_height);
    return width >= 1 && height >= 1 && width <= kMostJpegSide && height <= kMostJpegSide
        && decoder.info.out_color_components == (decoder.cmyk ? 4 : components) && !decoder.cutShort;
}

// Whether the scans that start at at run to the end-of-image marker before end: entropy-coded data up to each
// marker (stuffed zeros, fill bytes and restart markers belong to the data), marker segments skipped by their
// length. Data cut short is told this way before any pixel is decoded.
bool ReachesEnd(const UInt8* at, const UInt8* end)
{
    constexpr UInt8 kMarker = 0xFF, kEndOfImage = 0xD9, kFirstRestart = 0xD0, kLastRestart = 0xD7;
    while (at < end) {
        at = std::find(at, end, kMarker);
        while (at < end && *at == kMarker)
            ++at;
        if (at >= end)
            return false;
        const UInt8 code = *at++;
        if (code == kEndOfImage)
            return true;
        if (code == 0 || (code >= kFirstRestart && code <= kLastRestart))
            continue;
        if (end - at < 2)
            return false;
        const long length = (long(at[0]) << 8) | at[1];
        if (length < 2 || end - at < length)
            return false;
        at += length;
    }
    return false;
}

// The size from the header; with toTheEnd, only when the scans reach the end-of-image marker too.
bool HeaderSize(Decoder& decoder, const std::vector<UInt8>& bytes, bool toTheEnd, JpegSize& size)
{
    if (setjmp(decoder.failed))
        return false;
    if (!StartOutput(decoder, bytes, JCS_RGB, 3)
        || (toTheEnd && !ReachesEnd(decoder.info.src->next_input_byte, bytes.data() + bytes.size())))
        return false;
    size.width = long(decoder.info.output_width);
    size.height = long(decoder.info.output_height);
    return true;
}

// The pixels of one row as a layer keeps them, the fourth byte cleared: four at a time in the vector lanes where
// the processor has them.
void ClearTopBytes(UInt8* row, long width)
{
    constexpr UInt32 kMask = toolbox::ComponentsMask(32);
    long x = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(int(kMask));
    for (; x + 4 <= width; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(row + 4 * x);
        _mm_storeu_si128(at, _mm_and_si128(_mm_loadu_si128(at), mask));
    }
#endif
    for (; x < width; ++x)
        toolbox::StorePixel32(row + 4 * x, toolbox::LoadPixel32(row + 4 * x) & kMask);
}

// A row of CMYK samples, four bytes a pixel, made into the pixels of a layer in place: each colour is what is left
// of white under its ink and the black ink, (255 - ink) x (255 - black) / 255, rounded.
void CmykToPixels(UInt8* row, long width, bool inverted)
{
    const auto left = [inverted](UInt8 sample) { return UInt32(inverted ? sample : 255 - sample); };
    const auto under = [](UInt32 white, UInt32 black) { return (white * black + 127) / 255; };
    for (long x = 0; x < width; ++x) {
        UInt8* at = row + 4 * x;
        const UInt32 black = left(at[3]);
        toolbox::StorePixel32(
            at, toolbox::Pixel32(under(left(at[0]), black), under(left(at[1]), black), under(left(at[2]), black)));
    }
}

// Decodes rows until the image or the rows end, kRowsAtOnce at a time; rows past height go to spare.
bool Decode(Decoder& decoder, const std::vector<UInt8>& bytes, UInt8* base, long rowBytes, long height, UInt8* spare)
{
    if (setjmp(decoder.failed))
        return false;
    if (!StartOutput(decoder, bytes, PixelWordSpace(), 4))
        return false;
    jpeg_start_decompress(&decoder.info);
    const long width = long(decoder.info.output_width);
    while (decoder.info.output_scanline < decoder.info.output_height && !decoder.cutShort) {
        const long y = long(decoder.info.output_scanline);
        JSAMPROW rows[kRowsAtOnce];
        const long count = y < height ? std::min<long>(kRowsAtOnce, height - y) : 1;
        for (long n = 0; n < count; ++n)
            rows[n] = y < height ? base + (y + n) * rowBytes : spare;
        const long read = long(jpeg_read_scanlines(&decoder.info, rows, JDIMENSION(count)));
        for (long n = 0; y < height && n < read; ++n) {
            if (decoder.cmyk)
                CmykToPixels(rows[n], width, decoder.inverted);
            else
                ClearTopBytes(rows[n], width);
        }
    }
    if (decoder.cutShort)
        return false;
    jpeg_finish_decompress(&decoder.info);
    return !decoder.cutShort;
}

JpegSize SizeOrFailure(const std::vector<UInt8>& bytes, bool toTheEnd)
{
    Decoder decoder;
    JpegSize size;
    if (bytes.empty() || !HeaderSize(decoder, bytes, toTheEnd, size))
        PictFailure(kErrBadImageBlock, kMsgBadJPEG);
    return size;
}

} // namespace

JpegSize ReadJpegSize(const std::vector<UInt8>& bytes)
{
    return SizeOrFailure(bytes, true);
}

void DecodeJpeg(const std::vector<UInt8>& bytes, UInt8* base, long rowBytes, long width, long height)
{
    // Data that ends before the end-of-image marker is told by the decoder itself, which stops at its end: the
    // scans are not walked once more to find it.
    const JpegSize size = SizeOrFailure(bytes, false);
    if (width < size.width) {
        // A narrower target: the rows are decoded whole into rows of their own, then cut.
        std::vector<UInt8> rows(size_t(size.width) * 4 * size_t(std::min(height, size.height)));
        DecodeJpeg(bytes, rows.data(), size.width * 4, size.width, std::min(height, size.height));
        for (long y = 0; y < std::min(height, size.height); ++y)
            std::copy_n(rows.data() + size_t(y) * size_t(size.width) * 4, size_t(std::min(width, size.width)) * 4,
                base + y * rowBytes);
        return;
    }
    std::vector<UInt8> spare(size_t(size.width) * 4);
    Decoder decoder;
    if (!Decode(decoder, bytes, base, rowBytes, height, spare.data()))
        PictFailure(kErrBadImageBlock, kMsgBadJPEG);
}
