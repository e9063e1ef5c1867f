// The Photometrics grabber's camera: the library's set-up, the inputs, the generic parameters, the readout
// settings, the settings record and the reporting of errors and traces.

#include "CPhotometricsFrameGrabber.h"

#include "CPvcamCamera.h"
#include "app/CSessionLog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Severity codes handed to the session log: kLogError goes with library error lines, kLogInfo with
// the library and camera descriptions.
enum : short { kLogError = 512, kLogInfo = 0x400 };
// STR# gRB: the error line's prefix and the unknown error's text; gRB + 1 the inputs; gRB + 4 the log lines.
enum : short { kTexts = 0, kInputTexts = 1, kLogTexts = 4 };
// Item numbers within the string lists above. Values repeat because they belong to different
// lists: kErrorLinePrefix and kLibraryLine are both 1, but one is looked up in kTexts and the
// other in kLogTexts.
enum : short { kErrorLinePrefix = 1, kUnknownError = 9, kLibraryLine = 1, kCameraLine = 2, kNotAvailable = 3 };
// Control ids passed to BroadcastControl, which also uses them to read the value back through
// GetControlValue, so both sides must agree on the numbers.
enum : long { kSpeedControl = 24, kGainControl = 23, kAlternateControl = 26, kHBinControl = 18, kVBinControl = 19 };
// Inputs are numbered from 1 and the cameras start at 3, so input 3 is the library's camera 0. The
// pause is in milliseconds.
enum : int { kOpenAttempts = 3, kOpenPause = 500, kFirstCameraInput = 3 };
enum : short { kNoCameraTemperature = 1000 };

} // namespace

// Compares all six fields, so two regions that differ only in sbin or pbin are unequal. The
// library's plain C struct has no comparison of its own.
bool operator==(const rgn_type& a, const rgn_type& b)
{
    return a.s1 == b.s1 && a.s2 == b.s2 && a.sbin == b.sbin && a.p1 == b.p1 && a.p2 == b.p2 && a.pbin == b.pbin;
}

bool operator!=(const rgn_type& a, const rgn_type& b)
{
    return !(a == b);
}

// Starts the library and then its sequence support. A constructor left by an exception never gets
// its destructor run, so two guards undo the steps already done, sequences first and library last.
// They are dismissed once the last call that can fail through FailPVErr is over; from then on the
// destructor has that duty.
CPhotometricsFrameGrabber::CPhotometricsFrameGrabber()
    : sequenceTimer(nullptr, 0)
{
    SetPlugIn(gPvcamCamera ? gPvcamCamera->GetPlugIn() : nullptr);
    FailPVErr(pl_pvcam_init());
    ScopeGuard release([] { pl_pvcam_uninit(); });
    FailPVErr(pl_exp_init_seq());
    ScopeGuard releaseSequences([] { pl_exp_uninit_seq(); });
    int16 total = 0;
    uns16 version = 0;
    FailPVErr(pl_cam_get_total(&total));
    FailPVErr(pl_pvcam_get_ver(&version));
    releaseSequences.Dismiss();
    release.Dismiss();
    if (!gSessionLog)
        return;
    // The text comes from the string list, with %1 standing for the library version and %2 for the
    // number of cameras.
    CBetterString line = Text(kLogTexts, kLibraryLine), versionText;
    VersionToText(version, versionText);
    line.Replace(CBetterString("%1"), versionText);
    line.Replace(CBetterString("%2"), CBetterString(long(total)));
    gSessionLog->AddMessage(line, kLogInfo);
}

// Releases in the reverse of the order of acquisition: the camera first, then sequence support,
// then the library, since the earlier calls still need the library to be running.
CPhotometricsFrameGrabber::~CPhotometricsFrameGrabber()
{
    delete previewImage;
    if (camera >= 0 && pl_cam_check(camera))
        pl_cam_close(camera);
    pl_exp_uninit_seq();
    pl_pvcam_uninit();
}

// Loads one string, with list counted from gRB. The loader object lives until the function ends,
// so the plug-in's resources are in reach while the string is read.
CBetterString CPhotometricsFrameGrabber::Text(short list, short item) const
{
    CBetterString text;
    CPlugLoader own(gPvcamCamera);
    text.LoadIndString(short(gRB + list), item);
    return text;
}

void CPhotometricsFrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("PVCAM: ", text, 0, nullptr);
}

// Turns the library's result into a failure: non-zero means success and returns at once. The code
// is fetched before anything else calls the library, and logged before Failure leaves the
// function.
void CPhotometricsFrameGrabber::FailPVErr(rs_bool result)
{
    if (result)
        return;
    const int16 code = pl_error_code();
    LogPVError(code);
    Failure(code, 0);
}

// Builds a line of the form "prefix + known text (library message) [code]". Code 0 or a missing
// log writes nothing. If the error tables have no text for the code, the general unknown-error
// string takes its place, and if the library has no message the parentheses stay empty.
void CPhotometricsFrameGrabber::LogPVError(int16 code)
{
    if (code == 0 || !gSessionLog)
        return;
    CPlugLoader own(gPvcamCamera);
    Str255 text = { 0 };
    {
        // Lives only around the lookup, so that the plug-in's error texts take part in this one
        // search.
        PlugInErrorTexts plugInTexts;
        GetErrorMsgText(code, 0, text);
    }
    CBetterString known = text[0] ? CBetterString(text) : Text(kTexts, kUnknownError);
    char message[ERROR_MSG_LEN + 1] = {};
    if (!pl_error_message(code, message))
        message[0] = 0;
    CBetterString line = Text(kTexts, kErrorLinePrefix);
    line += known;
    line += " (";
    line += message;
    line += ") [";
    line += long(code);
    line += "]";
    gSessionLog->AddMessage(line, kLogError);
}

// Splits a packed version: everything above the low byte is the major number, then come two
// four-bit fields. 0x0271 gives 2.7.1.
void CPhotometricsFrameGrabber::VersionToText(unsigned long version, CBetterString& text)
{
    text = CBetterString(long(version >> 8));
    text += ".";
    text += long((version >> 4) & 15);
    text += ".";
    text += long(version & 15);
}

// Appends to the table without clearing it, which GetInputList relies on to place the cameras
// after its fixed entries. The library counts cameras from 0.
void CPhotometricsFrameGrabber::GetCameraNames(CStringTable* names)
{
    int16 total = 0;
    FailPVErr(pl_cam_get_total(&total));
    for (int16 n = 0; n < total; ++n) {
        char name[CAM_NAME_LEN + 1] = {};
        FailPVErr(pl_cam_get_name(n, name));
        names->Add(new CBetterString(name));
    }
}

// Fixed entries come first, then the cameras. SetInput takes item 3 as the first camera, so the
// string list has to supply exactly two entries. With a single item in the finished table every
// enable bit is cleared, otherwise all are set.
void CPhotometricsFrameGrabber::GetInputList(CStringTable* inputs, unsigned long* enabled)
{
    {
        CPlugLoader own(gPvcamCamera);
        inputs->LoadStrings(short(gRB + kInputTexts));
    }
    GetCameraNames(inputs);
    if (enabled)
        *enabled = inputs->GetNumItems() == 1 ? 0 : ~0ul;
}

short CPhotometricsFrameGrabber::GetInput()
{
    return input;
}

// Can be called with no camera open. Setting the handle to -1 matters, because the other methods
// test camera >= 0 to decide whether to talk to the hardware.
void CPhotometricsFrameGrabber::CloseCamera()
{
    if (camera >= 0)
        pl_cam_close(camera);
    camera = -1;
}

// Tries three times with 500 ms between tries, so a camera that stays unavailable costs about one
// second of pauses before the failure is raised. The endless loop depends on FailPVErr not
// returning on the last try.
void CPhotometricsFrameGrabber::OpenCamera(const char* name)
{
    // The name is copied into a writable buffer of the library's size; a longer one is cut at
    // CAM_NAME_LEN characters.
    char openName[CAM_NAME_LEN + 1] = {};
    std::snprintf(openName, sizeof openName, "%s", name);
    for (int attempt = 1;; ++attempt) {
        if (pl_cam_open(openName, &camera, OPEN_EXCLUSIVE))
            return;
        // A failed open must not leave a value that later tests would take for an open camera.
        camera = -1;
        if (attempt == kOpenAttempts)
            FailPVErr(PV_FAIL);
        DelayMS(kOpenPause);
    }
}

// Closes the present camera, opens the chosen one and sends it the settings held in this object,
// so that they carry over from one camera to the next. Choosing the current input again does
// nothing, not even a broadcast.
void CPhotometricsFrameGrabber::SetInput(short newInput)
{
    if (newInput == input)
        return;
    SetWatchCursor();
    {
        CGrabberStateSaver saver(this);
        CloseCamera();
        CStringTable names;
        GetCameraNames(&names);
        const long cameras = names.GetNumItems();
        // Two fixed inputs precede the cameras, so with 2 cameras the highest input is 4 and a
        // request for 9 becomes 4. With no camera, or a request below 1, input 1 is taken.
        input = cameras == 0 || newInput < 1 ? 1 : short(std::min<long>(newInput, cameras + 2));
        if (input >= kFirstCameraInput) {
            OpenCamera(*names.NthItem(input - kFirstCameraInput + 1));
            // If the diagnostics report a fault, the camera is closed again on the way out. The
            // guard is dismissed as soon as they pass.
            ScopeGuard close([this] { CloseCamera(); });
            FailPVErr(pl_cam_get_diags(camera));
            close.Dismiss();
            // The temperature setpoint is the exception to the carrying over: the camera's own
            // value replaces the held one. The result isn't checked, so a camera that can't answer
            // doesn't stop the opening.
            pl_ccd_get_tmp_setpoint(camera, &setpoint);
            // The next two calls may switch their flags off if the camera lacks the feature, so
            // they must run before UpdateParMode combines the flags into one mode.
            SetFrameTransfer(frameTransfer);
            SetMPP(mpp);
            UpdateParMode();
            SetShutterMode(shutterMode);
            // Speed goes before gain, because the gain is limited by what the camera reports for
            // the selected speed.
            SetSpeedNum(speedIndex);
            SetGainNum(gainIndex);
            SetTempSet(setpoint);
            SetExposure(exposure);
            SetHBin(hBin);
            SetVBin(vBin);
            LogCameraInfo();
            // SetBinning returns at once when given the factor already held, so this call is what
            // works out the rectangles for the new camera.
            CalcRects();
        }
    }
    // Sent after the saver's block has closed, when the new input and its settings are in place.
    BroadcastChange(kGrabberInputChanged, this);
    BroadcastChange(kGrabberFormatChanged, this);
}

// Fills the marks of one log line with the camera's data. Each parameter is tested first, and one
// the camera doesn't offer is shown as the "not available" text instead of raising a failure.
void CPhotometricsFrameGrabber::LogCameraInfo()
{
    if (!gSessionLog)
        return;
    const CBetterString missing = Text(kLogTexts, kNotAvailable);
    CBetterString line = Text(kLogTexts, kCameraLine);
    auto put = [&line, &missing](const char* mark, bool available, const CBetterString& value) {
        line.Replace(CBetterString(mark), available ? value : missing);
    };
    CBetterString name("PVCAM: ");
    if (input >= kFirstCameraInput) {
        char text[CAM_NAME_LEN + 1] = {};
        pl_cam_get_name(int16(input - kFirstCameraInput), text);
        name += text;
    }
    put("%1", input >= kFirstCameraInput, name);
    CBetterString version;
    if (IsParamAvailable(PARAM_DD_VERSION))
        VersionToText((unsigned long)GetParamValue(PARAM_DD_VERSION, ATTR_CURRENT), version);
    put("%3", IsParamAvailable(PARAM_DD_VERSION), version);
    CBetterString firmware;
    if (IsParamAvailable(PARAM_CAM_FW_VERSION)) {
        const unsigned long v = (unsigned long)GetParamValue(PARAM_CAM_FW_VERSION, ATTR_CURRENT);
        // Split differently from VersionToText: the low byte is one number, so 0x0512 reads 5.18.
        firmware = CBetterString(long(v >> 8));
        firmware += ".";
        firmware += long(v & 0xFF);
    }
    put("%4", IsParamAvailable(PARAM_CAM_FW_VERSION), firmware);
    // Reads a text parameter into a zeroed buffer. The last byte is forced to zero so that the
    // string ends even if the library fills the whole buffer; a failed read gives an empty string.
    auto textParam = [this](uns32 param) {
        char text[256] = {};
        if (!pl_get_param(camera, param, ATTR_CURRENT, text))
            text[0] = 0;
        text[sizeof text - 1] = 0;
        return CBetterString(text);
    };
    CBetterString chip;
    if (IsParamAvailable(PARAM_CHIP_NAME)) {
        chip = textParam(PARAM_CHIP_NAME);
        chip.Strip(3, ' ');
    }
    put("%5", IsParamAvailable(PARAM_CHIP_NAME), chip);
    // The value is worked out before put looks at the flag, so the availability test is repeated
    // here to keep GetParamValue from failing on an absent parameter.
    put("%6", IsParamAvailable(PARAM_PCI_FW_VERSION),
        CBetterString(long(IsParamAvailable(PARAM_PCI_FW_VERSION) ? GetParamValue(PARAM_PCI_FW_VERSION, 0) : 0)));
    put("%7", IsParamAvailable(PARAM_SERIAL_NUM),
        CBetterString(long(IsParamAvailable(PARAM_SERIAL_NUM) ? GetParamValue(PARAM_SERIAL_NUM, 0) : 0)));
    put("%8", IsParamAvailable(PARAM_HEAD_SER_NUM_ALPHA),
        IsParamAvailable(PARAM_HEAD_SER_NUM_ALPHA) ? textParam(PARAM_HEAD_SER_NUM_ALPHA) : CBetterString());
    gSessionLog->AddMessage(line, kLogInfo);
}

// Answers false with no camera or when the query itself fails, and raises nothing. That makes it
// the test to use before GetParamValue, which does raise a failure.
bool CPhotometricsFrameGrabber::IsParamAvailable(uns32 param)
{
    if (camera < 0)
        return false;
    rs_bool available = 0;
    return pl_get_param(camera, param, ATTR_AVAIL, &available) && available;
}

uns16 CPhotometricsFrameGrabber::GetParamValueType(uns32 param)
{
    uns16 type = 0;
    FailPVErr(pl_get_param(camera, param, ATTR_TYPE, &type));
    return type;
}

// Asks the camera for the parameter's type, reads the value into a zeroed union and converts the
// matching member to double. Each call therefore makes two library queries. A type not listed in
// the switch yields 0.
double CPhotometricsFrameGrabber::GetParamValue(uns32 param, int16 attribute)
{
    const uns16 type = GetParamValueType(param);
    // Wide enough for any of the types, so that a library writing its own width never writes past it.
    union {
        int16 i16;
        int32 i32;
        flt64 f64;
        uns8 u8;
        uns16 u16;
        uns32 u32;
        int8 i8;
        unsigned char bytes[16];
    } value = {};
    FailPVErr(pl_get_param(camera, param, attribute, &value));
    // These three attributes have a type of their own, whatever the parameter's is. The
    // availability of a floating-point parameter is still a small integer, and reading it through
    // f64 would give a meaningless number.
    if (attribute == ATTR_AVAIL)
        return value.u16;
    if (attribute == ATTR_TYPE)
        return value.u16;
    if (attribute == ATTR_COUNT)
        return value.u32;
    switch (type) {
    case TYPE_INT16:
        return value.i16;
    case TYPE_INT32:
    case TYPE_BOOLEAN:
        return value.i32;
    case TYPE_FLT64:
        return value.f64;
    case TYPE_UNS8:
        return value.u8;
    case TYPE_UNS16:
        return value.u16;
    case TYPE_UNS32:
    case TYPE_ENUM:
        return value.u32;
    case TYPE_INT8:
        return value.i8;
    default:
        return 0;
    }
}

// The counterpart of GetParamValue: the double is converted to the type the camera reports before
// it is sent, and fractions are cut off for the integer types. A type not listed in the switch
// sends nothing and raises no failure.
void CPhotometricsFrameGrabber::SetParamValue(uns32 param, double v)
{
    const uns16 type = GetParamValueType(param);
    union {
        int16 i16;
        int32 i32;
        flt64 f64;
        uns8 u8;
        uns16 u16;
        uns32 u32;
        int8 i8;
    } value = {};
    switch (type) {
    case TYPE_INT16:
        value.i16 = int16(v);
        break;
    case TYPE_INT32:
    case TYPE_BOOLEAN:
        value.i32 = int32(v);
        break;
    case TYPE_FLT64:
        value.f64 = v;
        break;
    case TYPE_UNS8:
        value.u8 = uns8(v);
        break;
    case TYPE_UNS16:
        value.u16 = uns16(v);
        break;
    case TYPE_UNS32:
    case TYPE_ENUM:
        // Covers both signed and unsigned callers. 3000000000 doesn't fit an int32 and goes
        // through 64 bits, while -1 goes through int32 and becomes 0xFFFFFFFF; converting a
        // negative double straight to an unsigned type is undefined.
        value.u32 = v >= 2147483648.0 ? uns32(std::uint64_t(v)) : uns32(int32(v));
        break;
    case TYPE_INT8:
        value.i8 = int8(v);
        break;
    default:
        return;
    }
    FailPVErr(pl_set_param(camera, param, &value));
}

// Gives the value at a zero-based place in an enumerated parameter. The library also wants room
// for the entry's text, which is dropped here.
double CPhotometricsFrameGrabber::GetParamValueFromIndex(uns32 param, uns32 index)
{
    QX_ASSERT(GetParamValueType(param) == TYPE_ENUM);
    int32 value = 0;
    char text[256] = {};
    FailPVErr(pl_get_enum_param(camera, param, index, &value, text, sizeof text));
    return value;
}

// Searches the entries one by one, with library calls for each. A value that isn't found gives 0,
// the same answer as a match on the first entry.
uns32 CPhotometricsFrameGrabber::GetParamIndexFromValue(uns32 param, double value)
{
    QX_ASSERT(GetParamValueType(param) == TYPE_ENUM);
    const uns32 count = uns32(GetParamValue(param, ATTR_COUNT));
    for (uns32 index = 0; index < count; ++index)
        if (GetParamValueFromIndex(param, index) == value)
            return index;
    return 0;
}

// The value is read back through GetControlValue, so listeners get what was stored after any
// limiting, not what was asked for. Call it after the field has been set.
void CPhotometricsFrameGrabber::BroadcastControl(long id)
{
    TGrabberControlChange change = { SInt32(id), GetControlValue(id) };
    BroadcastChange(kGrabberControlChanged, &change);
}

// With a camera, limits the index to the speed table, selects the entry and takes the bit depth
// from it. With 3 entries an index of 7 becomes 2. Without a camera the index is kept as given and
// is limited when SetInput opens one.
void CPhotometricsFrameGrabber::SetSpeedNum(unsigned short index)
{
    SetWatchCursor();
    if (camera >= 0) {
        CGrabberStateSaver saver(this);
        int16 entries = 0;
        FailPVErr(pl_spdtab_get_entries(camera, &entries));
        if (entries < 1)
            Failure(paramErr, 0);
        index = std::min<unsigned short>(index, (unsigned short)(entries - 1));
        FailPVErr(pl_spdtab_set_num(camera, int16(index)));
        int16 bits = 0;
        FailPVErr(pl_spdtab_get_bits(camera, &bits));
        // bitDepth is only replaced by a depth from 1 to 16; anything else is raised as a failure
        // before the field is touched.
        if (bits < 1 || bits > 16)
            Failure(paramErr, 0);
        bitDepth = bits;
        speedIndex = index;
        // The new speed may allow fewer gains, so the held gain is limited and sent again.
        SetGainNum(gainIndex);
    }
    speedIndex = index;
    CameraToSetupDialog();
    BroadcastControl(kSpeedControl);
}

// Gains count from 1, so 0 becomes 1 even without a camera. With one, the upper limit is read
// afresh on each call; if the camera reports a maximum below 1, the gain is 1.
void CPhotometricsFrameGrabber::SetGainNum(unsigned short gain)
{
    SetWatchCursor();
    {
        CGrabberStateSaver saver(this);
        gain = std::max<unsigned short>(gain, 1);
        if (camera >= 0) {
            const double most = GetParamValue(PARAM_GAIN_INDEX, ATTR_MAX);
            gain = (unsigned short)std::clamp<double>(gain, 1, std::max(1.0, most));
            FailPVErr(pl_spdtab_set_gain(camera, int16(gain)));
        }
        gainIndex = gain;
    }
    CameraToSetupDialog();
    BroadcastControl(kGainControl);
}

CBetterString CPhotometricsFrameGrabber::SpeedText(short bits, unsigned long pixelNanoseconds)
{
    CBetterString text = CBetterString(long(bits));
    text += " bits, ";
    // One million divided by the pixel time in nanoseconds is the rate in kHz: 2000 ns gives 500.0
    // kHz and 50 ns gives 20000, shown as 20.0 MHz. A time of 0 is shown as 0.0 kHz instead of
    // dividing by zero.
    const double f = pixelNanoseconds ? 1e6 / double(pixelNanoseconds) : 0;
    if (f >= 1000) {
        text += CBetterString(f / 1000, CBetterString::kFixedFormat, 1);
        text += " MHz";
    } else {
        text += CBetterString(f, CBetterString::kFixedFormat, 1);
        text += " kHz";
    }
    return text;
}

// The library describes only the selected speed, so each entry is selected in turn to read its
// bits and pixel time. The closing SetSpeedNum puts the camera back on the held speed, and with it
// the gain.
void CPhotometricsFrameGrabber::GetSpeedNames(CStringTable* names)
{
    if (camera < 0)
        return;
    {
        CGrabberStateSaver saver(this);
        int16 entries = 0;
        FailPVErr(pl_spdtab_get_entries(camera, &entries));
        for (int16 i = 0; i < entries; ++i) {
            FailPVErr(pl_spdtab_set_num(camera, i));
            int16 bits = 0;
            uns16 time = 0;
            FailPVErr(pl_spdtab_get_bits(camera, &bits));
            FailPVErr(pl_spdtab_get_time(camera, &time));
            names->Add(new CBetterString(SpeedText(bits, time)));
        }
    }
    SetSpeedNum(speedIndex);
}

// Lists the numbers from 1 to the maximum for the speed now selected, so an item's position equals
// its gain. The list has to be fetched again after a change of speed.
void CPhotometricsFrameGrabber::GetGainNames(CStringTable* names)
{
    if (camera < 0)
        return;
    CGrabberStateSaver saver(this);
    int16 most = 0;
    FailPVErr(pl_spdtab_get_max_gain(camera, &most));
    for (int16 gain = 1; gain <= most; ++gain)
        names->Add(new CBetterString(long(gain)));
}

// Drops the request if the open camera can't do it; without a camera the flag is kept as asked.
// Only the flag changes here: UpdateParMode sends the mode.
void CPhotometricsFrameGrabber::SetFrameTransfer(bool on)
{
    if (camera >= 0) {
        rs_bool capable = 0;
        FailPVErr(pl_ccd_get_frame_capable(camera, &capable));
        if (!capable)
            on = false;
    }
    frameTransfer = on;
    setupNeeded = 1;
}

// The flag is kept only when an open camera reports the mode as selectable. Without a camera the
// capability stays MPP_UNKNOWN, so the flag becomes false.
void CPhotometricsFrameGrabber::SetMPP(bool on)
{
    int16 capable = MPP_UNKNOWN;
    if (camera >= 0)
        FailPVErr(pl_ccd_get_mpp_capable(camera, &capable));
    mpp = capable == MPP_SELECTABLE && on;
    setupNeeded = 1;
}

void CPhotometricsFrameGrabber::SetAlternateReadout(bool on)
{
    alternateReadout = on;
    setupNeeded = 1;
    CameraToSetupDialog();
    BroadcastControl(kAlternateControl);
}

// The library takes the three flags as one number: alternate readout adds 4, MPP 2 and frame
// transfer 1. Alternate readout with frame transfer gives 5.
void CPhotometricsFrameGrabber::UpdateParMode()
{
    if (camera >= 0)
        FailPVErr(
            pl_ccd_set_pmode(camera, int16((alternateReadout ? 4 : 0) + (mpp ? 2 : 0) + (frameTransfer ? 1 : 0))));
}

// Translates a menu item to the library's mode. Only 1, 3 and 4 are accepted, and any other item
// leaves both camera and field as they were. The field is stored last, so a refused mode isn't
// recorded.
void CPhotometricsFrameGrabber::SetShutterMode(long item)
{
    int16 mode = 0;
    switch (item) {
    case 1:
        mode = OPEN_PRE_EXPOSURE;
        break;
    case 3:
        mode = OPEN_PRE_SEQUENCE;
        break;
    case 4:
        mode = OPEN_NEVER;
        break;
    default:
        QX_ASSERT(0);
        return;
    }
    if (camera >= 0)
        FailPVErr(pl_shtr_set_open_mode(camera, mode));
    shutterMode = SInt32(item);
}

// Uses the same item numbers as the shutter menu, 1, 3 and 4, and also stores the field only after
// the camera has accepted the mode and the two clear cycles.
void CPhotometricsFrameGrabber::SetClearMode(long item)
{
    int16 mode = 0;
    switch (item) {
    case 1:
        mode = CLEAR_PRE_EXPOSURE;
        break;
    case 3:
        mode = CLEAR_PRE_SEQUENCE;
        break;
    case 4:
        mode = CLEAR_POST_SEQUENCE;
        break;
    default:
        QX_ASSERT(0);
        return;
    }
    if (camera >= 0) {
        FailPVErr(pl_ccd_set_clear_mode(camera, mode));
        FailPVErr(pl_ccd_set_clear_cycles(camera, 2));
    }
    clearMode = SInt32(item);
}

void CPhotometricsFrameGrabber::SetTriggerMode(long item)
{
    triggerMode = SInt32(item);
}

void CPhotometricsFrameGrabber::SetExposure(unsigned long milliseconds)
{
    exposure = UInt32(milliseconds);
}

// Limits the value to the camera's range and marks it as pending; SendTempSet does the writing to
// the hardware. Without a camera the value is kept unlimited.
void CPhotometricsFrameGrabber::SetTempSet(short value)
{
    if (camera >= 0) {
        int16 high = 0, low = 0;
        FailPVErr(pl_ccd_get_tmp_range(camera, &high, &low));
        // The clamp needs its lower bound first, so the two ends are sorted instead of trusting
        // which one the library calls high.
        value = std::clamp<short>(value, std::min(low, high), std::max(low, high));
        setpointPending = true;
    }
    setpoint = value;
}

void CPhotometricsFrameGrabber::SendTempSet()
{
    if (camera >= 0)
        FailPVErr(pl_ccd_set_tmp_setpoint(camera, setpoint));
}

// Without a camera the result is kNoCameraTemperature, which callers must tell apart from a
// reading.
short CPhotometricsFrameGrabber::GetTemperature()
{
    if (camera < 0)
        return kNoCameraTemperature;
    int16 temperature = 0;
    FailPVErr(pl_ccd_get_tmp(camera, &temperature));
    return temperature;
}

void CPhotometricsFrameGrabber::SetHBin(unsigned long factor)
{
    SetBinning(hBin, factor, kHBinControl);
}

void CPhotometricsFrameGrabber::SetVBin(unsigned long factor)
{
    SetBinning(vBin, factor, kVBinControl);
}

// Shared by both directions; field is a reference to hBin or vBin. A factor of 0 is raised to 1,
// and the rectangles are recalculated before listeners are told. Going from 1 to 2 can end colour
// output, and then the format change is announced instead of the single control.
void CPhotometricsFrameGrabber::SetBinning(UInt32& field, unsigned long factor, long control)
{
    if (factor == field)
        return;
    bool sameFormat = false;
    {
        CGrabberStateSaver saver(this);
        const bool colourBefore = ColourOutput();
        field = UInt32(std::max(1ul, factor));
        CalcRects();
        sameFormat = colourBefore == ColourOutput();
    }
    // Colour output needs both factors at 1: a change across it changes the image format.
    if (sameFormat)
        BroadcastControl(control);
    else
        BroadcastChange(kGrabberFormatChanged, nullptr);
}

void CPhotometricsFrameGrabber::SetColourMode(bool on)
{
    Trace(CBetterString("Enter SetColourMode()"));
    if (on != colourMode) {
        {
            CGrabberStateSaver saver(this);
            colourMode = on;
        }
        BroadcastChange(kGrabberFormatChanged, nullptr);
    }
    Trace(CBetterString("Exit SetColourMode()"));
}

// Stores the gain as given, without limits, then announces it under the control's id: 14 for red,
// 15 for green and 16 for blue.
void CPhotometricsFrameGrabber::SetBalance(double& field, double gain, long id)
{
    field = gain;
    BroadcastControl(id);
}

void CPhotometricsFrameGrabber::SetRedBalance(double gain)
{
    SetBalance(redBalance, gain, 14);
}

void CPhotometricsFrameGrabber::SetGreenBalance(double gain)
{
    SetBalance(greenBalance, gain, 15);
}

void CPhotometricsFrameGrabber::SetBlueBalance(double gain)
{
    SetBalance(blueBalance, gain, 16);
}

// Writes the settings as a fixed big-endian record, so its bytes don't depend on the processor.
// The caller receives the handle; without a camera it is null. The offsets are shared with
// RestoreSettingsFromHandle and must change in both places.
Handle CPhotometricsFrameGrabber::SaveSettingsToHandle()
{
    if (camera < 0)
        return nullptr;
    // The block starts zeroed, so the unused bytes at 51 and 61 have a fixed value. The last field
    // fills bytes 62 to 65, so kPMETSize must be at least 66.
    Handle settings = NewHandleClear(kPMETSize);
    FailIfNull(settings);
    auto* at = reinterpret_cast<UInt8*>(*settings);
    toolbox::StoreBE32(at, kPMETMagic);
    at[4] = frameTransfer;
    at[5] = mpp;
    toolbox::StoreBE16(at + 6, UInt16(shutterMode));
    toolbox::StoreBE16(at + 8, speedIndex);
    toolbox::StoreBE16(at + 10, gainIndex);
    toolbox::StoreBE16(at + 12, UInt16(setpoint));
    toolbox::StoreBE32(at + 14, exposure);
    toolbox::StoreBE32(at + 18, hBin);
    toolbox::StoreBE32(at + 22, vBin);
    StoreGain(at + 26, redBalance);
    StoreGain(at + 34, greenBalance);
    StoreGain(at + 42, blueBalance);
    at[50] = colourMode;
    toolbox::StoreBE32(at + 52, UInt32(clearMode));
    toolbox::StoreBE32(at + 56, UInt32(triggerMode));
    at[60] = alternateReadout;
    toolbox::StoreBE32(at + 62, multiplicationGain);
    return settings;
}

namespace {

// A stored menu item that names no choice is taken as the first one.
long ItemOf(long stored, std::initializer_list<long> items)
{
    return std::find(items.begin(), items.end(), stored) == items.end() ? 1 : stored;
}

} // namespace

// Applies a record through the ordinary setters, so that each value is checked against the present
// camera. An unusable record changes nothing. Shorter records are accepted and leave the later
// settings alone.
void CPhotometricsFrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    // A record too short for the fields always applied is taken as one of another kind.
    const std::vector<UInt8> record = SettingsRecord(settings, kPMETLeast, kPMETMagic);
    if (record.empty())
        return;
    const long size = long(record.size());
    const UInt8* at = record.data();
    // The fields up to the colour byte at offset 50 are read for every accepted record, so
    // kPMETLeast must be at least 51.
    SetFrameTransfer(at[4] != 0);
    SetMPP(at[5] != 0);
    SetShutterMode(ItemOf(toolbox::LoadSignedBE16(at + 6), { 1, 3, 4 }));
    // Speed before gain: SetSpeedNum sends the old gain again, and the stored one then replaces it
    // within the new speed's limit.
    SetSpeedNum(toolbox::LoadBE16(at + 8));
    SetGainNum(toolbox::LoadBE16(at + 10));
    SetTempSet(toolbox::LoadSignedBE16(at + 12));
    // Stored factors are held to 1 through 64, so 0 becomes 1 and 200 becomes 64.
    SetHBin(std::clamp<unsigned long>(toolbox::LoadBE32(at + 18), 1, 64));
    SetVBin(std::clamp<unsigned long>(toolbox::LoadBE32(at + 22), 1, 64));
    SetColourMode(at[50] != 0);
    SetExposure(toolbox::LoadBE32(at + 14));
    // The fields below reach up to offset 60, so a record must have at least kPMETExtended bytes
    // before they are read.
    if (size <= kPMETExtended - 1)
        return;
    SetRedBalance(LoadGain(at + 26));
    SetGreenBalance(LoadGain(at + 34));
    SetBlueBalance(LoadGain(at + 42));
    SetClearMode(ItemOf(toolbox::LoadSignedBE32(at + 52), { 1, 3, 4 }));
    SetTriggerMode(ItemOf(toolbox::LoadSignedBE32(at + 56), { 1, 3, 4, 5 }));
    SetAlternateReadout(at[60] != 0);
    // The multiplication gain is read only from a record of exactly the full size, and applied
    // only if the open camera offers that parameter.
    if (size == kPMETSize && IsParamAvailable(PARAM_GAIN_MULT_FACTOR))
        SetControlValue(27, toolbox::LoadBE32(at + 62));
}
