#pragma once

// The Photometrics camera library (PVCAM) as its callers see it: its C entries, types and constants, with the
// names, argument types and values of the vendor's published interface as far as the Photometrics grabber uses
// them. The library is loaded by name at run time; nothing links against it. Every entry but pl_error_code
// answers a boolean (0 failed: pl_error_code tells why).

#include <cstdint>

extern "C" {

typedef std::int8_t int8;
typedef std::uint8_t uns8;
typedef std::int16_t int16;
typedef std::uint16_t uns16;
typedef std::int32_t int32;
typedef std::uint32_t uns32;
typedef double flt64;
typedef std::uint16_t rs_bool;

enum : rs_bool { PV_FAIL = 0, PV_OK = 1 };
enum : int { CAM_NAME_LEN = 32, ERROR_MSG_LEN = 255, CCD_NAME_LEN = 17 };

// A region of the sensor, inclusive, in unbinned pixels, with its binning factors.
struct rgn_type {
    uns16 s1, s2, sbin;
    uns16 p1, p2, pbin;
};

// Parameter attributes and value types; a parameter id packs its type in bits 24-31.
enum : int16 { ATTR_CURRENT = 0, ATTR_COUNT = 1, ATTR_TYPE = 2, ATTR_MIN = 3, ATTR_MAX = 4, ATTR_AVAIL = 8 };
enum : uns16 {
    TYPE_INT16 = 1,
    TYPE_INT32 = 2,
    TYPE_FLT64 = 4,
    TYPE_UNS8 = 5,
    TYPE_UNS16 = 6,
    TYPE_UNS32 = 7,
    TYPE_ENUM = 9,
    TYPE_BOOLEAN = 11,
    TYPE_INT8 = 12,
    TYPE_CHAR_PTR = 13
};
enum : uns32 {
    PARAM_DD_VERSION = 0x06000002,
    PARAM_CHIP_NAME = 0x0D020081,
    PARAM_SERIAL_NUM = 0x060201FC,
    PARAM_GAIN_INDEX = 0x01020200,
    PARAM_CAM_FW_VERSION = 0x06020214,
    PARAM_HEAD_SER_NUM_ALPHA = 0x0D020215,
    PARAM_PCI_FW_VERSION = 0x06020216,
    PARAM_GAIN_MULT_FACTOR = 0x06020219
};

// Sequence statuses, exposure modes, shutter, clear and parallel clocking modes.
enum : int16 {
    READOUT_NOT_ACTIVE = 0,
    EXPOSURE_IN_PROGRESS = 1,
    READOUT_IN_PROGRESS = 2,
    READOUT_COMPLETE = 3,
    READOUT_FAILED = 4
};
enum : int16 { TIMED_MODE = 0, STROBED_MODE = 1, BULB_MODE = 2, TRIGGER_FIRST_MODE = 3 };
enum : int16 { OPEN_NEVER = 0, OPEN_PRE_EXPOSURE = 1, OPEN_PRE_SEQUENCE = 2 };
enum : int16 { CLEAR_NEVER = 0, CLEAR_PRE_EXPOSURE = 1, CLEAR_PRE_SEQUENCE = 2, CLEAR_POST_SEQUENCE = 3 };
enum : int16 { PMODE_NORMAL = 0, PMODE_FT = 1, PMODE_MPP = 2, PMODE_FT_MPP = 3, PMODE_ALT_NORMAL = 4 };
enum : int16 { MPP_UNKNOWN = 0, MPP_ALWAYS_OFF = 1, MPP_ALWAYS_ON = 2, MPP_SELECTABLE = 3 };
enum : int16 { OPEN_EXCLUSIVE = 0 };
// What an abort leaves the sensor doing.
enum : int16 { CCS_NO_CHANGE = 0, CCS_HALT = 1 };

rs_bool pl_pvcam_init(void);
rs_bool pl_pvcam_uninit(void);
rs_bool pl_pvcam_get_ver(uns16* version);
rs_bool pl_cam_get_total(int16* total);
rs_bool pl_cam_get_name(int16 camera, char* name);
rs_bool pl_cam_open(char* name, int16* camera, int16 mode);
rs_bool pl_cam_close(int16 camera);
rs_bool pl_cam_check(int16 camera);
rs_bool pl_cam_get_diags(int16 camera);
int16 pl_error_code(void);
rs_bool pl_error_message(int16 code, char* message);
rs_bool pl_get_param(int16 camera, uns32 param, int16 attribute, void* value);
rs_bool pl_set_param(int16 camera, uns32 param, void* value);
rs_bool pl_get_enum_param(int16 camera, uns32 param, uns32 index, int32* value, char* text, uns32 length);
rs_bool pl_exp_init_seq(void);
rs_bool pl_exp_uninit_seq(void);
rs_bool pl_exp_setup_seq(
    int16 camera, uns16 frames, uns16 regions, const rgn_type* region, int16 mode, uns32 exposure, uns32* bytes);
rs_bool pl_exp_start_seq(int16 camera, void* frames);
rs_bool pl_exp_check_status(int16 camera, int16* status, uns32* bytes);
rs_bool pl_exp_abort(int16 camera, int16 state);
rs_bool pl_ccd_get_ser_size(int16 camera, uns16* size);
rs_bool pl_ccd_get_par_size(int16 camera, uns16* size);
rs_bool pl_ccd_get_frame_capable(int16 camera, rs_bool* capable);
rs_bool pl_ccd_get_mpp_capable(int16 camera, int16* capable);
rs_bool pl_ccd_set_pmode(int16 camera, int16 mode);
rs_bool pl_ccd_set_clear_mode(int16 camera, int16 mode);
rs_bool pl_ccd_set_clear_cycles(int16 camera, uns16 cycles);
rs_bool pl_ccd_get_tmp(int16 camera, int16* temperature);
rs_bool pl_ccd_get_tmp_range(int16 camera, int16* high, int16* low);
rs_bool pl_ccd_get_tmp_setpoint(int16 camera, int16* setpoint);
rs_bool pl_ccd_set_tmp_setpoint(int16 camera, int16 setpoint);
rs_bool pl_ccd_get_chip_name(int16 camera, char* name);
rs_bool pl_ccd_get_serial_num(int16 camera, uns16* number);
rs_bool pl_ccd_get_summing_well(int16 camera, rs_bool* present);
rs_bool pl_ccd_get_fwell_capacity(int16 camera, uns32* capacity);
rs_bool pl_ccd_get_cooling_mode(int16 camera, int16* mode);
rs_bool pl_ccd_get_prescan(int16 camera, uns16* pixels);
rs_bool pl_ccd_get_postscan(int16 camera, uns16* pixels);
rs_bool pl_ccd_get_premask(int16 camera, uns16* pixels);
rs_bool pl_ccd_get_postmask(int16 camera, uns16* pixels);
rs_bool pl_ccd_get_pix_ser_size(int16 camera, uns16* nanometres);
rs_bool pl_ccd_get_pix_ser_dist(int16 camera, uns16* nanometres);
rs_bool pl_ccd_get_pix_par_size(int16 camera, uns16* nanometres);
rs_bool pl_ccd_get_pix_par_dist(int16 camera, uns16* nanometres);
rs_bool pl_ddi_get_ver(uns16* version);
rs_bool pl_dd_get_ver(int16 camera, uns16* version);
rs_bool pl_shtr_set_open_mode(int16 camera, int16 mode);
rs_bool pl_spdtab_get_entries(int16 camera, int16* entries);
rs_bool pl_spdtab_set_num(int16 camera, int16 number);
rs_bool pl_spdtab_get_bits(int16 camera, int16* bits);
rs_bool pl_spdtab_get_time(int16 camera, uns16* nanoseconds);
rs_bool pl_spdtab_set_gain(int16 camera, int16 gain);
rs_bool pl_spdtab_get_max_gain(int16 camera, int16* gain);

} // extern "C"
