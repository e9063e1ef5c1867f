/*
 * Forwards calls to the Snapper library, whose entries are found by name at run time and not by
 * the linker. Apart from SnapperImageTable, which fetches a data symbol, each function passes its
 * arguments to the entry of its own name and returns the result as it comes. The entry object is a
 * function-local static: it is built on the first call, under the language's guard against two
 * threads building it at once, and reused afterwards. No function here examines a status, so
 * callers have to pass it to FailASLError or read the value out of it themselves.
 */
#include "SnapperLibrary.h"

#include "shared/cameras/MCallCFM.h"

namespace {

// Every lookup in this file uses this name, the image table's included.
const char* const kSnapperLibrary = "ASLsnapper";

// Proc has to match the entry's real signature. The lookup goes by name alone, so a wrong type
// would compile and then pass the arguments wrongly.
template <typename Proc> using Entry = const MCallCFM<Proc>;

} // namespace

// The address is looked up once and kept, and that holds for a null result too: later calls return
// the same value without another lookup.
void** SnapperImageTable()
{
    static void** const table = static_cast<void**>(FindCameraLibraryEntry(kSnapperLibrary, "Pimage_array"));
    return table;
}

// UseErrorLog passes LogASLError here and DontUseErrorLog passes null, both with mode 1. The
// reporter is a plain pointer into the plug-in's code, so it has to be withdrawn before that code
// goes away.
ASLStatus ASL_err_set_reporting(std::uint32_t mode, ASLErrorReporter reporter)
{
    static Entry<ASL_err_set_reportingProc> entry(kSnapperLibrary, "ASL_err_set_reporting");
    return entry(mode, reporter);
}

// There is no output parameter, so the new handle can come back only in the returned word. The
// error bits therefore need testing before the word is used as a handle.
ASLStatus BASE_create(std::uint32_t flags)
{
    static Entry<BASE_createProc> entry(kSnapperLibrary, "BASE_create");
    return entry(flags);
}

// The handle is passed by value, so the caller's own copy still holds the old number afterwards
// and has to be reset there.
ASLStatus BASE_destroy(ASLHandle base)
{
    static Entry<BASE_destroyProc> entry(kSnapperLibrary, "BASE_destroy");
    return entry(base);
}

// The value arrives in the returned word itself; BoardName, for example, asks for parameter 9 and
// masks the result with 0xF8.
ASLStatus BASE_get_parameter(ASLHandle base, std::uint32_t parameter)
{
    static Entry<BASE_get_parameterProc> entry(kSnapperLibrary, "BASE_get_parameter");
    return entry(base, parameter);
}

// The length is the size of the caller's buffer in bytes; LogSnapperInfo passes 256 for its
// 256-character array.
ASLStatus BASE_get_property(ASLHandle base, const char* name, char* text, std::uint32_t length)
{
    static Entry<BASE_get_propertyProc> entry(kSnapperLibrary, "BASE_get_property");
    return entry(base, name, text, length);
}

// The count goes by pointer, so the library can change the caller's variable. Set it afresh before
// each transfer and don't rely on the earlier value.
ASLStatus BASE_serial_transmit_buffer(
    ASLHandle base, const std::uint8_t* bytes, std::uint32_t* count, std::uint32_t milliseconds)
{
    static Entry<BASE_serial_transmit_bufferProc> entry(kSnapperLibrary, "BASE_serial_transmit_buffer");
    return entry(base, bytes, count, milliseconds);
}

ASLStatus BASE_serial_get_parameter(ASLHandle base, std::uint32_t parameter)
{
    static Entry<BASE_serial_get_parameterProc> entry(kSnapperLibrary, "BASE_serial_get_parameter");
    return entry(base, parameter);
}

// No separate buffer size is passed, so the number in count is all the library learns about the
// room available. It must not exceed the buffer when the call is made.
ASLStatus BASE_serial_receive_buffer(
    ASLHandle base, std::uint8_t* buffer, std::uint32_t* count, std::uint32_t milliseconds)
{
    static Entry<BASE_serial_receive_bufferProc> entry(kSnapperLibrary, "BASE_serial_receive_buffer");
    return entry(base, buffer, count, milliseconds);
}

// The timer comes first and its value second; OS_set_timeout has them the other way round, and
// since both are 32-bit integers the compiler accepts a swap.
ASLStatus BASE_set_timer(ASLHandle base, std::uint32_t timer, std::uint32_t value)
{
    static Entry<BASE_set_timerProc> entry(kSnapperLibrary, "BASE_set_timer");
    return entry(base, timer, value);
}

ASLStatus BASE_serial_set_parameter(ASLHandle base, std::uint32_t parameter, std::uint32_t value)
{
    static Entry<BASE_serial_set_parameterProc> entry(kSnapperLibrary, "BASE_serial_set_parameter");
    return entry(base, parameter, value);
}

// As with BASE_create, the handle can come back only in the returned word, which has to be tested
// for an error first.
ASLStatus TMG_image_create()
{
    static Entry<TMG_image_createProc> entry(kSnapperLibrary, "TMG_image_create");
    return entry();
}

ASLStatus TMG_image_set_flags(ASLHandle image, std::uint32_t flag, std::uint32_t on)
{
    static Entry<TMG_image_set_flagsProc> entry(kSnapperLibrary, "TMG_image_set_flags");
    return entry(image, flag, on);
}

// The data pointer is untyped, so the compiler can't check that the pixels behind it have the
// depth the image expects.
ASLStatus TMG_image_set_ptr(ASLHandle image, std::uint32_t which, void* data)
{
    static Entry<TMG_image_set_ptrProc> entry(kSnapperLibrary, "TMG_image_set_ptr");
    return entry(image, which, data);
}

// Returns a bare pointer and not a status word, so FailASLError can't be applied to the result.
void* TMG_image_get_ptr(ASLHandle image, std::uint32_t which)
{
    static Entry<TMG_image_get_ptrProc> entry(kSnapperLibrary, "TMG_image_get_ptr");
    return entry(image, which);
}

// Needs a live image handle, so where both are called it has to come before TMG_image_destroy.
ASLStatus TMG_image_free_data(ASLHandle image)
{
    static Entry<TMG_image_free_dataProc> entry(kSnapperLibrary, "TMG_image_free_data");
    return entry(image);
}

ASLStatus TMG_image_destroy(ASLHandle image)
{
    static Entry<TMG_image_destroyProc> entry(kSnapperLibrary, "TMG_image_destroy");
    return entry(image);
}

ASLStatus TMG_display_create()
{
    static Entry<TMG_display_createProc> entry(kSnapperLibrary, "TMG_display_create");
    return entry();
}

// A PixMapHandle is a QuickDraw handle, that is, a pointer to a master pointer. It is handed on as
// it stands, and the pixels are not locked here.
ASLStatus TMG_display_init(ASLHandle display, PixMapHandle pixels)
{
    static Entry<TMG_display_initProc> entry(kSnapperLibrary, "TMG_display_init");
    return entry(display, pixels);
}

// The region is given by origin and size, not by edges: a rectangle from left 10 to right 110
// needs width 100, which RectToASLROI works out.
ASLStatus TMG_display_set_ROI(ASLHandle display, std::uint32_t which, const ASLROI* roi)
{
    static Entry<TMG_display_set_ROIProc> entry(kSnapperLibrary, "TMG_display_set_ROI");
    return entry(display, which, roi);
}

// Display and image have the same handle type, so swapping them compiles; the display comes first.
ASLStatus TMG_display_image(ASLHandle display, ASLHandle image, std::uint32_t mode)
{
    static Entry<TMG_display_imageProc> entry(kSnapperLibrary, "TMG_display_image");
    return entry(display, image, mode);
}

ASLStatus TMG_display_destroy(ASLHandle display)
{
    static Entry<TMG_display_destroyProc> entry(kSnapperLibrary, "TMG_display_destroy");
    return entry(display);
}

// The camera type is given at initialisation, where SNP24_initialize takes a standard and no
// flags.
ASLStatus DIG16_initialize(ASLHandle snapper, std::uint32_t cameraType, std::uint32_t flags)
{
    static Entry<DIG16_initializeProc> entry(kSnapperLibrary, "DIG16_initialize");
    return entry(snapper, cameraType, flags);
}

ASLStatus DIG16_get_parameter(ASLHandle snapper, std::uint32_t parameter)
{
    static Entry<DIG16_get_parameterProc> entry(kSnapperLibrary, "DIG16_get_parameter");
    return entry(snapper, parameter);
}

ASLStatus DIG16_set_parameter(ASLHandle snapper, std::uint32_t parameter, std::uint32_t value)
{
    static Entry<DIG16_set_parameterProc> entry(kSnapperLibrary, "DIG16_set_parameter");
    return entry(snapper, parameter, value);
}

ASLStatus DIG16_set_capture(ASLHandle snapper, std::uint32_t mode)
{
    static Entry<DIG16_set_captureProc> entry(kSnapperLibrary, "DIG16_set_capture");
    return entry(snapper, mode);
}

// Takes a selector that DIG16_get_ROI lacks, so the two are not mirror images: the getter can't be
// told which region to report.
ASLStatus DIG16_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi)
{
    static Entry<DIG16_set_ROIProc> entry(kSnapperLibrary, "DIG16_set_ROI");
    return entry(snapper, which, roi);
}

ASLStatus DIG16_get_ROI(ASLHandle snapper, ASLROI* roi)
{
    static Entry<DIG16_get_ROIProc> entry(kSnapperLibrary, "DIG16_get_ROI");
    return entry(snapper, roi);
}

// The region is not const, unlike the one for DIG16_set_ROI, so the library may write to it. Pass
// a copy if the original values are still needed.
ASLStatus DIG16_set_active_area(ASLHandle snapper, ASLROI* roi)
{
    static Entry<DIG16_set_active_areaProc> entry(kSnapperLibrary, "DIG16_set_active_area");
    return entry(snapper, roi);
}

ASLStatus DIG16_get_active_area(ASLHandle snapper, ASLROI* roi)
{
    static Entry<DIG16_get_active_areaProc> entry(kSnapperLibrary, "DIG16_get_active_area");
    return entry(snapper, roi);
}

ASLStatus DIG16_set_image(ASLHandle snapper, ASLHandle image)
{
    static Entry<DIG16_set_imageProc> entry(kSnapperLibrary, "DIG16_set_image");
    return entry(snapper, image);
}

// Board first, image second; both are ASLHandle, so the compiler won't notice a swap.
ASLStatus DIG16_capture_to_image(ASLHandle snapper, ASLHandle image, std::uint32_t mode)
{
    static Entry<DIG16_capture_to_imageProc> entry(kSnapperLibrary, "DIG16_capture_to_image");
    return entry(snapper, image, mode);
}

// The answer shares the returned word with the error number, so test bits 16-23 before reading a
// capture state from it.
ASLStatus DIG16_get_capture_status(ASLHandle snapper, std::uint32_t mode)
{
    static Entry<DIG16_get_capture_statusProc> entry(kSnapperLibrary, "DIG16_get_capture_status");
    return entry(snapper, mode);
}

ASLStatus DIG16_read_dig16_reg(ASLHandle snapper, std::uint32_t reg)
{
    static Entry<DIG16_read_dig16_regProc> entry(kSnapperLibrary, "DIG16_read_dig16_reg");
    return entry(snapper, reg);
}

ASLStatus DIG16_get_LUT_max_addr(ASLHandle snapper)
{
    static Entry<DIG16_get_LUT_max_addrProc> entry(kSnapperLibrary, "DIG16_get_LUT_max_addr");
    return entry(snapper);
}

// The third argument is the first entry, not a count as in SNP24_set_LUTs, and the entries are 16
// bits wide, not 8. No length is passed, so the table must be as long as the library expects.
ASLStatus DIG16_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t first, const std::uint16_t* table)
{
    static Entry<DIG16_set_LUTsProc> entry(kSnapperLibrary, "DIG16_set_LUTs");
    return entry(snapper, which, first, table);
}

ASLStatus DIG16_get_data_width(ASLHandle snapper, std::uint32_t which)
{
    static Entry<DIG16_get_data_widthProc> entry(kSnapperLibrary, "DIG16_get_data_width");
    return entry(snapper, which);
}

// Counts in bits, whereas DIG16_set_format below counts in bytes: a value of 16 here corresponds
// to 2 there.
ASLStatus DIG16_set_image_data_width(ASLHandle snapper, std::uint32_t bits)
{
    static Entry<DIG16_set_image_data_widthProc> entry(kSnapperLibrary, "DIG16_set_image_data_width");
    return entry(snapper, bits);
}

ASLStatus DIG16_set_format(ASLHandle snapper, std::uint32_t bytes, std::uint32_t format)
{
    static Entry<DIG16_set_formatProc> entry(kSnapperLibrary, "DIG16_set_format");
    return entry(snapper, bytes, format);
}

ASLStatus DIG16_set_mplus_ctrl(ASLHandle snapper, std::uint32_t control)
{
    static Entry<DIG16_set_mplus_ctrlProc> entry(kSnapperLibrary, "DIG16_set_mplus_ctrl");
    return entry(snapper, control);
}

ASLStatus DIG16_set_ROI_rounding(ASLHandle snapper, std::uint32_t x, std::uint32_t y)
{
    static Entry<DIG16_set_ROI_roundingProc> entry(kSnapperLibrary, "DIG16_set_ROI_rounding");
    return entry(snapper, x, y);
}

// Takes microseconds, while the serial calls and OS_set_timeout take milliseconds: a time of 5 ms
// is 5000 here.
ASLStatus DIG16_set_timer(ASLHandle snapper, std::uint32_t timer, std::uint32_t microseconds, std::uint32_t flags)
{
    static Entry<DIG16_set_timerProc> entry(kSnapperLibrary, "DIG16_set_timer");
    return entry(snapper, timer, microseconds, flags);
}

// The control word is handed on whole, so the caller has to compose all of its bits and not just
// the ones that change.
ASLStatus DIG16_set_C4742_ctrl(ASLHandle snapper, std::uint32_t word)
{
    static Entry<DIG16_set_C4742_ctrlProc> entry(kSnapperLibrary, "DIG16_set_C4742_ctrl");
    return entry(snapper, word);
}

ASLStatus DIG16_set_data_stream_ctrl(ASLHandle snapper, std::uint32_t control)
{
    static Entry<DIG16_set_data_stream_ctrlProc> entry(kSnapperLibrary, "DIG16_set_data_stream_ctrl");
    return entry(snapper, control);
}

// The three values after the handle are all 32-bit integers, so their order is checked by nobody
// but the caller; topBit comes last.
ASLStatus DIG16_set_camera_info(ASLHandle snapper, std::uint32_t info, std::uint32_t flags, std::uint32_t topBit)
{
    static Entry<DIG16_set_camera_infoProc> entry(kSnapperLibrary, "DIG16_set_camera_info");
    return entry(snapper, info, flags, topBit);
}

ASLStatus DIG16_set_trigger(ASLHandle snapper, std::uint32_t trigger)
{
    static Entry<DIG16_set_triggerProc> entry(kSnapperLibrary, "DIG16_set_trigger");
    return entry(snapper, trigger);
}

ASLStatus DIG16_set_clk(ASLHandle snapper, std::uint32_t clock, std::uint32_t flags)
{
    static Entry<DIG16_set_clkProc> entry(kSnapperLibrary, "DIG16_set_clk");
    return entry(snapper, clock, flags);
}

ASLStatus DIG16_set_ctrl_io(ASLHandle snapper, std::uint32_t lines)
{
    static Entry<DIG16_set_ctrl_ioProc> entry(kSnapperLibrary, "DIG16_set_ctrl_io");
    return entry(snapper, lines);
}

ASLStatus DIG16_set_comms(ASLHandle snapper, std::uint32_t comms)
{
    static Entry<DIG16_set_commsProc> entry(kSnapperLibrary, "DIG16_set_comms");
    return entry(snapper, comms);
}

ASLStatus SNP24_initialize(ASLHandle snapper, std::uint32_t standard)
{
    static Entry<SNP24_initializeProc> entry(kSnapperLibrary, "SNP24_initialize");
    return entry(snapper, standard);
}

ASLStatus SNP24_set_sync(ASLHandle snapper, std::uint32_t word)
{
    static Entry<SNP24_set_syncProc> entry(kSnapperLibrary, "SNP24_set_sync");
    return entry(snapper, word);
}

// No length is passed, so the array has to be large enough for everything the library writes.
// SNP24_set_levels, in contrast, is told a count.
ASLStatus SNP24_get_levels(ASLHandle snapper, std::uint8_t* levels)
{
    static Entry<SNP24_get_levelsProc> entry(kSnapperLibrary, "SNP24_get_levels");
    return entry(snapper, levels);
}

ASLStatus SNP24_set_levels(ASLHandle snapper, std::uint32_t count, std::uint8_t* levels)
{
    static Entry<SNP24_set_levelsProc> entry(kSnapperLibrary, "SNP24_set_levels");
    return entry(snapper, count, levels);
}

ASLStatus SNP24_set_trigger(ASLHandle snapper, std::uint32_t word)
{
    static Entry<SNP24_set_triggerProc> entry(kSnapperLibrary, "SNP24_set_trigger");
    return entry(snapper, word);
}

ASLStatus SNP24_set_capture(ASLHandle snapper, std::uint32_t word)
{
    static Entry<SNP24_set_captureProc> entry(kSnapperLibrary, "SNP24_set_capture");
    return entry(snapper, word);
}

ASLStatus SNP24_get_ROI_max(ASLHandle snapper, ASLROI* roi)
{
    static Entry<SNP24_get_ROI_maxProc> entry(kSnapperLibrary, "SNP24_get_ROI_max");
    return entry(snapper, roi);
}

// Input format and image format are separate arguments of the same type, with the input first.
ASLStatus SNP24_set_format(ASLHandle snapper, std::uint32_t input, std::uint32_t image)
{
    static Entry<SNP24_set_formatProc> entry(kSnapperLibrary, "SNP24_set_format");
    return entry(snapper, input, image);
}

ASLStatus SNP24_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi)
{
    static Entry<SNP24_set_ROIProc> entry(kSnapperLibrary, "SNP24_set_ROI");
    return entry(snapper, which, roi);
}

ASLStatus SNP24_set_image(ASLHandle snapper, ASLHandle image)
{
    static Entry<SNP24_set_imageProc> entry(kSnapperLibrary, "SNP24_set_image");
    return entry(snapper, image);
}

ASLStatus SNP24_capture(ASLHandle snapper, std::uint32_t mode)
{
    static Entry<SNP24_captureProc> entry(kSnapperLibrary, "SNP24_capture");
    return entry(snapper, mode);
}

// The five SNP24_is_ queries share SNP24_stateProc, so a wrong entry name would still compile and
// would ask for a different state. The answer is a status word and not a bool: an error number
// also makes it non-zero, so test for errors before reading it as yes or no.
ASLStatus SNP24_is_capture_complete(ASLHandle snapper)
{
    static Entry<SNP24_stateProc> entry(kSnapperLibrary, "SNP24_is_capture_complete");
    return entry(snapper);
}

ASLStatus SNP24_is_sequence_mode(ASLHandle snapper)
{
    static Entry<SNP24_stateProc> entry(kSnapperLibrary, "SNP24_is_sequence_mode");
    return entry(snapper);
}

ASLStatus SNP24_is_data_ready(ASLHandle snapper)
{
    static Entry<SNP24_stateProc> entry(kSnapperLibrary, "SNP24_is_data_ready");
    return entry(snapper);
}

ASLStatus SNP24_is_field1_captured(ASLHandle snapper)
{
    static Entry<SNP24_stateProc> entry(kSnapperLibrary, "SNP24_is_field1_captured");
    return entry(snapper);
}

ASLStatus SNP24_is_field1_incoming(ASLHandle snapper)
{
    static Entry<SNP24_stateProc> entry(kSnapperLibrary, "SNP24_is_field1_incoming");
    return entry(snapper);
}

// As in DIG16_capture_to_image, the board precedes the image and both have the same handle type.
ASLStatus SNP24_read_video_data(ASLHandle snapper, ASLHandle image, std::uint32_t mode)
{
    static Entry<SNP24_read_video_dataProc> entry(kSnapperLibrary, "SNP24_read_video_data");
    return entry(snapper, image, mode);
}

// Here the third argument is a count of 8-bit entries, so a call can't be carried over from
// DIG16_set_LUTs by changing the prefix alone.
ASLStatus SNP24_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t count, const std::uint8_t* table)
{
    static Entry<SNP24_set_LUTsProc> entry(kSnapperLibrary, "SNP24_set_LUTs");
    return entry(snapper, which, count, table);
}

// The area is a bare array of 16-bit numbers, not an ASLROI as for the DIG-16. No length goes with
// it, so the caller has to provide room for the full area.
ASLStatus SNP24_get_active_area(ASLHandle snapper, std::int16_t* area)
{
    static Entry<SNP24_get_active_areaProc> entry(kSnapperLibrary, "SNP24_get_active_area");
    return entry(snapper, area);
}

// Takes the same kind of array that SNP24_get_active_area fills, here const, so the caller's
// values stay as they are.
ASLStatus SNP24_set_active_area(ASLHandle snapper, const std::int16_t* area)
{
    static Entry<SNP24_set_active_areaProc> entry(kSnapperLibrary, "SNP24_set_active_area");
    return entry(snapper, area);
}

ASLStatus SNP24_set_pix_per_line(ASLHandle snapper, std::uint32_t samples)
{
    static Entry<SNP24_set_pix_per_lineProc> entry(kSnapperLibrary, "SNP24_set_pix_per_line");
    return entry(snapper, samples);
}

ASLStatus TMG_image_malloc_a_strip(ASLHandle image)
{
    static Entry<TMG_image_malloc_a_stripProc> entry(kSnapperLibrary, "TMG_image_malloc_a_strip");
    return entry(image);
}

// Works on the base handle, not on a snapper handle, and takes the time before the selector.
ASLStatus OS_set_timeout(ASLHandle base, std::uint32_t milliseconds, std::uint32_t which)
{
    static Entry<OS_set_timeoutProc> entry(kSnapperLibrary, "OS_set_timeout");
    return entry(base, milliseconds, which);
}

ASLStatus DIG16_set_X1400_ctrl(ASLHandle snapper, std::uint32_t word)
{
    static Entry<DIG16_set_X1400_ctrlProc> entry(kSnapperLibrary, "DIG16_set_X1400_ctrl");
    return entry(snapper, word);
}
