#pragma once

// The Snapper board library ("ASLsnapper") as its callers see it: the entries of its BASE_ (boards, properties,
// serial port), TMG_ (image and display objects), DIG16_ (the DIG-16 board) and ASL_ (error reporting) families,
// the region of interest and the status word. The library is loaded by name at run time; nothing here links
// against it.
//
// Every entry answers a 32-bit status word: bits 16-23 hold an error number (0 for success), the low 16 bits the
// handle of an object made or the value asked for.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstdint>

extern "C" {

typedef std::uint32_t ASLStatus;
typedef std::uint32_t ASLHandle;

// {x, y, width, height} of a region, in board pixels.
struct ASLROI {
    std::int16_t x, y, width, height;
};

// Called with the library function's name, its status and a message text for every error the library raises
// while reporting is on.
typedef void (*ASLErrorReporter)(const char* function, ASLStatus status, const char* message);

typedef ASLStatus ASL_err_set_reportingProc(std::uint32_t mode, ASLErrorReporter reporter);

typedef ASLStatus BASE_createProc(std::uint32_t flags);
typedef ASLStatus BASE_destroyProc(ASLHandle base);
typedef ASLStatus BASE_get_parameterProc(ASLHandle base, std::uint32_t parameter);
// The property's text, zero-terminated, cut to length - 1 bytes.
typedef ASLStatus BASE_get_propertyProc(ASLHandle base, const char* name, char* text, std::uint32_t length);
typedef ASLStatus BASE_serial_transmit_bufferProc(
    ASLHandle base, const std::uint8_t* bytes, std::uint32_t* count, std::uint32_t milliseconds);
typedef ASLStatus BASE_serial_get_parameterProc(ASLHandle base, std::uint32_t parameter);
// Reads up to *count bytes within the time; *count becomes the number read. None at all is a time-out.
typedef ASLStatus BASE_serial_receive_bufferProc(
    ASLHandle base, std::uint8_t* buffer, std::uint32_t* count, std::uint32_t milliseconds);
typedef ASLStatus BASE_serial_set_parameterProc(ASLHandle base, std::uint32_t parameter, std::uint32_t value);
typedef ASLStatus BASE_set_timerProc(ASLHandle base, std::uint32_t timer, std::uint32_t value);

typedef ASLStatus TMG_image_createProc();
typedef ASLStatus TMG_image_set_flagsProc(ASLHandle image, std::uint32_t flag, std::uint32_t on);
typedef ASLStatus TMG_image_set_ptrProc(ASLHandle image, std::uint32_t which, void* data);
typedef void* TMG_image_get_ptrProc(ASLHandle image, std::uint32_t which);
typedef ASLStatus TMG_image_free_dataProc(ASLHandle image);
typedef ASLStatus TMG_image_destroyProc(ASLHandle image);
typedef ASLStatus TMG_display_createProc();
typedef ASLStatus TMG_display_initProc(ASLHandle display, PixMapHandle pixels);
typedef ASLStatus TMG_display_set_ROIProc(ASLHandle display, std::uint32_t which, const ASLROI* roi);
typedef ASLStatus TMG_display_imageProc(ASLHandle display, ASLHandle image, std::uint32_t mode);
typedef ASLStatus TMG_display_destroyProc(ASLHandle display);

typedef ASLStatus DIG16_initializeProc(ASLHandle snapper, std::uint32_t cameraType, std::uint32_t flags);
typedef ASLStatus DIG16_get_parameterProc(ASLHandle snapper, std::uint32_t parameter);
typedef ASLStatus DIG16_set_parameterProc(ASLHandle snapper, std::uint32_t parameter, std::uint32_t value);
typedef ASLStatus DIG16_set_captureProc(ASLHandle snapper, std::uint32_t mode);
typedef ASLStatus DIG16_set_ROIProc(ASLHandle snapper, std::uint32_t which, const ASLROI* roi);
typedef ASLStatus DIG16_get_ROIProc(ASLHandle snapper, ASLROI* roi);
typedef ASLStatus DIG16_set_active_areaProc(ASLHandle snapper, ASLROI* roi);
typedef ASLStatus DIG16_get_active_areaProc(ASLHandle snapper, ASLROI* roi);
typedef ASLStatus DIG16_set_imageProc(ASLHandle snapper, ASLHandle image);
typedef ASLStatus DIG16_capture_to_imageProc(ASLHandle snapper, ASLHandle image, std::uint32_t mode);
typedef ASLStatus DIG16_get_capture_statusProc(ASLHandle snapper, std::uint32_t mode);
typedef ASLStatus DIG16_read_dig16_regProc(ASLHandle snapper, std::uint32_t reg);
typedef ASLStatus DIG16_get_LUT_max_addrProc(ASLHandle snapper);
// Loads entries 0 .. DIG16_get_LUT_max_addr - 1 from the table.
typedef ASLStatus DIG16_set_LUTsProc(
    ASLHandle snapper, std::uint32_t which, std::uint32_t first, const std::uint16_t* table);
typedef ASLStatus DIG16_get_data_widthProc(ASLHandle snapper, std::uint32_t which);
typedef ASLStatus DIG16_set_image_data_widthProc(ASLHandle snapper, std::uint32_t bits);
typedef ASLStatus DIG16_set_formatProc(ASLHandle snapper, std::uint32_t bytes, std::uint32_t format);
typedef ASLStatus DIG16_set_mplus_ctrlProc(ASLHandle snapper, std::uint32_t control);
typedef ASLStatus DIG16_set_ROI_roundingProc(ASLHandle snapper, std::uint32_t x, std::uint32_t y);
typedef ASLStatus DIG16_set_timerProc(
    ASLHandle snapper, std::uint32_t timer, std::uint32_t microseconds, std::uint32_t flags);
typedef ASLStatus DIG16_set_C4742_ctrlProc(ASLHandle snapper, std::uint32_t word);
typedef ASLStatus DIG16_set_X1400_ctrlProc(ASLHandle snapper, std::uint32_t word);
typedef ASLStatus DIG16_set_data_stream_ctrlProc(ASLHandle snapper, std::uint32_t control);
typedef ASLStatus DIG16_set_camera_infoProc(
    ASLHandle snapper, std::uint32_t info, std::uint32_t flags, std::uint32_t topBit);
typedef ASLStatus DIG16_set_triggerProc(ASLHandle snapper, std::uint32_t trigger);
typedef ASLStatus DIG16_set_clkProc(ASLHandle snapper, std::uint32_t clock, std::uint32_t flags);
typedef ASLStatus DIG16_set_ctrl_ioProc(ASLHandle snapper, std::uint32_t lines);
typedef ASLStatus DIG16_set_commsProc(ASLHandle snapper, std::uint32_t comms);

// The Snapper-24 and Snapper-8 boards: the standard, sync, levels (four bytes), trigger and capture words, the
// formats, regions and video data, and the board's state answered as 1 (true) or 0.
typedef ASLStatus SNP24_initializeProc(ASLHandle snapper, std::uint32_t standard);
typedef ASLStatus SNP24_set_syncProc(ASLHandle snapper, std::uint32_t word);
typedef ASLStatus SNP24_get_levelsProc(ASLHandle snapper, std::uint8_t* levels);
typedef ASLStatus SNP24_set_levelsProc(ASLHandle snapper, std::uint32_t count, std::uint8_t* levels);
typedef ASLStatus SNP24_set_triggerProc(ASLHandle snapper, std::uint32_t word);
typedef ASLStatus SNP24_set_captureProc(ASLHandle snapper, std::uint32_t word);
typedef ASLStatus SNP24_get_ROI_maxProc(ASLHandle snapper, ASLROI* roi);
typedef ASLStatus SNP24_set_formatProc(ASLHandle snapper, std::uint32_t input, std::uint32_t image);
typedef ASLStatus SNP24_set_ROIProc(ASLHandle snapper, std::uint32_t which, const ASLROI* roi);
typedef ASLStatus SNP24_set_imageProc(ASLHandle snapper, ASLHandle image);
typedef ASLStatus SNP24_captureProc(ASLHandle snapper, std::uint32_t mode);
typedef ASLStatus SNP24_stateProc(ASLHandle snapper);
typedef ASLStatus SNP24_read_video_dataProc(ASLHandle snapper, ASLHandle image, std::uint32_t mode);
typedef ASLStatus SNP24_set_LUTsProc(
    ASLHandle snapper, std::uint32_t which, std::uint32_t count, const std::uint8_t* table);
typedef ASLStatus SNP24_get_active_areaProc(ASLHandle snapper, std::int16_t* area);
typedef ASLStatus SNP24_set_active_areaProc(ASLHandle snapper, const std::int16_t* area);
typedef ASLStatus SNP24_set_pix_per_lineProc(ASLHandle snapper, std::uint32_t samples);
typedef ASLStatus TMG_image_malloc_a_stripProc(ASLHandle image);
typedef ASLStatus OS_set_timeoutProc(ASLHandle base, std::uint32_t milliseconds, std::uint32_t which);

} // extern "C"

// Error numbers of the status word's bits 16-23.
enum : std::uint32_t {
    kASLErrBadHandle = 2,
    kASLErrBadParameter = 3,
    kASLErrNoMemory = 4,
    kASLErrTimeout = 12,
    kASLErrAborted = 13,
    kASLErrBusy = 14,
    kASLErrNoBoard = 61
};

// Board types (BASE_get_parameter 9, bits 3-7).
enum : std::uint8_t { kSnapper24Board = 176, kSnapper8Board = 184, kDIG16Board = 192 };

// Answers of DIG16_get_capture_status besides errors.
enum : std::uint32_t { kASLCaptureComplete = 1, kASLCaptureRunning = 2 };

// The status word of an error number.
constexpr ASLStatus ASLError(std::uint32_t number)
{
    return (number & 0xFF) << 16;
}

// The error number of a status word, 0 for success.
constexpr std::uint32_t ASLErrorOf(ASLStatus status)
{
    return (status >> 16) & 0xFF;
}
