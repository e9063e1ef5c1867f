// The simulated PVCAM library: the entries the Photometrics grabber calls, over the simulated sensor and the
// camera the tests script (SetPVCamModel). A sequence is written whole into the caller's buffer when it starts and
// is reported exposing until its frames' exposure time has passed, then complete; a hanging pl_exp_check_status
// keeps reporting it exposing. A status scripted for pl_exp_check_status is the status it reports; a status
// scripted for any other entry is the error code of its failure.

#include "PVCamCamera.h"
#include "SimulatedSensor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using simcamera::PVCamModel;

enum : uns16 { kOwnVersion = 0x0271, kDDIVersion = 0x0110, kDriverVersion = 0x0203 };
// Codes of the library's own refusals, which pl_error_code hands out. A scripted status, cut to
// int16, may stand in lastError in their place.
enum : int16 {
    kErrNotInitialised = 3001,
    kErrNoSuchCamera = 3002,
    kErrNotOpen = 3003,
    kErrBadValue = 3004,
    kErrBadRegion = 3005,
    kErrNotSetUp = 3006,
    kErrReadoutFailed = 3007,
    kErrReadOnly = 3008
};

// The one sequence the camera holds. Assigning Sequence() is how the library forgets it on
// opening, closing and set-up, so the defaults must go on meaning that nothing is set up, running
// or failed.
struct Sequence {
    uns16 frames = 0;
    // The corners are unbinned sensor pixels and belong to the region themselves, so s1 = 0 and s2
    // = 1391 span 1392 columns.
    rgn_type region = {};
    uns32 exposure = 0;
    uns32 bytes = 0;
    bool setUp = false;
    // Stays true once the sequence is complete, so that pl_exp_check_status goes on answering
    // READOUT_COMPLETE until an abort, a failure or a new sequence.
    bool running = false;
    bool failed = false;
    Clock::time_point start;
};

// The state the entries share. Each entry takes the lock before it looks at the state and keeps it
// until it returns; the helpers below get the Library by reference and count on that lock.
struct Library {
    std::mutex lock;
    // Each caller initialises the library once; it is released when the last one lets it go.
    int initialised = 0;
    int sequences = 0;
    int16 lastError = 0;
    bool open = false;
    // A copy of the scripted camera, taken when the first caller initialises. A model the tests
    // set later is seen only after the last caller has let go and someone initialises again.
    PVCamModel model;
    int16 pmode = PMODE_NORMAL, shutter = OPEN_PRE_EXPOSURE, clearMode = CLEAR_PRE_EXPOSURE;
    uns16 clearCycles = 2;
    int16 setpoint = -1000;
    // Speeds count from 0, gains from 1.
    int16 speed = 0, gain = 1;
    uns16 multiplication = 1;
    Sequence sequence;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

rs_bool Fail(Library& library, int16 code)
{
    library.lastError = code;
    return PV_FAIL;
}

// The scripted failure of this call of the entry, if any.
bool Scripted(Library& library, const char* entry)
{
    const long status = simcamera::TakeCall(entry);
    if (status == 0)
        return false;
    library.lastError = int16(status);
    return true;
}

// A call that needs the open camera; false with the library's error set.
bool Ready(Library& library, const char* entry, int16 camera)
{
    // The script is asked first, so a scripted failure wins even when the library is not
    // initialised or the camera not open.
    if (Scripted(library, entry))
        return false;
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    if (!library.open || camera != 0)
        return Fail(library, kErrNotOpen);
    return true;
}

// Declares library and hold in the entry's own scope, which is why it is not wrapped in a block:
// the lock then lasts until the entry returns, and library can be used after the macro. It fits
// once into a function.
#define PV_CAMERA_CALL(entry, camera)                                                                                  \
    Library& library = TheLibrary();                                                                                   \
    std::lock_guard<std::mutex> hold(library.lock);                                                                    \
    if (!Ready(library, entry, camera))                                                                                \
        return PV_FAIL;

// For entries that work without an open camera. It does not ask whether the library is initialised
// either; an entry that needs this tests it after the macro.
#define PV_LIBRARY_CALL(entry)                                                                                         \
    Library& library = TheLibrary();                                                                                   \
    std::lock_guard<std::mutex> hold(library.lock);                                                                    \
    if (Scripted(library, entry))                                                                                      \
        return PV_FAIL;

// Serves as an entry's last statement. T is deduced from both arguments, so they must agree
// exactly, hence the casts at the calls. A null pointer fails and leaves lastError as it was.
template <typename T> rs_bool Answer(T* out, T value)
{
    if (!out)
        return PV_FAIL;
    *out = value;
    return PV_OK;
}

int16 MaxGain(const Library& library)
{
    return library.model.speeds.empty() ? 1 : library.model.speeds[std::size_t(library.speed)].maxGain;
}

// A parameter's type and availability; 0 for one the camera does not know.
uns16 TypeOf(uns32 param)
{
    // The type code is the top byte of the identifier itself, so it needs no table and comes out
    // for unknown parameters too. Whether the camera has the parameter is for Available to say.
    return uns16(param >> 24);
}

// Both pl_get_param and pl_set_param ask here before they touch a value, so a parameter added to
// CurrentValue must be added here as well or it is refused.
bool Available(const Library& library, uns32 param)
{
    switch (param) {
    case PARAM_GAIN_MULT_FACTOR:
        return library.model.multiplicationGain;
    case PARAM_DD_VERSION:
    case PARAM_CHIP_NAME:
    case PARAM_SERIAL_NUM:
    case PARAM_GAIN_INDEX:
    case PARAM_CAM_FW_VERSION:
    case PARAM_HEAD_SER_NUM_ALPHA:
    case PARAM_PCI_FW_VERSION:
        return true;
    default:
        return false;
    }
}

// A double holds each of the 8, 16 and 32-bit integers exactly, so one return type serves all
// parameters, and WriteTyped then gives the value its proper width. Text is not answered here but
// in pl_get_param.
double CurrentValue(const Library& library, uns32 param)
{
    switch (param) {
    case PARAM_DD_VERSION:
        return kDriverVersion;
    case PARAM_SERIAL_NUM:
        return 4711;
    case PARAM_GAIN_INDEX:
        return library.gain;
    case PARAM_CAM_FW_VERSION:
        return 0x0105;
    case PARAM_PCI_FW_VERSION:
        return 12;
    case PARAM_GAIN_MULT_FACTOR:
        return library.multiplication;
    default:
        return 0;
    }
}

double MaxValue(const Library& library, uns32 param)
{
    switch (param) {
    case PARAM_GAIN_INDEX:
        return MaxGain(library);
    case PARAM_GAIN_MULT_FACTOR:
        return library.model.maxMultiplicationGain;
    default:
        return CurrentValue(library, param);
    }
}

// Writes no more bytes than the type has, since the caller's variable may be no wider. For a type
// not listed, such as TYPE_CHAR_PTR, nothing is written.
void WriteTyped(uns16 type, double value, void* out)
{
    switch (type) {
    case TYPE_INT16:
        *static_cast<int16*>(out) = int16(value);
        break;
    case TYPE_INT32:
    case TYPE_BOOLEAN:
        *static_cast<int32*>(out) = int32(value);
        break;
    case TYPE_FLT64:
        *static_cast<flt64*>(out) = value;
        break;
    case TYPE_UNS8:
        *static_cast<uns8*>(out) = uns8(value);
        break;
    case TYPE_UNS16:
        *static_cast<uns16*>(out) = uns16(value);
        break;
    case TYPE_UNS32:
    case TYPE_ENUM:
        *static_cast<uns32*>(out) = uns32(value);
        break;
    case TYPE_INT8:
        *static_cast<int8*>(out) = int8(value);
        break;
    default:
        break;
    }
}

// Reads what pl_set_param is given. A type not listed reads as 0, which the gain index refuses and
// the multiplication factor raises to 1.
double ReadTyped(uns16 type, const void* in)
{
    switch (type) {
    case TYPE_INT16:
        return *static_cast<const int16*>(in);
    case TYPE_UNS16:
        return *static_cast<const uns16*>(in);
    case TYPE_INT32:
        return *static_cast<const int32*>(in);
    case TYPE_UNS32:
        return *static_cast<const uns32*>(in);
    default:
        return 0;
    }
}

// Counts the binned pixels from first to last, both included, and drops a remainder too small for
// a whole bin: 0 to 9 at bin 4 gives 10 / 4 = 2. A zero bin or reversed corners give 0, which
// pl_exp_setup_seq refuses.
long Span(uns16 first, uns16 last, uns16 bin)
{
    return bin == 0 || last < first ? 0 : (long(last) - first + 1) / bin;
}

// The result is in microseconds. With exposure 0 in frame transfer, a frame gathers light while
// the one before it is read out, so frame 0 gets none and later ones get the read-out time.
// Otherwise 20 ms become 20000 for each frame.
std::uint64_t ExposureOfFrame(const Library& library, uns16 frame)
{
    if (library.sequence.exposure == 0 && (library.pmode & PMODE_FT))
        return frame == 0 ? 0 : library.model.readoutMicroseconds;
    return std::uint64_t(library.sequence.exposure) * 1000;
}

// The last noiseless frame, which a frame of the same region, exposure and gain copies as a camera's DMA would.
struct FrameCache {
    rgn_type region = {};
    std::uint64_t exposure = 0;
    int16 gain = 0;
    bool mosaic = false;
    std::vector<uns16> values;

    // Empty values mean that nothing is cached yet. The frame number is not compared, because
    // noiseless frames are taken to be alike whatever their number.
    bool Holds(const rgn_type& r, std::uint64_t e, int16 g, bool m) const
    {
        return !values.empty() && region.s1 == r.s1 && region.s2 == r.s2 && region.sbin == r.sbin
            && region.p1 == r.p1 && region.p2 == r.p2 && region.pbin == r.pbin && exposure == e && gain == g
            && mosaic == m;
    }
};

void WriteFrame(Library& library, uns16 frame, uns16* out, long width, long height)
{
    // Shared by all sequences and guarded by the library's lock, which pl_exp_start_seq holds
    // while the frames are written.
    static FrameCache cache;
    const rgn_type& r = library.sequence.region;
    const bool noise = simcamera::NoiseOn();
    // Taken before the cache is consulted, so that a copied frame uses up a number just as a
    // computed one does.
    const unsigned long number = simcamera::NextFrame();
    const std::uint64_t exposure = ExposureOfFrame(library, frame);
    const bool mosaic = library.model.mosaic;
    if (!noise && cache.Holds(r, exposure, library.gain, mosaic)) {
        std::copy(cache.values.begin(), cache.values.end(), out);
        return;
    }
    // A sample starts whole bins away from the region's corner: with s1 = 100 and sbin = 2, column
    // 3 starts at sensor column 106.
    for (long j = 0; j < height; ++j)
        for (long i = 0; i < width; ++i)
            out[j * width + i] = simcamera::BinnedSample(
                r.s1 + i * r.sbin, r.p1 + j * r.pbin, r.sbin, r.pbin, mosaic, number, exposure, library.gain, noise);
    // A noisy frame is not kept, since a copy would repeat its noise.
    if (!noise) {
        cache.region = r, cache.exposure = exposure, cache.gain = library.gain, cache.mosaic = mosaic;
        cache.values.assign(out, out + width * height);
    }
}

// Lays the frames end to end. out counts 16-bit samples, so frame n starts at n * width * height,
// and the buffer must hold the bytes that pl_exp_setup_seq reported.
void WriteFrames(Library& library, uns16* out)
{
    const rgn_type& r = library.sequence.region;
    const long width = Span(r.s1, r.s2, r.sbin), height = Span(r.p1, r.p2, r.pbin);
    for (uns16 frame = 0; frame < library.sequence.frames; ++frame)
        WriteFrame(library, frame, out + long(frame) * width * height, width, height);
}

} // namespace

extern "C" {

rs_bool pl_pvcam_init(void)
{
    PV_LIBRARY_CALL("pl_pvcam_init");
    // Only the first caller loads the model and clears the last error; later ones just raise the
    // count. A scripted failure returns before this, so it needs no matching pl_pvcam_uninit.
    if (library.initialised++ == 0) {
        library.model = simcamera::ThePVCamModel();
        library.lastError = 0;
    }
    return PV_OK;
}

rs_bool pl_pvcam_uninit(void)
{
    PV_LIBRARY_CALL("pl_pvcam_uninit");
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    // The last release also closes the camera and forgets the sequence. Gain, speed, modes and set
    // point are not reset and carry over to the next initialisation.
    if (--library.initialised == 0) {
        library.open = false;
        library.sequence = Sequence();
    }
    return PV_OK;
}

rs_bool pl_pvcam_get_ver(uns16* version)
{
    PV_LIBRARY_CALL("pl_pvcam_get_ver");
    return Answer(version, uns16(simcamera::LibraryVersion(kOwnVersion)));
}

rs_bool pl_ddi_get_ver(uns16* version)
{
    PV_LIBRARY_CALL("pl_ddi_get_ver");
    return Answer(version, uns16(kDDIVersion));
}

rs_bool pl_cam_get_total(int16* total)
{
    PV_LIBRARY_CALL("pl_cam_get_total");
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    return Answer(total, int16(library.model.names.size()));
}

rs_bool pl_cam_get_name(int16 camera, char* name)
{
    PV_LIBRARY_CALL("pl_cam_get_name");
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    if (camera < 0 || std::size_t(camera) >= library.model.names.size() || !name)
        return Fail(library, kErrNoSuchCamera);
    std::snprintf(name, CAM_NAME_LEN, "%s", library.model.names[std::size_t(camera)]);
    return PV_OK;
}

rs_bool pl_cam_open(char* name, int16* camera, int16)
{
    PV_LIBRARY_CALL("pl_cam_open");
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    // Only the model's first name can be opened, whatever else pl_cam_get_name lists.
    if (!name || !camera || library.model.names.empty() || std::strcmp(name, library.model.names[0]) != 0)
        return Fail(library, kErrNoSuchCamera);
    library.open = true;
    library.sequence = Sequence();
    *camera = 0;
    return PV_OK;
}

rs_bool pl_cam_close(int16 camera)
{
    PV_CAMERA_CALL("pl_cam_close", camera);
    library.open = false;
    library.sequence = Sequence();
    return PV_OK;
}

rs_bool pl_cam_check(int16 camera)
{
    PV_CAMERA_CALL("pl_cam_check", camera);
    return PV_OK;
}

rs_bool pl_cam_get_diags(int16 camera)
{
    PV_CAMERA_CALL("pl_cam_get_diags", camera);
    return PV_OK;
}

// Returns the code itself and so has no way to report a failure of its own: a status scripted for
// it is dropped, and asking leaves lastError unchanged.
int16 pl_error_code(void)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> hold(library.lock);
    simcamera::TakeCall("pl_error_code");
    return library.lastError;
}

rs_bool pl_error_message(int16 code, char* message)
{
    PV_LIBRARY_CALL("pl_error_message");
    if (!message)
        return PV_FAIL;
    std::snprintf(message, ERROR_MSG_LEN, "simulated PVCAM error %d", int(code));
    return PV_OK;
}

// value must be as wide as the answer: rs_bool for ATTR_AVAIL, uns16 for ATTR_TYPE, uns32 for
// ATTR_COUNT, and the parameter's own type for the other attributes.
rs_bool pl_get_param(int16 camera, uns32 param, int16 attribute, void* value)
{
    PV_CAMERA_CALL("pl_get_param", camera);
    if (!value)
        return Fail(library, kErrBadValue);
    const bool available = Available(library, param);
    if (attribute == ATTR_AVAIL)
        return Answer(static_cast<rs_bool*>(value), rs_bool(available));
    if (!available)
        return Fail(library, kErrBadValue);
    switch (attribute) {
    case ATTR_TYPE:
        return Answer(static_cast<uns16*>(value), TypeOf(param));
    case ATTR_COUNT:
        return Answer(static_cast<uns32*>(value), uns32(1));
    case ATTR_CURRENT:
        // The copy knows no length, so the caller's buffer must have room for the longer text, the
        // chip name: 16 characters with its padding, and the closing zero.
        if (TypeOf(param) == TYPE_CHAR_PTR) {
            std::strcpy(static_cast<char*>(value), param == PARAM_CHIP_NAME ? "  SimChip 1392  " : "A0815");
            return PV_OK;
        }
        WriteTyped(TypeOf(param), CurrentValue(library, param), value);
        return PV_OK;
    case ATTR_MIN:
        WriteTyped(TypeOf(param), param == PARAM_GAIN_INDEX || param == PARAM_GAIN_MULT_FACTOR ? 1 : 0, value);
        return PV_OK;
    case ATTR_MAX:
        WriteTyped(TypeOf(param), MaxValue(library, param), value);
        return PV_OK;
    default:
        return Fail(library, kErrBadValue);
    }
}

rs_bool pl_set_param(int16 camera, uns32 param, void* value)
{
    PV_CAMERA_CALL("pl_set_param", camera);
    if (!value || !Available(library, param))
        return Fail(library, kErrBadValue);
    const double v = ReadTyped(TypeOf(param), value);
    if (param == PARAM_GAIN_INDEX) {
        // An index out of range is refused, while the multiplication factor further down is
        // clamped: with a maximum of 200, 500 becomes 200 and 0 becomes 1.
        if (v < 1 || v > MaxGain(library))
            return Fail(library, kErrBadValue);
        library.gain = int16(v);
        return PV_OK;
    }
    if (param != PARAM_GAIN_MULT_FACTOR)
        return Fail(library, kErrReadOnly);
    library.multiplication = uns16(std::clamp<double>(v, 1, library.model.maxMultiplicationGain));
    return PV_OK;
}

rs_bool pl_get_enum_param(int16 camera, uns32, uns32, int32*, char*, uns32)
{
    PV_CAMERA_CALL("pl_get_enum_param", camera);
    // The simulated camera has no enumerated parameters.
    return Fail(library, kErrBadValue);
}

rs_bool pl_exp_init_seq(void)
{
    PV_LIBRARY_CALL("pl_exp_init_seq");
    if (!library.initialised)
        return Fail(library, kErrNotInitialised);
    ++library.sequences;
    return PV_OK;
}

rs_bool pl_exp_uninit_seq(void)
{
    PV_LIBRARY_CALL("pl_exp_uninit_seq");
    library.sequences = std::max(0, library.sequences - 1);
    return PV_OK;
}

// Checks the request and stores it; nothing is exposed yet. The caller needs bytes to size the
// buffer for pl_exp_start_seq. A refused request leaves the previous sequence as it was.
rs_bool pl_exp_setup_seq(
    int16 camera, uns16 frames, uns16 regions, const rgn_type* region, int16, uns32 exposure, uns32* bytes)
{
    PV_CAMERA_CALL("pl_exp_setup_seq", camera);
    if (!library.sequences)
        return Fail(library, kErrNotInitialised);
    if (frames == 0 || regions != 1 || !region || !bytes)
        return Fail(library, kErrBadValue);
    const rgn_type& r = *region;
    const long width = Span(r.s1, r.s2, r.sbin), height = Span(r.p1, r.p2, r.pbin);
    // A width and height above 0 mean that s2 >= s1 and p2 >= p1, so testing the last corners
    // keeps the whole region on the sensor. With 1392 columns the largest s2 is 1391.
    if (width <= 0 || height <= 0 || r.s2 >= library.model.serialSize || r.p2 >= library.model.parallelSize)
        return Fail(library, kErrBadRegion);
    library.sequence = Sequence();
    library.sequence.frames = frames;
    library.sequence.region = r;
    library.sequence.exposure = exposure;
    // Two bytes per sample over all frames: 3 frames of 696 x 520 give 2171520.
    library.sequence.bytes = uns32(width * height * 2 * frames);
    library.sequence.setUp = true;
    *bytes = library.sequence.bytes;
    return PV_OK;
}

rs_bool pl_exp_start_seq(int16 camera, void* frames)
{
    PV_CAMERA_CALL("pl_exp_start_seq", camera);
    if (!library.sequence.setUp)
        return Fail(library, kErrNotSetUp);
    if (!frames)
        return Fail(library, kErrBadValue);
    // The clock is read after the frames are written, so the time spent writing is not counted as
    // exposure, and the data is in place before a status reports it.
    WriteFrames(library, static_cast<uns16*>(frames));
    library.sequence.running = true;
    library.sequence.failed = false;
    library.sequence.start = Clock::now();
    return PV_OK;
}

// Does without PV_CAMERA_CALL, which would turn a scripted status into a failed call. Here the
// call succeeds and the status carries the news, the first that applies of: failed, not active,
// scripted, exposing, complete.
rs_bool pl_exp_check_status(int16 camera, int16* status, uns32* bytes)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> hold(library.lock);
    const long scripted = simcamera::TakeCall("pl_exp_check_status");
    if (!status || !bytes)
        return Fail(library, kErrBadValue);
    if (!library.initialised || !library.open || camera != 0)
        return Fail(library, kErrNotOpen);
    Sequence& sequence = library.sequence;
    *bytes = 0;
    // This scripted status outlives its call: it sticks until the sequence is started, aborted or
    // replaced.
    if (scripted == READOUT_FAILED)
        sequence.failed = true;
    if (sequence.failed) {
        sequence.running = false;
        library.lastError = kErrReadoutFailed;
        *status = READOUT_FAILED;
        return PV_OK;
    }
    if (!sequence.running) {
        *status = READOUT_NOT_ACTIVE;
        return PV_OK;
    }
    if (scripted != 0) {
        *status = int16(scripted);
        return PV_OK;
    }
    // The exposures of all frames together: 10 frames of 20 ms are due after 200 ms. An exposure
    // of 0 is due at once, in frame transfer too.
    const auto due = std::chrono::milliseconds(std::uint64_t(sequence.exposure) * sequence.frames);
    if (simcamera::Hangs("pl_exp_check_status") || Clock::now() - sequence.start < due) {
        *status = EXPOSURE_IN_PROGRESS;
        return PV_OK;
    }
    *status = READOUT_COMPLETE;
    *bytes = sequence.bytes;
    return PV_OK;
}

// Passes the requested state on to the tests and stops the sequence but keeps its set-up, so
// pl_exp_start_seq can follow without another pl_exp_setup_seq.
rs_bool pl_exp_abort(int16 camera, int16 ccdState)
{
    PV_CAMERA_CALL("pl_exp_abort", camera);
    simcamera::NotePVCamAbortState(ccdState);
    library.sequence.running = false;
    library.sequence.failed = false;
    return PV_OK;
}

rs_bool pl_ccd_get_ser_size(int16 camera, uns16* size)
{
    PV_CAMERA_CALL("pl_ccd_get_ser_size", camera);
    return Answer(size, library.model.serialSize);
}

rs_bool pl_ccd_get_par_size(int16 camera, uns16* size)
{
    PV_CAMERA_CALL("pl_ccd_get_par_size", camera);
    return Answer(size, library.model.parallelSize);
}

rs_bool pl_ccd_get_frame_capable(int16 camera, rs_bool* capable)
{
    PV_CAMERA_CALL("pl_ccd_get_frame_capable", camera);
    return Answer(capable, rs_bool(library.model.frameTransfer));
}

rs_bool pl_ccd_get_mpp_capable(int16 camera, int16* capable)
{
    PV_CAMERA_CALL("pl_ccd_get_mpp_capable", camera);
    return Answer(capable, library.model.mpp);
}

rs_bool pl_ccd_set_pmode(int16 camera, int16 mode)
{
    PV_CAMERA_CALL("pl_ccd_set_pmode", camera);
    if (mode < 0 || mode > 7 || ((mode & PMODE_FT) && !library.model.frameTransfer))
        return Fail(library, kErrBadValue);
    library.pmode = mode;
    return PV_OK;
}

rs_bool pl_ccd_set_clear_mode(int16 camera, int16 mode)
{
    PV_CAMERA_CALL("pl_ccd_set_clear_mode", camera);
    if (mode < CLEAR_NEVER || mode > CLEAR_POST_SEQUENCE)
        return Fail(library, kErrBadValue);
    library.clearMode = mode;
    return PV_OK;
}

rs_bool pl_ccd_set_clear_cycles(int16 camera, uns16 cycles)
{
    PV_CAMERA_CALL("pl_ccd_set_clear_cycles", camera);
    library.clearCycles = cycles;
    return PV_OK;
}

rs_bool pl_ccd_get_tmp(int16 camera, int16* temperature)
{
    PV_CAMERA_CALL("pl_ccd_get_tmp", camera);
    // The simulated chip is at its set point at once, so a caller waiting for it to cool sees the
    // goal reached.
    return Answer(temperature, library.setpoint);
}

rs_bool pl_ccd_get_tmp_range(int16 camera, int16* high, int16* low)
{
    PV_CAMERA_CALL("pl_ccd_get_tmp_range", camera);
    if (!high || !low)
        return Fail(library, kErrBadValue);
    *high = library.model.highestSetpoint;
    *low = library.model.lowestSetpoint;
    return PV_OK;
}

rs_bool pl_ccd_get_tmp_setpoint(int16 camera, int16* setpoint)
{
    PV_CAMERA_CALL("pl_ccd_get_tmp_setpoint", camera);
    return Answer(setpoint, library.setpoint);
}

rs_bool pl_ccd_set_tmp_setpoint(int16 camera, int16 setpoint)
{
    PV_CAMERA_CALL("pl_ccd_set_tmp_setpoint", camera);
    if (setpoint > library.model.highestSetpoint || setpoint < library.model.lowestSetpoint)
        return Fail(library, kErrBadValue);
    library.setpoint = setpoint;
    return PV_OK;
}

rs_bool pl_ccd_get_chip_name(int16 camera, char* name)
{
    PV_CAMERA_CALL("pl_ccd_get_chip_name", camera);
    if (!name)
        return Fail(library, kErrBadValue);
    std::snprintf(name, CCD_NAME_LEN, "SimChip 1392");
    return PV_OK;
}

rs_bool pl_ccd_get_serial_num(int16 camera, uns16* number)
{
    PV_CAMERA_CALL("pl_ccd_get_serial_num", camera);
    return Answer(number, uns16(4711));
}

rs_bool pl_ccd_get_summing_well(int16 camera, rs_bool* present)
{
    PV_CAMERA_CALL("pl_ccd_get_summing_well", camera);
    return Answer(present, rs_bool(PV_OK));
}

rs_bool pl_ccd_get_fwell_capacity(int16 camera, uns32* capacity)
{
    PV_CAMERA_CALL("pl_ccd_get_fwell_capacity", camera);
    return Answer(capacity, uns32(18000));
}

rs_bool pl_ccd_get_cooling_mode(int16 camera, int16* mode)
{
    PV_CAMERA_CALL("pl_ccd_get_cooling_mode", camera);
    return Answer(mode, int16(0));
}

// Defines a whole entry that answers with a constant. #entry turns the function's name into the
// text the script is asked for, so the two cannot drift apart.
#define PV_GEOMETRY(entry, value)                                                                                      \
    rs_bool entry(int16 camera, uns16* out)                                                                            \
    {                                                                                                                  \
        PV_CAMERA_CALL(#entry, camera);                                                                                \
        return Answer(out, uns16(value));                                                                              \
    }

PV_GEOMETRY(pl_ccd_get_prescan, 16)
PV_GEOMETRY(pl_ccd_get_postscan, 8)
PV_GEOMETRY(pl_ccd_get_premask, 0)
PV_GEOMETRY(pl_ccd_get_postmask, 0)
PV_GEOMETRY(pl_ccd_get_pix_ser_size, 6450)
PV_GEOMETRY(pl_ccd_get_pix_ser_dist, 6450)
PV_GEOMETRY(pl_ccd_get_pix_par_size, 6450)
PV_GEOMETRY(pl_ccd_get_pix_par_dist, 6450)

rs_bool pl_dd_get_ver(int16 camera, uns16* version)
{
    PV_CAMERA_CALL("pl_dd_get_ver", camera);
    return Answer(version, uns16(kDriverVersion));
}

rs_bool pl_shtr_set_open_mode(int16 camera, int16 mode)
{
    PV_CAMERA_CALL("pl_shtr_set_open_mode", camera);
    if (mode < OPEN_NEVER || mode > OPEN_PRE_SEQUENCE)
        return Fail(library, kErrBadValue);
    library.shutter = mode;
    return PV_OK;
}

rs_bool pl_spdtab_get_entries(int16 camera, int16* entries)
{
    PV_CAMERA_CALL("pl_spdtab_get_entries", camera);
    return Answer(entries, int16(library.model.speeds.size()));
}

rs_bool pl_spdtab_set_num(int16 camera, int16 entry)
{
    PV_CAMERA_CALL("pl_spdtab_set_num", camera);
    if (entry < 0 || std::size_t(entry) >= library.model.speeds.size())
        return Fail(library, kErrBadValue);
    // The speed is stored first because MaxGain looks it up. A gain of 3 then drops to 2 at a
    // speed that allows only 2, while a smaller gain stays.
    library.speed = entry;
    library.gain = std::min(library.gain, MaxGain(library));
    return PV_OK;
}

rs_bool pl_spdtab_get_bits(int16 camera, int16* bits)
{
    PV_CAMERA_CALL("pl_spdtab_get_bits", camera);
    if (library.model.speeds.empty())
        return Fail(library, kErrBadValue);
    return Answer(bits, library.model.speeds[std::size_t(library.speed)].bits);
}

rs_bool pl_spdtab_get_time(int16 camera, uns16* nanoseconds)
{
    PV_CAMERA_CALL("pl_spdtab_get_time", camera);
    if (library.model.speeds.empty())
        return Fail(library, kErrBadValue);
    return Answer(nanoseconds, library.model.speeds[std::size_t(library.speed)].pixelNanoseconds);
}

rs_bool pl_spdtab_set_gain(int16 camera, int16 gain)
{
    PV_CAMERA_CALL("pl_spdtab_set_gain", camera);
    // The same gain and limits as PARAM_GAIN_INDEX: what is set through one is read through the
    // other.
    if (gain < 1 || gain > MaxGain(library))
        return Fail(library, kErrBadValue);
    library.gain = gain;
    return PV_OK;
}

rs_bool pl_spdtab_get_max_gain(int16 camera, int16* gain)
{
    PV_CAMERA_CALL("pl_spdtab_get_max_gain", camera);
    return Answer(gain, MaxGain(library));
}

} // extern "C"
