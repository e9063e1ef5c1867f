#include "JpegPixels.h"

#include "PictFormatGlobals.h"

#include "toolbox/base/PixelComponents.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The widest and tallest image a layer holds.
constexpr long kMostJpegSide = 32767;

struct Decoder {
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    std::jmp_buf failed {};
    bool cutShort = false;
};

[[noreturn]] void LeaveDecoding(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<Decoder*>(common->client_data)->failed, 1);
}

// Warnings are not shown; the one that tells of data ending early makes the image damaged.
void NoteMessage(j_common_ptr common, int level)
{
    if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<Decoder*>(common->client_data)->cutShort = true;
}

// Fills image; false when libjpeg found the data bad. No object with a destructor lives across the jump.
bool Decode(Decoder& decoder, const std::vector<UInt8>& bytes, JpegPixels& image, std::vector<UInt8>& row)
{
    if (setjmp(decoder.failed))
        return false;
    jpeg_mem_src(&decoder.info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&decoder.info);
    const long width = long(decoder.info.output_width), height = long(decoder.info.output_height);
    if (width < 1 || height < 1 || width > kMostJpegSide || height > kMostJpegSide
        || decoder.info.output_components != 3)
        return false;
    jpeg_start_decompress(&decoder.info);
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    row.resize(size_t(width) * 3);
    while (decoder.info.output_scanline < decoder.info.output_height && !decoder.cutShort) {
        const long y = long(decoder.info.output_scanline);
        JSAMPROW rows[1] = { row.data() };
        jpeg_read_scanlines(&decoder.info, rows, 1);
        UInt32* out = image.pixels.data() + size_t(y) * size_t(width);
        for (long x = 0; x < width; ++x)
            out[x] = toolbox::Pixel32(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    if (decoder.cutShort)
        return false;
    jpeg_finish_decompress(&decoder.info);
    return !decoder.cutShort;
}

} // namespace

JpegPixels DecodeJpeg(const std::vector<UInt8>& bytes)
{
    Decoder decoder;
    decoder.info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = LeaveDecoding;
    decoder.errors.emit_message = NoteMessage;
    decoder.info.client_data = &decoder;
    jpeg_create_decompress(&decoder.info);
    JpegPixels image;
    std::vector<UInt8> row;
    const bool decoded = !bytes.empty() && Decode(decoder, bytes, image, row);
    jpeg_destroy_decompress(&decoder.info);
    if (!decoded)
        PictFailure(kErrBadImageBlock, kMsgBadJPEG);
    return image;
}
