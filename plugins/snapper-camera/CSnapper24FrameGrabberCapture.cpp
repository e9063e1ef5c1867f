// The Snapper-24 grabber's grabs: the board's capture mode and buffered set-up, one frame with the camera's
// steps around it, the waits for the board, the abort, and the Y/C corrections of colour frames.

#include "CSNP24Camera.h"
#include "CSnapper24FrameGrabber.h"
#include "CSnapperCamera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

enum : short { kNoFrame = 65, kAbortedFailure = 4 };
// The fewest pixels worth a thread of their own in a correction.
constexpr long kPixelsABand = 1L << 16;
enum : long { kFieldWait = 30, kYieldingWait = 61, kAbortWaitMilliseconds = 10000 };
enum : std::uint32_t { kStart = 2, kStop = 4, kEndSequence = 8 };
enum : std::uint32_t { kReadFrame = 3, kDropSequence = 4, kPrimeSequence = 6, kReadSequence = 7, kDisplayMode = 3 };
enum : std::uint32_t { kNormalTable = 1, kInverseTable = 4, kTableStart = 120 };

// A wait's end: its tick count, or as long again on the monotonic clock, so that a wait that does not yield
// ends also while the tick count stands still.
class Deadline {
public:
    explicit Deadline(long ticks)
        : limit(TickCount() + UInt32(ticks))
        , real(std::chrono::steady_clock::now() + std::chrono::microseconds(ticks * 1000000 / 60))
    {
    }
    bool Passed() const { return TickCount() > limit || std::chrono::steady_clock::now() > real; }

private:
    UInt32 limit;
    std::chrono::steady_clock::time_point real;
};

bool BoardSays(ASLStatus status)
{
    FailASLError(status);
    return (status & 0xFFFF) != 0;
}

// Rows of the image's bounds as 32-bit pixels: each row given whole as (pixels, count). A large image's rows are
// shared among threads in bands: row may touch only the row it is given.
template <typename Row> void EachRow(CGWorld& image, Row row)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    const long rowBytes = image.GetRowBytes() & 0x3FFF;
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long width = bounds.right - bounds.left;
    toolbox::ParallelFor(
        bounds.bottom - bounds.top, std::max(1L, kPixelsABand / std::max(width, 1L)), [&](long begin, long end) {
            for (long v = begin; v < end; ++v)
                row(reinterpret_cast<UInt32*>(base + v * rowBytes), width);
        });
}

template <typename Pixel> void EachPixel(CGWorld& image, Pixel pixel)
{
    EachRow(image, [&](UInt32* row, long count) {
        for (long u = 0; u < count; ++u)
            row[u] = pixel(row[u]);
    });
}

// One Y/C correction: per result component an offset and the coefficients of red, green and blue. Each product
// of a coefficient and a component (taken at single precision, so exactly) is a double, the sum is taken from the
// offset on in the order red, green, blue, truncated toward zero and limited to 0..255.
struct Correction {
    double offset[3];
    double coefficient[3][3];
};

UInt32 Corrected(UInt32 pixel, const Correction& correction)
{
    const double components[3] = { double(toolbox::ComponentOf(32, pixel, toolbox::kRedComponent)),
        double(toolbox::ComponentOf(32, pixel, toolbox::kGreenComponent)),
        double(toolbox::ComponentOf(32, pixel, toolbox::kBlueComponent)) };
    UInt32 result[3];
    for (int out = 0; out < 3; ++out) {
        double sum = correction.offset[out];
        for (int in = 0; in < 3; ++in)
            sum += correction.coefficient[out][in] * components[in];
        const long value = long(sum);
        result[out] = UInt32(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    return toolbox::PixelOf(32, result[0], result[1], result[2]);
}

void CorrectRow(UInt32* row, long count, const Correction& correction)
{
    for (long u = 0; u < count; ++u)
        row[u] = Corrected(row[u], correction);
}

#if defined(__x86_64__)
// The correction in thousandths, when its offsets are whole numbers and its coefficients whole thousandths (as the
// Y/C corrections' are): 1000 times each sum is then an exact integer, which tells where the double sum lies but
// for an exact whole number, where the double's last bit decides the truncation.
struct Thousandths {
    bool exact = true;
    int offset[3] = {};
    int coefficient[3][3] = {};
};

Thousandths InThousandths(const Correction& correction)
{
    Thousandths scaled;
    auto whole = [&](double value, int most) {
        const double rounded = std::round(value);
        scaled.exact = scaled.exact && std::fabs(value - rounded) < 1e-9 && std::fabs(rounded) <= most;
        return int(rounded);
    };
    for (int out = 0; out < 3; ++out) {
        scaled.offset[out] = whole(correction.offset[out], 255);
        for (int in = 0; in < 3; ++in)
            scaled.coefficient[out][in] = whole(correction.coefficient[out][in] * 1000, 32767);
    }
    return scaled;
}

// Eight pixels at a time: each sum in thousandths from two 16-bit multiply-adds (red with green, blue with the
// offset), its truncation from a single-precision quotient, which is off by at most 3e-5 where the sum is at
// least a thousandth from a whole number. Eight pixels of which a sum is a whole number from 1 to 255 take the
// double sums of Corrected instead.
__attribute__((target("avx2"))) void CorrectRowExact(
    UInt32* row, long count, const Correction& correction, const Thousandths& scaled)
{
    const __m256i most = _mm256_set1_epi32(int(toolbox::ComponentMax(32)));
    const __m256i zero = _mm256_setzero_si256(), thousand = _mm256_set1_epi32(1000);
    const __m256i highest = _mm256_set1_epi32(256 * 1000 - 1), nines = _mm256_set1_epi32(999);
    const __m256 thousandth = _mm256_set1_ps(0.001f);
    const int shifts[3] = { toolbox::ComponentShift(32, toolbox::kRedComponent),
        toolbox::ComponentShift(32, toolbox::kGreenComponent), toolbox::ComponentShift(32, toolbox::kBlueComponent) };
    __m256i redGreen[3], blueOffset[3], offsets[3];
    for (int out = 0; out < 3; ++out) {
        const int* k = scaled.coefficient[out];
        redGreen[out] = _mm256_set1_epi32(int(UInt32(k[0]) & 0xFFFF) | int(UInt32(k[1]) << 16));
        blueOffset[out] = _mm256_set1_epi32(int(UInt32(k[2]) & 0xFFFF) | (1000 << 16));
        offsets[out] = _mm256_set1_epi32(scaled.offset[out] << 16);
    }
    long u = 0;
    for (; u + 8 <= count; u += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + u));
        __m256i components[3];
        for (int in = 0; in < 3; ++in)
            components[in] = _mm256_and_si256(_mm256_srl_epi32(pixels, _mm_cvtsi32_si128(shifts[in])), most);
        const __m256i pairs = _mm256_or_si256(components[0], _mm256_slli_epi32(components[1], 16));
        __m256i result = zero, doubtful = zero;
        for (int out = 0; out < 3; ++out) {
            const __m256i blue = _mm256_or_si256(components[2], offsets[out]);
            const __m256i sum
                = _mm256_add_epi32(_mm256_madd_epi16(pairs, redGreen[out]), _mm256_madd_epi16(blue, blueOffset[out]));
            const __m256i limited = _mm256_min_epi32(_mm256_max_epi32(sum, zero), highest);
            const __m256i value = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(limited), thousandth));
            const __m256i rest = _mm256_sub_epi32(limited, _mm256_mullo_epi32(value, thousand));
            const __m256i whole = _mm256_and_si256(_mm256_cmpeq_epi32(rest, zero), _mm256_cmpgt_epi32(limited, zero));
            doubtful = _mm256_or_si256(doubtful, _mm256_or_si256(whole, _mm256_cmpgt_epi32(rest, nines)));
            result = _mm256_or_si256(result, _mm256_sll_epi32(value, _mm_cvtsi32_si128(shifts[out])));
        }
        if (_mm256_testz_si256(doubtful, doubtful))
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + u), result);
        else
            CorrectRow(row + u, 8, correction);
    }
    CorrectRow(row + u, count - u, correction);
}
#endif

void Correct(CGWorld& image, const Correction& correction)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const Thousandths scaled = InThousandths(correction);
    if (avx2 && scaled.exact) {
        EachRow(image, [&](UInt32* row, long count) { CorrectRowExact(row, count, correction, scaled); });
        return;
    }
#endif
    EachRow(image, [&](UInt32* row, long count) { CorrectRow(row, count, correction); });
}

} // namespace

long CSnapper24FrameGrabber::InputFormat(short boardInput)
{
    switch (boardInput) {
    case 1:
        return 258;
    case 2:
        return 4;
    case 3:
        return 264;
    case 4:
        return 272;
    default:
        return 0;
    }
}

long CSnapper24FrameGrabber::ImageFormat(short depth)
{
    return depth == 8 ? 2 : depth == 16 ? 5 : 15;
}

bool CSnapper24FrameGrabber::InSequenceMode()
{
    return BoardSays(SNP24_is_sequence_mode(snapper));
}

void CSnapper24FrameGrabber::StartSnapping()
{
    SetWatchCursor();
    CSnapperFrameGrabber::StartSnapping();
    if (!currentCamera)
        return;
    if (!currentCamera->IsInitialised())
        currentCamera->Initialise();
    currentCamera->StartGrabbing();
}

void CSnapper24FrameGrabber::StopSnapping()
{
    SetWatchCursor();
    CSnapperFrameGrabber::StopSnapping();
    if (currentCamera)
        currentCamera->StopGrabbing();
}

void CSnapper24FrameGrabber::SetupCaptureMode()
{
    std::uint32_t word = trigger ? 0x100 : 0x200;
    bool known = true;
    if (subSample == 1)
        word |= 0x1442;
    else if (subSample == 2)
        word |= trigger ? 0x1884 : 0x2884;
    else if (subSample == 4)
        word |= trigger ? 0x1888 : 0x2888;
    else
        known = false;
    if (known)
        FailASLError(SNP24_set_capture(snapper, word));
    SetSync(sync);
    grabMode = kGrabNone;
    imageFormat = -1;
}

void CSnapper24FrameGrabber::MakePreviewGW(Rect* rect)
{
    delete previewImage;
    previewImage = nullptr;
    previewImage = new CGWorld(rect, short(GetSnapperInput() == 1 ? 32 : 136), nullptr, 0);
}

void CSnapper24FrameGrabber::SetupGrab(CGWorld* image, ASLROI* roi, short mode)
{
    const long in = InputFormat(GetSnapperInput());
    const long format = ImageFormat(image->GetDepth());
    if (grabMode != mode || format != imageFormat)
        ResetCapture();
    try {
        imageFormat = format;
        SendGrabSetUp(std::uint32_t(in), std::uint32_t(format), roi, mode);
    } catch (...) {
        grabMode = kGrabNone;
        imageFormat = -1;
        throw;
    }
}

void CSnapper24FrameGrabber::SendGrabSetUp(std::uint32_t input, std::uint32_t format, ASLROI* roi, short mode)
{
    grabMode = mode;
    FailASLError(SNP24_set_format(snapper, input, format));
    FailASLError(SNP24_set_ROI(snapper, 1, roi));
    FailASLError(SNP24_set_image(snapper, imageObject));
    if (mode == kGrabBuffered)
        FailASLError(TMG_image_malloc_a_strip(imageObject));
    if (InSequenceMode())
        FailASLError(SNP24_read_video_data(snapper, imageObject, kPrimeSequence));
}

void CSnapper24FrameGrabber::SetupBufferedGrab(CGWorld* image, ASLROI* roi)
{
    SetupGrab(image, roi, kGrabBuffered);
}

void CSnapper24FrameGrabber::SetupDirectGrab(CGWorld* image, ASLROI* roi)
{
    SetupGrab(image, roi, kGrabDirect);
}

std::vector<std::uint8_t> CSnapper24FrameGrabber::MakeLUT(bool inverse)
{
    std::vector<std::uint8_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = std::uint8_t(inverse ? 255 - i : i);
    return table;
}

void CSnapper24FrameGrabber::LoadLUT(std::uint32_t which, bool inverse)
{
    const std::vector<std::uint8_t> table = MakeLUT(inverse);
    FailASLError(SNP24_set_LUTs(snapper, which, kTableStart, table.data()));
}

void CSnapper24FrameGrabber::SetNormalLUT()
{
    LoadLUT(kNormalTable, false);
}

void CSnapper24FrameGrabber::SetInverseLUT()
{
    LoadLUT(kInverseTable, true);
}

void CSnapper24FrameGrabber::ReadGrabData()
{
    FailASLError(SNP24_read_video_data(snapper, imageObject, InSequenceMode() ? kReadSequence : kReadFrame));
}

void CSnapper24FrameGrabber::ResetCapture()
{
    if (captureRunning) {
        SNP24_capture(snapper, kStop);
        captureRunning = false;
    }
    const ASLStatus sequence = SNP24_is_sequence_mode(snapper);
    if (ASLErrorOf(sequence) == 0 && (sequence & 0xFFFF)) {
        SNP24_capture(snapper, kEndSequence);
        SNP24_read_video_data(snapper, imageObject, kDropSequence);
    }
}

bool CSnapper24FrameGrabber::SnapperIsCapturing()
{
    if (!BoardSays(SNP24_is_capture_complete(snapper)))
        return true;
    return InSequenceMode() && !BoardSays(SNP24_is_data_ready(snapper));
}

void CSnapper24FrameGrabber::StopWaiting(short failure)
{
    SNP24_capture(snapper, kStop);
    captureRunning = false;
    Failure(failure, 0);
}

void CSnapper24FrameGrabber::WaitDataReady()
{
    if (subSample != 1 && subSample != 2 && subSample != 4)
        return;
    const long ticks = triggerAllowance + kFieldWait;
    const bool yields = ticks >= kYieldingWait;
    const Deadline deadline(ticks);
    for (;;) {
        const bool done = subSample == 1 ? !SnapperIsCapturing()
                                         : !SnapperIsCapturing() && BoardSays(SNP24_is_field1_captured(snapper));
        if (done)
            return;
        if (deadline.Passed())
            StopWaiting(kNoFrame);
        if (aborting)
            StopWaiting(short(gRB + kAbortedFailure));
        if (yields)
            CThread::Yield(0);
    }
}

void CSnapper24FrameGrabber::WaitOddField()
{
    const Deadline deadline(kFieldWait);
    while (!BoardSays(SNP24_is_field1_incoming(snapper)))
        if (deadline.Passed())
            Failure(kNoFrame, 0);
}

void CSnapper24FrameGrabber::WaitEvenField()
{
    const Deadline deadline(kFieldWait);
    while (BoardSays(SNP24_is_field1_incoming(snapper)))
        if (deadline.Passed())
            Failure(kNoFrame, 0);
}

void CSnapper24FrameGrabber::CaptureSteps()
{
    if (!captureRunning) {
        if (currentCamera)
            currentCamera->PreGrab();
        FailASLError(SNP24_capture(snapper, kStart));
        captureRunning = true;
        if (currentCamera)
            currentCamera->TriggerGrab();
    }
    WaitDataReady();
    ReadGrabData();
    if (currentCamera)
        currentCamera->PostGrab();
    if (!InSequenceMode())
        captureRunning = false;
    if (GetAsync() && !captureRunning && !currentCamera) {
        FailASLError(SNP24_capture(snapper, kStart));
        captureRunning = true;
    }
    if (buffered)
        FailASLError(TMG_display_image(display, imageObject, kDisplayMode));
}

void CSnapper24FrameGrabber::GrabOneFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (capturing)
        Failure(kSnapperBusy, 0);
    CheckAbort();
    if (!image)
        Failure(memFullErr, 0);
    captureStarted = false;
    capturing = true;
    aborting = false;
    capturingThread = CThread::GetCurrentThreadID();
    ScopeGuard done([this] {
        capturing = false;
        capturingThread = 0;
        captureStarted = false;
        aborting = false;
    });
    Rect bounds;
    image->GetSize(&bounds);
    Rect from = source ? *source : bounds, to = destination ? *destination : bounds;
    if (captureRunning && !GetAsync())
        ResetCapture();
    CGWLocker lock(image, false);
    SetupOneGrab(image, &from, &to);
    try {
        CheckAbort();
        captureStarted = true;
        CaptureSteps();
        TearDownOneGrab(image);
    } catch (...) {
        try {
            ResetCapture();
            TearDownOneGrab(image);
        } catch (...) {
        }
        throw;
    }
    if (image->GetDepth() == 32) {
        if (colourMode == 0)
            PostProcessYBarC(*image);
        else if (colourMode == 2)
            PostProcessYBarCBar(*image);
        else if (colourMode == 3)
            PostProcessYCBar(*image);
    }
}

void CSnapper24FrameGrabber::AbortCapture()
{
    if (!captureStarted)
        return;
    SetWatchCursor();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAbortWaitMilliseconds);
    while (captureStarted && std::chrono::steady_clock::now() < until) {
        aborting = true;
        CThread::Yield(0);
    }
    ResetCapture();
}

CGWorld* CSnapper24FrameGrabber::CapturePreview(Rect* requested)
{
    if (capturing)
        return nullptr;
    if (previewImage && previewImage->GetDepth() == 8)
        SetGraySatBand(previewImage, 0);
    CGWorld* result = CSnapperFrameGrabber::CapturePreview(requested);
    if (saturationBand && result && result == previewImage && result->GetDepth() == 8)
        SetGraySatBand(result, saturationBand);
    return result;
}

void CSnapper24FrameGrabber::PostProcessYBarC(CGWorld& image)
{
    static const Correction kYBarC
        = { { 255, 255, 255 }, { { 0.402, -1.174, -0.228 }, { -0.598, -0.174, -0.228 }, { -0.598, -1.174, 0.772 } } };
    Correct(image, kYBarC);
}

void CSnapper24FrameGrabber::PostProcessYCBar(CGWorld& image)
{
    static const Correction kYCBar
        = { { 0, 0, 0 }, { { -0.402, 1.174, 0.228 }, { 0.598, 0.174, 0.228 }, { 0.598, 1.174, -0.772 } } };
    Correct(image, kYCBar);
}

void CSnapper24FrameGrabber::PostProcessYBarCBar(CGWorld& image)
{
    EachPixel(image, [](UInt32 pixel) { return ~pixel; });
}
