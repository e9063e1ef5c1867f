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

// Rows of the image's bounds as 32-bit pixels, each given whole as (from, to, count): to is the image's row, from
// the same row of the frame when one is given (a frame of the image's size, its rows one after another), else the
// image's row itself. On this thread alone, as a frame's correction takes about as long as waking the other
// processors' threads to share it would.
template <typename Row> void EachRow(CGWorld& image, const UInt32* frame, Row row)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    const long rowBytes = image.GetRowBytes() & 0x3FFF;
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long width = bounds.right - bounds.left;
    for (long v = 0; v < bounds.bottom - bounds.top; ++v) {
        auto* to = reinterpret_cast<UInt32*>(base + v * rowBytes);
        row(frame ? frame + v * width : to, to, width);
    }
}

template <typename Pixel> void EachPixel(CGWorld& image, const UInt32* frame, Pixel pixel)
{
    EachRow(image, frame, [&](const UInt32* from, UInt32* to, long count) {
        for (long u = 0; u < count; ++u)
            to[u] = pixel(from[u]);
    });
}

// One Y/C correction: per result component an offset and the coefficients of red, green and blue. Each product
// of a coefficient and a component (taken at single precision, so exactly) is a double, the sum is taken from the
// offset on in the order red, green, blue, truncated toward zero and limited to 0..255.
struct Correction {
    double offset[3];
    double coefficient[3][3];
};

const Correction kYBarC
    = { { 255, 255, 255 }, { { 0.402, -1.174, -0.228 }, { -0.598, -0.174, -0.228 }, { -0.598, -1.174, 0.772 } } };
const Correction kYCBar
    = { { 0, 0, 0 }, { { -0.402, 1.174, 0.228 }, { 0.598, 0.174, 0.228 }, { 0.598, 1.174, -0.772 } } };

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

void CorrectRow(const UInt32* from, UInt32* to, long count, const Correction& correction)
{
    for (long u = 0; u < count; ++u)
        to[u] = Corrected(from[u], correction);
}

#if defined(__x86_64__)
// A correction that is one of luma: each result component is 255 + C - Y (sign 1) or Y - C (sign -1) of its own
// component C and the luma Y = (l0 R + l1 G + l2 B) / 1000, whose whole thousandths add up to 2000 at most (as
// the Y/C corrections' do). Y's thousandths are then an exact integer of at most 510000, which gives the result
// but where Y is a whole number, where the double sum's last bit decides the truncation.
//
// The vector forms take Y's thousandths from two 16-bit multiply-adds of each 32-bit lane, one of the components
// at the pixel's even bytes and one of those at its odd bytes (weights, as pairs of 16-bit words); the part of Y
// taken, rounded up for sign 1 and down for sign -1, from a single-precision quotient of the thousandths with up
// added (exact for every sum up to 510999); then the result components by saturating byte arithmetic on the
// pixel's own components, with 255 minus the part taken or the part taken minus 255 put into the three
// component bytes (spread, a byte shuffle within each 4-pixel block); sign -1 takes 255 minus that (flip) and
// only the components are kept.
struct LumaForm {
    bool exact = false;
    int sign = 1;
    int luma[3] = {};
    std::int32_t weights[2] = {};
    alignas(16) std::int8_t spread[16] = {};
    UInt32 white = 0, kept = 0, flip = 0, up = 0;
};

bool IsLuma(const Correction& correction, LumaForm& form)
{
    const double step = correction.coefficient[0][0] - correction.coefficient[1][0];
    form.sign = step > 0 ? 1 : -1;
    const double base = form.sign > 0 ? 255 : 0;
    bool fits = std::fabs(std::fabs(step) - 1) < 1e-9;
    int total = 0;
    for (int in = 0; in < 3; ++in) {
        const double luma = std::round(1000 * (1 - form.sign * correction.coefficient[in][in]));
        fits = fits && luma >= 0;
        for (int out = 0; out < 3; ++out) {
            const double own = out == in ? 1 : 0;
            fits = fits && std::fabs(1000 * (own - form.sign * correction.coefficient[out][in]) - luma) < 1e-6
                && correction.offset[out] == base;
        }
        form.luma[in] = int(luma);
        total += form.luma[in];
    }
    return fits && total <= 2000;
}

LumaForm AsLuma(const Correction& correction)
{
    LumaForm form;
    form.exact = IsLuma(correction, form);
    const int components[3] = { toolbox::kRedComponent, toolbox::kGreenComponent, toolbox::kBlueComponent };
    std::fill(std::begin(form.spread), std::end(form.spread), std::int8_t(-128));
    for (int in = 0; in < 3; ++in) {
        const int shift = toolbox::ComponentShift(32, components[in]);
        form.weights[(shift / 8) % 2] |= form.luma[in] << (shift / 16 * 16);
        for (int pixel = 0; pixel < 4; ++pixel)
            form.spread[pixel * 4 + shift / 8] = std::int8_t(pixel * 4);
    }
    const UInt32 most = toolbox::ComponentMax(32);
    form.white = most;
    form.kept = toolbox::PixelOf(32, most, most, most);
    form.flip = form.sign > 0 ? 0 : form.kept;
    form.up = form.sign > 0 ? 999 : 0;
    return form;
}

// The pixels of a vector whose Y is a whole number (the bits of exact) take the double sums of Corrected instead.
template <std::size_t Lanes>
void CorrectExact(const UInt32 (&original)[Lanes], unsigned exact, UInt32* to, const Correction& correction)
{
    for (; exact; exact &= exact - 1) {
        const int n = __builtin_ctz(exact);
        to[n] = Corrected(original[n], correction);
    }
}

// Eight pixels at a time.
__attribute__((target("avx2"))) void CorrectRowByLuma(
    const UInt32* from, UInt32* to, long count, const Correction& correction, const LumaForm& form)
{
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF), thousand = _mm256_set1_epi32(1000);
    const __m256i evenWeights = _mm256_set1_epi32(form.weights[0]), oddWeights = _mm256_set1_epi32(form.weights[1]);
    const __m256i spread = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(form.spread)));
    const __m256i white = _mm256_set1_epi32(int(form.white)), kept = _mm256_set1_epi32(int(form.kept));
    const __m256i flip = _mm256_set1_epi32(int(form.flip)), up = _mm256_set1_epi32(int(form.up));
    const __m256 thousandth = _mm256_set1_ps(0.001f), half = _mm256_set1_ps(0.0005f);
    long u = 0;
    for (; u + 8 <= count; u += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + u));
        const __m256i luma = _mm256_add_epi32(_mm256_madd_epi16(_mm256_and_si256(pixels, evenBytes), evenWeights),
            _mm256_madd_epi16(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), evenBytes), oddWeights));
        const __m256i taken = _mm256_cvttps_epi32(
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(luma, up)), thousandth), half));
        const __m256i exact = _mm256_cmpeq_epi32(_mm256_madd_epi16(taken, thousand), luma);
        const __m256i raise = _mm256_shuffle_epi8(_mm256_subs_epu16(white, taken), spread);
        const __m256i lower = _mm256_shuffle_epi8(_mm256_subs_epu16(taken, white), spread);
        const __m256i corrected
            = _mm256_and_si256(_mm256_xor_si256(_mm256_subs_epu8(_mm256_adds_epu8(pixels, raise), lower), flip), kept);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + u), corrected);
        if (const unsigned rest = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(exact)))) {
            alignas(32) UInt32 original[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(original), pixels);
            CorrectExact(original, rest, to + u, correction);
        }
    }
    CorrectRow(from + u, to + u, count - u, correction);
}

// Sixteen pixels at a time, the row's last ones through a mask. GCC 12 takes the undefined vectors that its own
// AVX-512 intrinsics start from for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw"))) void CorrectRowByLuma512(
    const UInt32* from, UInt32* to, long count, const Correction& correction, const LumaForm& form)
{
    const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF), thousand = _mm512_set1_epi32(1000);
    const __m512i evenWeights = _mm512_set1_epi32(form.weights[0]), oddWeights = _mm512_set1_epi32(form.weights[1]);
    const __m512i spread = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(form.spread)));
    const __m512i white = _mm512_set1_epi32(int(form.white)), kept = _mm512_set1_epi32(int(form.kept));
    const __m512i flip = _mm512_set1_epi32(int(form.flip)), up = _mm512_set1_epi32(int(form.up));
    const __m512 thousandth = _mm512_set1_ps(0.001f), half = _mm512_set1_ps(0.0005f);
    for (long u = 0; u < count; u += 16) {
        const __mmask16 lanes = count - u >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - u)) - 1);
        const __m512i pixels = _mm512_maskz_loadu_epi32(lanes, from + u);
        const __m512i luma = _mm512_add_epi32(_mm512_madd_epi16(_mm512_and_si512(pixels, evenBytes), evenWeights),
            _mm512_madd_epi16(_mm512_and_si512(_mm512_srli_epi32(pixels, 8), evenBytes), oddWeights));
        const __m512i taken = _mm512_cvttps_epi32(
            _mm512_add_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(luma, up)), thousandth), half));
        const __mmask16 exact = _mm512_mask_cmpeq_epi32_mask(lanes, _mm512_madd_epi16(taken, thousand), luma);
        const __m512i raise = _mm512_shuffle_epi8(_mm512_subs_epu16(white, taken), spread);
        const __m512i lower = _mm512_shuffle_epi8(_mm512_subs_epu16(taken, white), spread);
        const __m512i corrected
            = _mm512_and_si512(_mm512_xor_si512(_mm512_subs_epu8(_mm512_adds_epu8(pixels, raise), lower), flip), kept);
        _mm512_mask_storeu_epi32(to + u, lanes, corrected);
        if (exact) {
            alignas(64) UInt32 original[16];
            _mm512_store_si512(original, pixels);
            CorrectExact(original, exact, to + u, correction);
        }
    }
}
#pragma GCC diagnostic pop
#endif

void Correct(CGWorld& image, const UInt32* frame, const Correction& correction)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    const LumaForm form = AsLuma(correction);
    if (form.exact && (avx512 || avx2)) {
        const auto byLuma = avx512 ? CorrectRowByLuma512 : CorrectRowByLuma;
        EachRow(image, frame,
            [&](const UInt32* from, UInt32* to, long count) { byLuma(from, to, count, correction, form); });
        return;
    }
#endif
    EachRow(image, frame, [&](const UInt32* from, UInt32* to, long count) { CorrectRow(from, to, count, correction); });
}

// The colour mode's post-processing of a 32-bit image, in place or from a frame of the image's size; false for a
// mode that has none.
bool PostProcess(long colourMode, CGWorld& image, const UInt32* frame)
{
    switch (colourMode) {
    case 0:
        Correct(image, frame, kYBarC);
        return true;
    case 2:
        EachPixel(image, frame, [](UInt32 pixel) { return ~pixel; });
        return true;
    case 3:
        Correct(image, frame, kYCBar);
        return true;
    default:
        return false;
    }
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
        grabbedArea = *roi;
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

bool CSnapper24FrameGrabber::CaptureSteps(CGWorld& image, const Rect& destination)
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
    if (!buffered)
        return false;
    // The post-processing reads the board's buffer and writes the image, which spares the display's copy.
    if (FrameFillsImage(image, destination)
        && PostProcess(colourMode, image, static_cast<const UInt32*>(GrabAddress())))
        return true;
    FailASLError(TMG_display_image(display, imageObject, kDisplayMode));
    return false;
}

bool CSnapper24FrameGrabber::FrameFillsImage(CGWorld& image, const Rect& destination) const
{
    Rect bounds;
    image.GetSize(&bounds);
    return image.GetDepth() == 32 && imageFormat == ImageFormat(32) && bounds.top == 0 && bounds.left == 0
        && destination.top == 0 && destination.left == 0 && destination.bottom == bounds.bottom
        && destination.right == bounds.right && grabbedArea.width == bounds.right
        && grabbedArea.height == bounds.bottom;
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
    bool processed = false;
    try {
        CheckAbort();
        captureStarted = true;
        processed = CaptureSteps(*image, to);
        TearDownOneGrab(image);
    } catch (...) {
        try {
            ResetCapture();
            TearDownOneGrab(image);
        } catch (...) {
        }
        throw;
    }
    if (image->GetDepth() == 32 && !processed)
        PostProcess(colourMode, *image, nullptr);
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
    PostProcess(0, image, nullptr);
}

void CSnapper24FrameGrabber::PostProcessYCBar(CGWorld& image)
{
    PostProcess(3, image, nullptr);
}

void CSnapper24FrameGrabber::PostProcessYBarCBar(CGWorld& image)
{
    PostProcess(2, image, nullptr);
}
