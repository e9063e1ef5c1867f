/*
 * Keeps one shared, scriptable state for simulated cameras and computes the pixel values they
 * deliver. Setters write failures, hangs, camera models and flags into a single record, getters
 * hand back copies of it, and one mutex guards both sides. Calls are counted and their arguments
 * logged per entry name, so a caller can look up afterwards what happened. The sample functions at
 * the end touch none of that state: frame number, exposure, gain and noise come in as parameters,
 * so equal inputs give equal pixels.
 */
#include "SimulatedSensor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace simcamera {

namespace {

struct EntryScript {
    long status = 0;
    // Failures still to be handed out; TakeCall counts this down and returns 0 once it is used up.
    int times = 0;
    long calls = 0;
    bool hang = false;
};

DCamFeature Feature(std::int32_t id, float minimum, float maximum, float step, float value, const char* units)
{
    DCamFeature feature;
    feature.id = id;
    feature.minimum = minimum;
    feature.maximum = maximum;
    feature.step = step;
    feature.value = value;
    // The size limit cuts units that are too long to fit the array and still leaves them
    // terminated.
    std::snprintf(feature.units, sizeof feature.units, "%s", units);
    return feature;
}

// Gain, the light mode (low, high), exposure, the cooler's temperature and sensitivity.
DCamModel DefaultDCam()
{
    DCamModel model;
    model.features = { Feature(2, 0, 255, 1, 128, ""), Feature(14, 0.001f, 10.0f, 0.001f, 0.1f, "s"),
        Feature(15, -30, 20, 1, -10, "C"), Feature(17, 0, 1, 1, 0, ""), Feature(22, 0, 255, 1, 0, "") };
    return model;
}

struct Script {
    std::map<std::string, EntryScript> entries;
    bool overrun = false;
    bool oversized = false;
    bool noise = true;
    int kind = 1;
    long version = 0;
    std::vector<QCamModel> qcams = { QCamModel() };
    std::vector<DCamModel> dcams = { DefaultDCam() };
    bool unplugged = false;
    PVCamModel pvcam;
    // Stays -1 until NotePVCamAbortState stores a state.
    int pvcamAbortState = -1;
    AxioCamModel axiocam;
    SpotModel spot;
    unsigned long frame = 0;
    // Tells an empty board list that was set on purpose from no list at all; only the latter falls
    // back to the environment.
    bool snapperSet = false;
    std::vector<SnapperBoardModel> snappers;
    std::map<std::string, std::vector<std::vector<long>>> arguments;
};

// Not recursive, so code that holds it must not call another function here that locks it.
std::mutex gLock;

// Built on first use. The reference is unguarded, so callers must hold gLock for as long as they
// use it.
Script& TheScript()
{
    static Script script;
    return script;
}

} // namespace

void Reset()
{
    std::lock_guard<std::mutex> hold(gLock);
    // Replacing the whole record also clears call counts, logged arguments and the frame counter,
    // and lets the environment choose the snapper boards again.
    TheScript() = Script();
}

// Overwrites any failures still pending for the entry but keeps its call count and hang flag. With
// status -5 and times 2, the next two TakeCall calls return -5 and the third returns 0.
void FailNext(const char* entry, long status, int times)
{
    std::lock_guard<std::mutex> hold(gLock);
    EntryScript& script = TheScript().entries[entry];
    script.status = status;
    script.times = times;
}

long TakeCall(const char* entry)
{
    std::lock_guard<std::mutex> hold(gLock);
    EntryScript& script = TheScript().entries[entry];
    // Counted before the failure check, so failing calls count too.
    ++script.calls;
    if (script.times <= 0)
        return 0;
    --script.times;
    return script.status;
}

long CallCount(const char* entry)
{
    std::lock_guard<std::mutex> hold(gLock);
    // Uses find rather than indexing, so asking about an unknown entry does not add it to the map.
    auto found = TheScript().entries.find(entry);
    return found == TheScript().entries.end() ? 0 : found->second.calls;
}

void SetHang(const char* entry, bool hang)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().entries[entry].hang = hang;
}

// Only reports the flag. Unlike a scripted failure it is not used up, and holds until SetHang
// clears it or Reset runs.
bool Hangs(const char* entry)
{
    std::lock_guard<std::mutex> hold(gLock);
    auto found = TheScript().entries.find(entry);
    return found != TheScript().entries.end() && found->second.hang;
}

void SetOverrun(bool on)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().overrun = on;
}

bool Overrun()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().overrun;
}

void SetOversizedFrame(bool on)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().oversized = on;
}

bool OversizedFrame()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().oversized;
}

void SetNoise(bool on)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().noise = on;
}

bool NoiseOn()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().noise;
}

void SetCameraKind(int kind)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().kind = kind;
}

int CameraKind()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().kind;
}

void SetLibraryVersion(long version)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().version = version;
}

long LibraryVersion(long own)
{
    std::lock_guard<std::mutex> hold(gLock);
    // A scripted version of 0 means none was set, so the caller's own version is returned.
    return TheScript().version ? TheScript().version : own;
}

void SetQCamCameras(const std::vector<QCamModel>& cameras)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().qcams = cameras;
}

std::vector<QCamModel> QCamCameras()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().qcams;
}

void SetDCamCameras(const std::vector<DCamModel>& cameras)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().dcams = cameras;
}

std::vector<DCamModel> DCamCameras()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().dcams;
}

void SetUnplugged(bool unplugged)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().unplugged = unplugged;
}

bool Unplugged()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().unplugged;
}

void SetPVCamModel(const PVCamModel& model)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().pvcam = model;
}

PVCamModel ThePVCamModel()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().pvcam;
}

void NotePVCamAbortState(int state)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().pvcamAbortState = state;
}

int PVCamAbortState()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().pvcamAbortState;
}

void SetAxioCamModel(const AxioCamModel& model)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().axiocam = model;
}

AxioCamModel TheAxioCamModel()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().axiocam;
}

void SetSnapperBoards(const std::vector<SnapperBoardModel>& boards)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().snapperSet = true;
    TheScript().snappers = boards;
}

namespace {

std::uint8_t BoardType(const std::string& word)
{
    if (word == "dig16")
        return 192;
    if (word == "snapper24")
        return 176;
    if (word == "snapper8")
        return 184;
    // Other words are read as decimal numbers and cut to eight bits: "200" gives 200, while text
    // without leading digits gives 0.
    return std::uint8_t(std::strtoul(word.c_str(), nullptr, 10));
}

// Runs with gLock already held by SnapperBoards, so it must not lock. An unset or empty variable
// gives one default board. "dig16=abc,snapper8" gives two: type 192 with uart "abc", then type 184
// with its default uart.
std::vector<SnapperBoardModel> BoardsOfEnvironment()
{
    const char* text = std::getenv("QUORVEX_SNAPPER_BOARDS");
    if (!text || !*text)
        return { SnapperBoardModel() };
    std::vector<SnapperBoardModel> boards;
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        SnapperBoardModel board;
        const auto equals = entry.find('=');
        // Without an equals sign the position is npos, and substr then takes the whole entry.
        board.type = BoardType(entry.substr(0, equals));
        if (equals != std::string::npos)
            board.uart = entry.substr(equals + 1);
        boards.push_back(board);
    }
    return boards;
}

} // namespace

std::vector<SnapperBoardModel> SnapperBoards()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().snapperSet ? TheScript().snappers : BoardsOfEnvironment();
}

void NoteArguments(const char* entry, const std::vector<long>& arguments)
{
    std::lock_guard<std::mutex> hold(gLock);
    // Each call appends one inner vector, so the log keeps call order.
    TheScript().arguments[entry].push_back(arguments);
}

std::vector<std::vector<long>> Arguments(const char* entry)
{
    std::lock_guard<std::mutex> hold(gLock);
    auto found = TheScript().arguments.find(entry);
    return found == TheScript().arguments.end() ? std::vector<std::vector<long>>() : found->second;
}

void SetSpotModel(const SpotModel& model)
{
    std::lock_guard<std::mutex> hold(gLock);
    TheScript().spot = model;
}

SpotModel TheSpotModel()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().spot;
}

unsigned long NextFrame()
{
    std::lock_guard<std::mutex> hold(gLock);
    // Increments first, so the first frame after a reset is 1 and LastFrame returns 0 until then.
    return ++TheScript().frame;
}

unsigned long LastFrame()
{
    std::lock_guard<std::mutex> hold(gLock);
    return TheScript().frame;
}

std::uint16_t Sample(long u, long v, int channel, unsigned long frame, std::uint64_t exposureMicroseconds, bool noise)
{
    static const std::uint64_t kWeights[] = { 10, 8, 6 };
    // The mask wraps the gradient to 0..255 even for negative coordinates, so the pattern runs
    // from 1024 to 9184.
    const std::uint64_t pattern = std::uint64_t(((u * (3 + channel) + v * (5 + 2 * channel)) & 255) * 32 + 1024);
    std::uint64_t jitter = 0;
    if (noise) {
        const std::uint32_t hash
            = (std::uint32_t(u) * 73856093u) ^ (std::uint32_t(v) * 19349663u) ^ (std::uint32_t(frame) * 83492791u);
        // Gives 0 to 63, fixed by position and frame: repeatable for one frame, yet changing
        // between frames.
        jitter = (hash >> 7) & 63;
    }
    // Multiplies before dividing so that short exposures keep their precision. For u 1, v 0,
    // channel 0, no noise and 100000 microseconds: 3 * 32 + 1024 = 1120, times weight 10, times
    // 0.1 s, gives 1120 before the cap.
    const std::uint64_t value = (pattern + jitter) * kWeights[channel] * exposureMicroseconds / 1000000;
    return std::uint16_t(std::min<std::uint64_t>(value, kLargestSample));
}

// The pattern repeats every two rows and columns: red and green on even rows, green and blue on
// odd ones.
int MosaicChannel(long x, long y)
{
    const bool evenRow = (y & 1) == 0, evenColumn = (x & 1) == 0;
    if (evenRow && evenColumn)
        return kRed;
    return !evenRow && !evenColumn ? kBlue : kGreen;
}

// Here x and y are the unbinned coordinates of the bin's first pixel. A 2 by 2 mosaic bin
// therefore adds one red, two green and one blue sample. A bin size of zero gives 0.
std::uint16_t BinnedSample(long x, long y, long hbin, long vbin, bool mosaic, unsigned long frame,
    std::uint64_t exposureMicroseconds, double gain, bool noise)
{
    double sum = 0;
    for (long row = y; row < y + vbin; ++row)
        for (long column = x; column < x + hbin; ++column)
            sum += Sample(column, row, mosaic ? MosaicChannel(column, row) : kGrey, frame, exposureMicroseconds, noise);
    // Each sample was already capped, but the sum times gain can exceed the limit again, so it is
    // capped before narrowing to 16 bits.
    return std::uint16_t(std::min<double>(sum * gain, kLargestSample));
}

} // namespace simcamera
