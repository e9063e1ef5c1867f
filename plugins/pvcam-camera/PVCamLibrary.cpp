// The PVCAM entries the Photometrics grabber calls, each a stub that finds its entry in the "PVCAM" library on its
// first call (MCallCFM) and passes its arguments on.

#include "cameras/PVCamCamera.h"
#include "shared/cameras/MCallCFM.h"

namespace {

// Shared by all the stubs, so the library's name is written only once.
const char* const kLibrary = "PVCAM";

} // namespace

extern "C" {

// The static entry is constructed when control first reaches it and is reused by later calls.
// Taking its type from decltype of the global declaration keeps the signature in step with the
// header, but the quoted name is an ordinary string that the compiler cannot check. The other
// stubs follow the same pattern.
rs_bool pl_pvcam_init(void)
{
    static const MCallCFM<decltype(::pl_pvcam_init)> entry(kLibrary, "pl_pvcam_init");
    return entry();
}

// The counterpart of pl_pvcam_init, for when the library is no longer needed.
rs_bool pl_pvcam_uninit(void)
{
    static const MCallCFM<decltype(::pl_pvcam_uninit)> entry(kLibrary, "pl_pvcam_uninit");
    return entry();
}

// The version is written through the pointer and the result only tells whether that worked. The
// information dialog reads the number only after a true result.
rs_bool pl_pvcam_get_ver(uns16* version)
{
    static const MCallCFM<decltype(::pl_pvcam_get_ver)> entry(kLibrary, "pl_pvcam_get_ver");
    return entry(version);
}

// Gives the number of cameras; pl_cam_get_name then accepts the numbers from 0 up to one less than
// this.
rs_bool pl_cam_get_total(int16* total)
{
    static const MCallCFM<decltype(::pl_cam_get_total)> entry(kLibrary, "pl_cam_get_total");
    return entry(total);
}

// Here camera is a position in the list of cameras, not a handle from pl_cam_open. The caller
// supplies the room for the name.
rs_bool pl_cam_get_name(int16 camera, char* name)
{
    static const MCallCFM<decltype(::pl_cam_get_name)> entry(kLibrary, "pl_cam_get_name");
    return entry(camera, name);
}

// Takes a name obtained from pl_cam_get_name and writes the handle that the later calls for this
// camera need.
rs_bool pl_cam_open(char* name, int16* camera, int16 mode)
{
    static const MCallCFM<decltype(::pl_cam_open)> entry(kLibrary, "pl_cam_open");
    return entry(name, camera, mode);
}

// The handle must not be used for further calls once this has succeeded.
rs_bool pl_cam_close(int16 camera)
{
    static const MCallCFM<decltype(::pl_cam_close)> entry(kLibrary, "pl_cam_close");
    return entry(camera);
}

rs_bool pl_cam_check(int16 camera)
{
    static const MCallCFM<decltype(::pl_cam_check)> entry(kLibrary, "pl_cam_check");
    return entry(camera);
}

rs_bool pl_cam_get_diags(int16 camera)
{
    static const MCallCFM<decltype(::pl_cam_get_diags)> entry(kLibrary, "pl_cam_get_diags");
    return entry(camera);
}

// Returns the code itself and not a success flag, so its result must not be tested like that of
// the other entries.
int16 pl_error_code(void)
{
    static const MCallCFM<decltype(::pl_error_code)> entry(kLibrary, "pl_error_code");
    return entry();
}

// Turns a code from pl_error_code into text. No length is passed, so the caller's buffer must be
// large enough for the library's longest message.
rs_bool pl_error_message(int16 code, char* message)
{
    static const MCallCFM<decltype(::pl_error_message)> entry(kLibrary, "pl_error_message");
    return entry(code, message);
}

// The pointer is untyped: the parameter and the attribute together decide what is written, and the
// compiler cannot check that the caller's variable has the right size.
rs_bool pl_get_param(int16 camera, uns32 param, int16 attribute, void* value)
{
    static const MCallCFM<decltype(::pl_get_param)> entry(kLibrary, "pl_get_param");
    return entry(camera, param, attribute, value);
}

// The new value is passed by address, even when it is a single number, and its type has to suit
// the parameter.
rs_bool pl_set_param(int16 camera, uns32 param, void* value)
{
    static const MCallCFM<decltype(::pl_set_param)> entry(kLibrary, "pl_set_param");
    return entry(camera, param, value);
}

// Gives the number and the text of one choice of an enumerated parameter. Here length tells the
// library how much room text has.
rs_bool pl_get_enum_param(int16 camera, uns32 param, uns32 index, int32* value, char* text, uns32 length)
{
    static const MCallCFM<decltype(::pl_get_enum_param)> entry(kLibrary, "pl_get_enum_param");
    return entry(camera, param, index, value, text, length);
}

// Must have succeeded before pl_exp_setup_seq is used; pl_exp_uninit_seq is its counterpart.
rs_bool pl_exp_init_seq(void)
{
    static const MCallCFM<decltype(::pl_exp_init_seq)> entry(kLibrary, "pl_exp_init_seq");
    return entry();
}

rs_bool pl_exp_uninit_seq(void)
{
    static const MCallCFM<decltype(::pl_exp_uninit_seq)> entry(kLibrary, "pl_exp_uninit_seq");
    return entry();
}

// The region pointer leads to as many entries as regions says. The size written to bytes is what
// the buffer for pl_exp_start_seq must hold, so this call comes before the buffer is allocated.
rs_bool pl_exp_setup_seq(
    int16 camera, uns16 frames, uns16 regions, const rgn_type* region, int16 mode, uns32 exposure, uns32* bytes)
{
    static const MCallCFM<decltype(::pl_exp_setup_seq)> entry(kLibrary, "pl_exp_setup_seq");
    return entry(camera, frames, regions, region, mode, exposure, bytes);
}

// Returns while the exposure is still under way, so the frame buffer has to stay allocated until
// the readout has finished or been aborted.
rs_bool pl_exp_start_seq(int16 camera, void* frames)
{
    static const MCallCFM<decltype(::pl_exp_start_seq)> entry(kLibrary, "pl_exp_start_seq");
    return entry(camera, frames);
}

// The result tells whether the question could be answered; the progress of the exposure is in
// status, and bytes tells how much data has arrived.
rs_bool pl_exp_check_status(int16 camera, int16* status, uns32* bytes)
{
    static const MCallCFM<decltype(::pl_exp_check_status)> entry(kLibrary, "pl_exp_check_status");
    return entry(camera, status, bytes);
}

rs_bool pl_exp_abort(int16 camera, int16 state)
{
    static const MCallCFM<decltype(::pl_exp_abort)> entry(kLibrary, "pl_exp_abort");
    return entry(camera, state);
}

// Serial means along a row and parallel means across the rows, here and in the other geometry
// entries. The information dialog shows this size as item 13 and the parallel size as item 18.
rs_bool pl_ccd_get_ser_size(int16 camera, uns16* size)
{
    static const MCallCFM<decltype(::pl_ccd_get_ser_size)> entry(kLibrary, "pl_ccd_get_ser_size");
    return entry(camera, size);
}

rs_bool pl_ccd_get_par_size(int16 camera, uns16* size)
{
    static const MCallCFM<decltype(::pl_ccd_get_par_size)> entry(kLibrary, "pl_ccd_get_par_size");
    return entry(camera, size);
}

// CameraToSetupDialog enables the frame transfer box by this answer, and the information dialog
// shows it as yes or no.
rs_bool pl_ccd_get_frame_capable(int16 camera, rs_bool* capable)
{
    static const MCallCFM<decltype(::pl_ccd_get_frame_capable)> entry(kLibrary, "pl_ccd_get_frame_capable");
    return entry(camera, capable);
}

// The answer is one of several kinds, not a yes or no, and the set-up pane enables its MPP box for
// only one of them.
rs_bool pl_ccd_get_mpp_capable(int16 camera, int16* capable)
{
    static const MCallCFM<decltype(::pl_ccd_get_mpp_capable)> entry(kLibrary, "pl_ccd_get_mpp_capable");
    return entry(camera, capable);
}

rs_bool pl_ccd_set_pmode(int16 camera, int16 mode)
{
    static const MCallCFM<decltype(::pl_ccd_set_pmode)> entry(kLibrary, "pl_ccd_set_pmode");
    return entry(camera, mode);
}

rs_bool pl_ccd_set_clear_mode(int16 camera, int16 mode)
{
    static const MCallCFM<decltype(::pl_ccd_set_clear_mode)> entry(kLibrary, "pl_ccd_set_clear_mode");
    return entry(camera, mode);
}

rs_bool pl_ccd_set_clear_cycles(int16 camera, uns16 cycles)
{
    static const MCallCFM<decltype(::pl_ccd_set_clear_cycles)> entry(kLibrary, "pl_ccd_set_clear_cycles");
    return entry(camera, cycles);
}

// The temperature is in hundredths of a degree Celsius, as are the range and the set-point in the
// entries that follow.
rs_bool pl_ccd_get_tmp(int16 camera, int16* temperature)
{
    static const MCallCFM<decltype(::pl_ccd_get_tmp)> entry(kLibrary, "pl_ccd_get_tmp");
    return entry(camera, temperature);
}

// The high limit comes before the low one. CameraToSetupDialog compares the two to decide whether
// the set-point can be changed.
rs_bool pl_ccd_get_tmp_range(int16 camera, int16* high, int16* low)
{
    static const MCallCFM<decltype(::pl_ccd_get_tmp_range)> entry(kLibrary, "pl_ccd_get_tmp_range");
    return entry(camera, high, low);
}

rs_bool pl_ccd_get_tmp_setpoint(int16 camera, int16* setpoint)
{
    static const MCallCFM<decltype(::pl_ccd_get_tmp_setpoint)> entry(kLibrary, "pl_ccd_get_tmp_setpoint");
    return entry(camera, setpoint);
}

rs_bool pl_ccd_set_tmp_setpoint(int16 camera, int16 setpoint)
{
    static const MCallCFM<decltype(::pl_ccd_set_tmp_setpoint)> entry(kLibrary, "pl_ccd_set_tmp_setpoint");
    return entry(camera, setpoint);
}

// Takes no length, so the buffer needs room for CCD_NAME_LEN characters and the terminating zero,
// as in DoInfoDialog.
rs_bool pl_ccd_get_chip_name(int16 camera, char* name)
{
    static const MCallCFM<decltype(::pl_ccd_get_chip_name)> entry(kLibrary, "pl_ccd_get_chip_name");
    return entry(camera, name);
}

rs_bool pl_ccd_get_serial_num(int16 camera, uns16* number)
{
    static const MCallCFM<decltype(::pl_ccd_get_serial_num)> entry(kLibrary, "pl_ccd_get_serial_num");
    return entry(camera, number);
}

rs_bool pl_ccd_get_summing_well(int16 camera, rs_bool* present)
{
    static const MCallCFM<decltype(::pl_ccd_get_summing_well)> entry(kLibrary, "pl_ccd_get_summing_well");
    return entry(camera, present);
}

rs_bool pl_ccd_get_fwell_capacity(int16 camera, uns32* capacity)
{
    static const MCallCFM<decltype(::pl_ccd_get_fwell_capacity)> entry(kLibrary, "pl_ccd_get_fwell_capacity");
    return entry(camera, capacity);
}

rs_bool pl_ccd_get_cooling_mode(int16 camera, int16* mode)
{
    static const MCallCFM<decltype(::pl_ccd_get_cooling_mode)> entry(kLibrary, "pl_ccd_get_cooling_mode");
    return entry(camera, mode);
}

// This entry and the other geometry queries share one signature, which lets DoInfoDialog keep them
// in a table of function pointers.
rs_bool pl_ccd_get_prescan(int16 camera, uns16* pixels)
{
    static const MCallCFM<decltype(::pl_ccd_get_prescan)> entry(kLibrary, "pl_ccd_get_prescan");
    return entry(camera, pixels);
}

rs_bool pl_ccd_get_postscan(int16 camera, uns16* pixels)
{
    static const MCallCFM<decltype(::pl_ccd_get_postscan)> entry(kLibrary, "pl_ccd_get_postscan");
    return entry(camera, pixels);
}

rs_bool pl_ccd_get_premask(int16 camera, uns16* pixels)
{
    static const MCallCFM<decltype(::pl_ccd_get_premask)> entry(kLibrary, "pl_ccd_get_premask");
    return entry(camera, pixels);
}

rs_bool pl_ccd_get_postmask(int16 camera, uns16* pixels)
{
    static const MCallCFM<decltype(::pl_ccd_get_postmask)> entry(kLibrary, "pl_ccd_get_postmask");
    return entry(camera, pixels);
}

// The size is that of the light-sensitive pixel, while the matching dist entry gives the spacing
// from one pixel centre to the next.
rs_bool pl_ccd_get_pix_ser_size(int16 camera, uns16* nanometres)
{
    static const MCallCFM<decltype(::pl_ccd_get_pix_ser_size)> entry(kLibrary, "pl_ccd_get_pix_ser_size");
    return entry(camera, nanometres);
}

rs_bool pl_ccd_get_pix_ser_dist(int16 camera, uns16* nanometres)
{
    static const MCallCFM<decltype(::pl_ccd_get_pix_ser_dist)> entry(kLibrary, "pl_ccd_get_pix_ser_dist");
    return entry(camera, nanometres);
}

rs_bool pl_ccd_get_pix_par_size(int16 camera, uns16* nanometres)
{
    static const MCallCFM<decltype(::pl_ccd_get_pix_par_size)> entry(kLibrary, "pl_ccd_get_pix_par_size");
    return entry(camera, nanometres);
}

rs_bool pl_ccd_get_pix_par_dist(int16 camera, uns16* nanometres)
{
    static const MCallCFM<decltype(::pl_ccd_get_pix_par_dist)> entry(kLibrary, "pl_ccd_get_pix_par_dist");
    return entry(camera, nanometres);
}

// Needs no camera handle, unlike pl_dd_get_ver, which asks about the driver of one open camera.
rs_bool pl_ddi_get_ver(uns16* version)
{
    static const MCallCFM<decltype(::pl_ddi_get_ver)> entry(kLibrary, "pl_ddi_get_ver");
    return entry(version);
}

rs_bool pl_dd_get_ver(int16 camera, uns16* version)
{
    static const MCallCFM<decltype(::pl_dd_get_ver)> entry(kLibrary, "pl_dd_get_ver");
    return entry(camera, version);
}

rs_bool pl_shtr_set_open_mode(int16 camera, int16 mode)
{
    static const MCallCFM<decltype(::pl_shtr_set_open_mode)> entry(kLibrary, "pl_shtr_set_open_mode");
    return entry(camera, mode);
}

// Gives the number of entries in the speed table; pl_spdtab_set_num accepts numbers from 0 to one
// less than this.
rs_bool pl_spdtab_get_entries(int16 camera, int16* entries)
{
    static const MCallCFM<decltype(::pl_spdtab_get_entries)> entry(kLibrary, "pl_spdtab_get_entries");
    return entry(camera, entries);
}

// The bits, the pixel time and the highest gain belong to the chosen entry, so they have to be
// asked for again after this call.
rs_bool pl_spdtab_set_num(int16 camera, int16 number)
{
    static const MCallCFM<decltype(::pl_spdtab_set_num)> entry(kLibrary, "pl_spdtab_set_num");
    return entry(camera, number);
}

rs_bool pl_spdtab_get_bits(int16 camera, int16* bits)
{
    static const MCallCFM<decltype(::pl_spdtab_get_bits)> entry(kLibrary, "pl_spdtab_get_bits");
    return entry(camera, bits);
}

rs_bool pl_spdtab_get_time(int16 camera, uns16* nanoseconds)
{
    static const MCallCFM<decltype(::pl_spdtab_get_time)> entry(kLibrary, "pl_spdtab_get_time");
    return entry(camera, nanoseconds);
}

// Gains count from 1 up to the value from pl_spdtab_get_max_gain for the current speed.
rs_bool pl_spdtab_set_gain(int16 camera, int16 gain)
{
    static const MCallCFM<decltype(::pl_spdtab_set_gain)> entry(kLibrary, "pl_spdtab_set_gain");
    return entry(camera, gain);
}

rs_bool pl_spdtab_get_max_gain(int16 camera, int16* gain)
{
    static const MCallCFM<decltype(::pl_spdtab_get_max_gain)> entry(kLibrary, "pl_spdtab_get_max_gain");
    return entry(camera, gain);
}

} // extern "C"
