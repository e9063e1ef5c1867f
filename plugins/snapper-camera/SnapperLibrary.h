/*
 * Drives a Snapper board through flat C-style calls, grouped by prefix into base, serial, image,
 * display and board entries. Most calls take a handle first and report through the returned
 * ASLStatus. That one word can carry both an error and an answer, so a caller has to test it for
 * an error before using its value. BytesWaiting in the serial code shows the pattern: FailASLError
 * first, then the low 16 bits as the number. Buffers, regions and level arrays belong to the
 * caller and are passed as plain pointers.
 */
#pragma once

// The Snapper board library's entries as the plug-in calls them: each a stub that finds its entry in "ASLsnapper"
// on its first call (MCallCFM); the image table the library exports.

#include "cameras/SnapperBoard.h"

// The library's image table (Pimage_array).
void** SnapperImageTable();

ASLStatus ASL_err_set_reporting(std::uint32_t mode, ASLErrorReporter reporter);
// There is no out-parameter here or in the other create calls, so the returned status is the one
// place a new handle can come back. Test it for an error before using it as a handle.
ASLStatus BASE_create(std::uint32_t flags);
ASLStatus BASE_destroy(ASLHandle base);
ASLStatus BASE_get_parameter(ASLHandle base, std::uint32_t parameter);
ASLStatus BASE_get_property(ASLHandle base, const char* name, char* text, std::uint32_t length);
// count goes in as the number of bytes to send and is passed by address, so it must be a variable
// the caller can let the library write to.
ASLStatus BASE_serial_transmit_buffer(
    ASLHandle base, const std::uint8_t* bytes, std::uint32_t* count, std::uint32_t milliseconds);
// Error and answer share the result: after the error check the serial code keeps status & 0xFFFF
// as the value.
ASLStatus BASE_serial_get_parameter(ASLHandle base, std::uint32_t parameter);
// On entry count is the room in buffer, on return the number of bytes delivered. That can be less
// than asked for, so compare count before using the buffer.
ASLStatus BASE_serial_receive_buffer(
    ASLHandle base, std::uint8_t* buffer, std::uint32_t* count, std::uint32_t milliseconds);
ASLStatus BASE_serial_set_parameter(ASLHandle base, std::uint32_t parameter, std::uint32_t value);
ASLStatus BASE_set_timer(ASLHandle base, std::uint32_t timer, std::uint32_t value);
ASLStatus TMG_image_create();
ASLStatus TMG_image_set_flags(ASLHandle image, std::uint32_t flag, std::uint32_t on);
ASLStatus TMG_image_set_ptr(ASLHandle image, std::uint32_t which, void* data);
void* TMG_image_get_ptr(ASLHandle image, std::uint32_t which);
ASLStatus TMG_image_free_data(ASLHandle image);
ASLStatus TMG_image_destroy(ASLHandle image);
ASLStatus TMG_display_create();
ASLStatus TMG_display_init(ASLHandle display, PixMapHandle pixels);
ASLStatus TMG_display_set_ROI(ASLHandle display, std::uint32_t which, const ASLROI* roi);
ASLStatus TMG_display_image(ASLHandle display, ASLHandle image, std::uint32_t mode);
ASLStatus TMG_display_destroy(ASLHandle display);
ASLStatus DIG16_initialize(ASLHandle snapper, std::uint32_t cameraType, std::uint32_t flags);
ASLStatus DIG16_get_parameter(ASLHandle snapper, std::uint32_t parameter);
ASLStatus DIG16_set_parameter(ASLHandle snapper, std::uint32_t parameter, std::uint32_t value);
ASLStatus DIG16_set_capture(ASLHandle snapper, std::uint32_t mode);
ASLStatus DIG16_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi);
ASLStatus DIG16_get_ROI(ASLHandle snapper, ASLROI* roi);
ASLStatus DIG16_set_active_area(ASLHandle snapper, ASLROI* roi);
ASLStatus DIG16_get_active_area(ASLHandle snapper, ASLROI* roi);
ASLStatus DIG16_set_image(ASLHandle snapper, ASLHandle image);
ASLStatus DIG16_capture_to_image(ASLHandle snapper, ASLHandle image, std::uint32_t mode);
ASLStatus DIG16_get_capture_status(ASLHandle snapper, std::uint32_t mode);
ASLStatus DIG16_read_dig16_reg(ASLHandle snapper, std::uint32_t reg);
ASLStatus DIG16_get_LUT_max_addr(ASLHandle snapper);
ASLStatus DIG16_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t first, const std::uint16_t* table);
ASLStatus DIG16_get_data_width(ASLHandle snapper, std::uint32_t which);
ASLStatus DIG16_set_image_data_width(ASLHandle snapper, std::uint32_t bits);
ASLStatus DIG16_set_format(ASLHandle snapper, std::uint32_t bytes, std::uint32_t format);
ASLStatus DIG16_set_mplus_ctrl(ASLHandle snapper, std::uint32_t control);
ASLStatus DIG16_set_ROI_rounding(ASLHandle snapper, std::uint32_t x, std::uint32_t y);
ASLStatus DIG16_set_timer(ASLHandle snapper, std::uint32_t timer, std::uint32_t microseconds, std::uint32_t flags);
ASLStatus DIG16_set_C4742_ctrl(ASLHandle snapper, std::uint32_t word);
ASLStatus DIG16_set_X1400_ctrl(ASLHandle snapper, std::uint32_t word);
ASLStatus DIG16_set_data_stream_ctrl(ASLHandle snapper, std::uint32_t control);
ASLStatus DIG16_set_camera_info(ASLHandle snapper, std::uint32_t info, std::uint32_t flags, std::uint32_t topBit);
ASLStatus DIG16_set_trigger(ASLHandle snapper, std::uint32_t trigger);
ASLStatus DIG16_set_clk(ASLHandle snapper, std::uint32_t clock, std::uint32_t flags);
ASLStatus DIG16_set_ctrl_io(ASLHandle snapper, std::uint32_t lines);
ASLStatus DIG16_set_comms(ASLHandle snapper, std::uint32_t comms);
ASLStatus SNP24_initialize(ASLHandle snapper, std::uint32_t standard);
// The word is a ready-made bit pattern, not the sync's number: the Snapper-24 grabber sends 12 for
// sync 1 and 0x110004 for sync 5.
ASLStatus SNP24_set_sync(ASLHandle snapper, std::uint32_t word);
ASLStatus SNP24_get_levels(ASLHandle snapper, std::uint8_t* levels);
// Levels travel as bytes of four units a step: 43, 25 and 21 steps go out as 172, 100 and 84. The
// array is not const, unlike the table of SNP24_set_LUTs.
ASLStatus SNP24_set_levels(ASLHandle snapper, std::uint32_t count, std::uint8_t* levels);
// Besides choosing a trigger (0x2000 or 0x4000), this word drives the Coolview's integration line:
// 0x10000 at the start of a long exposure and 0x8000 at its end.
ASLStatus SNP24_set_trigger(ASLHandle snapper, std::uint32_t word);
ASLStatus SNP24_set_capture(ASLHandle snapper, std::uint32_t word);
ASLStatus SNP24_get_ROI_max(ASLHandle snapper, ASLROI* roi);
ASLStatus SNP24_set_format(ASLHandle snapper, std::uint32_t input, std::uint32_t image);
ASLStatus SNP24_set_ROI(ASLHandle snapper, std::uint32_t which, const ASLROI* roi);
ASLStatus SNP24_set_image(ASLHandle snapper, ASLHandle image);
ASLStatus SNP24_capture(ASLHandle snapper, std::uint32_t mode);
// A question put through the status word: polling loops must tell a plain answer from an error.
ASLStatus SNP24_is_capture_complete(ASLHandle snapper);
ASLStatus SNP24_is_sequence_mode(ASLHandle snapper);
ASLStatus SNP24_is_data_ready(ASLHandle snapper);
ASLStatus SNP24_is_field1_captured(ASLHandle snapper);
ASLStatus SNP24_is_field1_incoming(ASLHandle snapper);
ASLStatus SNP24_read_video_data(ASLHandle snapper, ASLHandle image, std::uint32_t mode);
ASLStatus SNP24_set_LUTs(ASLHandle snapper, std::uint32_t which, std::uint32_t count, const std::uint8_t* table);
ASLStatus SNP24_get_active_area(ASLHandle snapper, std::int16_t* area);
// Takes the same array of 16-bit numbers that SNP24_get_active_area fills, so an area that was
// read can be written back unchanged.
ASLStatus SNP24_set_active_area(ASLHandle snapper, const std::int16_t* area);
ASLStatus SNP24_set_pix_per_line(ASLHandle snapper, std::uint32_t samples);
ASLStatus TMG_image_malloc_a_strip(ASLHandle image);
ASLStatus OS_set_timeout(ASLHandle base, std::uint32_t milliseconds, std::uint32_t which);
