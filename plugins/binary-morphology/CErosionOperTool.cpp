/*
 * Erodes and dilates 1-bit images in passes, alone or paired as opening and closing, and can
 * dilate objects without letting them merge. ErosionProcess checks and limits the settings,
 * chooses a processing method and calls Start, which leads to Do in the call or on the thread. The
 * plain operations go through RunStages and Passes on bit planes, and ErosionByNeighbours applies
 * the neighbour rule. The feature-aware one paints each grown object in its own label colour and
 * then removes added pixels that see two colours. passCounter and currentStage are shared state
 * that Start resets for each run.
 */
#include "CErosionOperTool.h"

#include "CBitPlane.h"
#include "CBooleanOperTool.h"
#include "CLabelColours.h"
#include "CObjectSpans.h"
#include "shared/analysis/CGWorldSlicer.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum : short { kErrRegionTooBig = -500, kErrObjectFinder = -705 };
// Only the low 24 bits of a 32-bit pixel hold colour, so comparisons mask off the top byte.
constexpr UInt32 kWhitePixel = 0x00FFFFFF;
constexpr unsigned short kLeastColourSaturation = 257;
// Ticks between two tellings of the progress within a pass.
constexpr UInt32 kTellingPeriod = 2;

const UInt8* RowOf(const CGWorld& image, long y)
{
    return reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + y * (image.GetRowBytes());
}

// The row pointer goes straight into the pixel memory, so callers hold a CGWLocker for as long as
// they use it.
UInt32* PixelRowOf(CGWorld& image, long y)
{
    return reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(image.GetBaseAddress()) + y * (image.GetRowBytes()));
}

std::unique_ptr<CGWorld> NewImage(const Rect& bounds, short depth)
{
    auto image = std::make_unique<CGWorld>(&bounds, depth, nullptr, 0);
    image->Clear();
    return image;
}

} // namespace

CErosionOperTool::CErosionOperTool()
    : CThread(0, 0)
{
    itsDone = true;
}

CErosionOperTool::~CErosionOperTool()
{
    if (GetThreadID() != kNoThreadID)
        Terminate(false);
}

TErosionInfo CErosionOperTool::Clamped(const TErosionInfo& given)
{
    TErosionInfo s = given;
    // A negative number of passes would never be met by the counter in Passes, which ends only
    // when the two are equal.
    s.iterations = std::clamp<SInt16>(s.iterations, 0, kMaxIterations);
    s.count = std::clamp<SInt16>(s.count, 0, kMaxNeighbourCount);
    s.alternateCount = std::clamp<SInt16>(s.alternateCount, 0, kMaxNeighbourCount);
    s.neighbourMask = SInt16(s.neighbourMask & CBitPlane::kAllNeighbours);
    return s;
}

void CErosionOperTool::ErosionProcess(
    const CGWorld* sourceImage, CGWorld* resultImage, const TErosionInfo& given, eThreadUse use)
{
    QX_ASSERT(sourceImage);
    QX_ASSERT(resultImage);
    QX_ASSERT(sourceImage != resultImage);
    // Indexed by operation minus one, so the order must match the operation codes.
    static const Processing kProcessing[] = { &CErosionOperTool::ProcessingOpen, &CErosionOperTool::ProcessingClose,
        &CErosionOperTool::ProcessingErode, &CErosionOperTool::ProcessingDilateWithoutFeatureAware,
        &CErosionOperTool::ProcessingDilateWithFeatureAware };
    if (given.operation < kOpening || given.operation > kFeatureDilation || sourceImage->GetDepth() != 1)
        Failure(paramErr, 0);
    // Comes after the checks, so a refused request does not disturb a run in progress, and before
    // the members that the thread reads are replaced.
    Terminate(false);
    itsDone = false;
    settings = Clamped(given);
    result = resultImage;
    source = sourceImage;
    threadUse = use;
    result->SetDepth(source->GetDepth(), nullptr, false);
    result->SetColours(source->GetColours(), false);
    processing = kProcessing[settings.operation - 1];
    progress.RemoveAllStages();
    // Opening and closing are an erosion and a dilation in turn, each with its own progress stage.
    progress.AddStages(settings.operation <= kClosing ? 2 : 1);
    LoadToolProgressStrings(progress, short(kOpeningProgressOffset + settings.operation - 1));
    Start();
}

void CErosionOperTool::ErosionProcess(
    const CLayer* sourceLayer, CLayer* resultLayer, const TErosionInfo& given, eThreadUse use)
{
    QX_ASSERT(sourceLayer);
    QX_ASSERT(resultLayer);
    QX_ASSERT(sourceLayer != resultLayer);
    CopyLayerInfoToDest(sourceLayer, resultLayer);
    ErosionProcess(sourceLayer->GetImage(), resultLayer->GetImage(), given, use);
}

void CErosionOperTool::Start()
{
    currentStage = 1;
    passCounter = 0;
    if (threadUse != kUseOwnThread)
        Do();
    else
        CThread::Start();
}

void CErosionOperTool::Do()
{
    FinishToolRun(
        *this, progress, error, [this] { (this->*processing)(source, result); }, [this] { Stop(); });
}

OSErr CErosionOperTool::Stop()
{
    source = nullptr;
    processing = nullptr;
    progress.RemoveAllStages();
    itsDone = true;
    currentStage = 0;
    return CThread::Stop();
}

void CErosionOperTool::InvertedCopy(CGWorld* resultImage)
{
    // Reads the source member, which Stop sets to null, so it can be called only during a run. The
    // number of passes plays no part in this method.
    resultImage->Copy(source, 0);
    resultImage->Invert(nullptr, false);
    progress.SetStageProgress(currentStage, 100, false);
}

// Applies one or more passes from one plane to the other and returns how many it did, so that
// Passes can count them.
short CErosionOperTool::ErosionByNeighbours(const CBitPlane& from, CBitPlane& to, short n, bool dilate)
{
    unsigned mask = CBitPlane::kAllNeighbours;
    short count = settings.count;
    if (settings.method == kAllNeighbours) {
        // Even passes, starting with pass 0, use count and odd ones alternateCount. The parity
        // comes from passCounter, which the caller advances.
        if (settings.alternate && (passCounter & 1))
            count = settings.alternateCount;
    } else
        mask = unsigned(settings.neighbourMask);
    // Both cases amount to the full 3 by 3 neighbourhood, for which the plane has a direct square
    // operation.
    const bool classical = (settings.method == kAllNeighbours && count == 0)
        || (settings.method == kChosenNeighbours && mask == CBitPlane::kAllNeighbours);
    if (classical) {
        // Passes with the full neighbourhood add up to one larger square, so 3 passes equal a
        // single 7 by 7 step and can be done together. With alternation the next pass may follow
        // another rule, so only one is taken.
        const short d = settings.alternate ? 1 : n;
        to = from;
        to.Square(d, !dilate);
        return d;
    }
    to.Step(from, mask, count, !dilate);
    return 1;
}

void CErosionOperTool::Passes(CBitPlane& plane, bool dilate)
{
    CBitPlane next(plane.Width(), plane.Height());
    // The test for equality holds because the counter cannot overshoot: without alternation the
    // rule is the same for each pass, so either the first call does them all or every call does
    // one.
    while (passCounter != settings.iterations) {
        passCounter = SInt16(passCounter + ErosionByNeighbours(plane, next, settings.iterations, dilate));
        // After the swap plane holds the newest state, and the older one is overwritten by the
        // next pass.
        std::swap(plane, next);
        CThread::Yield(0);
        progress.SetStageProgress(currentStage, long(passCounter) * 100 / settings.iterations, false);
    }
}

void CErosionOperTool::RunStages(
    const CGWorld* sourceImage, CGWorld* resultImage, std::initializer_list<bool> dilations)
{
    if (settings.method == kInvertedCopy)
        return InvertedCopy(resultImage);
    if (settings.iterations == 0)
        return;
    CBitPlane plane(*sourceImage);
    for (bool dilate : dilations) {
        // The counter is nonzero only after a finished stage. An opening with 3 passes counts to 3
        // in stage 1, then starts from 0 in stage 2, which also restarts the alternation.
        if (passCounter != 0) {
            passCounter = 0;
            ++currentStage;
        }
        Passes(plane, dilate);
    }
    // The pixels are stored once, after the last stage, so a run ended halfway leaves no
    // intermediate state in the result.
    plane.StoreTo(*resultImage);
}

void CErosionOperTool::ProcessingErode(const CGWorld* sourceImage, CGWorld* resultImage)
{
    RunStages(sourceImage, resultImage, { false });
}

void CErosionOperTool::ProcessingDilateWithoutFeatureAware(const CGWorld* sourceImage, CGWorld* resultImage)
{
    RunStages(sourceImage, resultImage, { true });
}

void CErosionOperTool::ProcessingOpen(const CGWorld* sourceImage, CGWorld* resultImage)
{
    RunStages(sourceImage, resultImage, { false, true });
}

void CErosionOperTool::ProcessingClose(const CGWorld* sourceImage, CGWorld* resultImage)
{
    // Dilating first fills narrow gaps, and the erosion then takes the outer growth away again.
    // One pass with the full neighbourhood closes a gap 2 pixels wide between two large blocks.
    RunStages(sourceImage, resultImage, { true, false });
}

void CErosionOperTool::ProcessingDilateWithFeatureAware(const CGWorld* sourceImage, CGWorld* resultImage)
{
    if (settings.method == kInvertedCopy)
        return InvertedCopy(resultImage);
    try {
        CBitPlane current(*sourceImage);
        resultImage->SetDepth(32, nullptr, false);
        for (SInt16 pass = 0; pass < settings.iterations; ++pass) {
            // The previous pass left the image 1 bit deep, and the labels need 32 bits again.
            resultImage->SetDepth(32, nullptr, false);
            resultImage->Clear();
            PaintGrownObjects(current, resultImage);
            TellProgressAgain();
            // Compares with the source of the run and not with current, so pixels added in earlier
            // passes are tested again as the objects come closer.
            RemovePixelsTouchingTwoFeatures(sourceImage, resultImage);
            // The 1-bit result of this pass is the starting point of the next one; after the last
            // pass nobody needs it.
            if (pass + 1 != settings.iterations)
                current.LoadFrom(*resultImage);
            CThread::Yield(0);
            progress.SetStageProgress(currentStage, long(pass + 1) * 100 / settings.iterations, false);
        }
    } catch (const CException& failure) {
        if (failure.error == kErrObjectFinder || failure.error == kErrRegionTooBig)
            Failure(gRB + kErrFeatureDilation, 0);
        throw;
    }
}

void CErosionOperTool::PaintGrownObjects(const CBitPlane& current, CGWorld* labelled)
{
    const Rect bounds { 0, 0, short(current.Height()), short(current.Width()) };
    CLabelColours colours;
    CObjectSpans objects(current);
    std::vector<CObjectSpans::Span> spans;
    Rect box;
    CGWLocker lock(labelled, false);
    while (objects.Next(spans, box)) {
        // The object grows by at most one pixel: its box and a margin hold all the work.
        InsetRect(&box, -1, -1);
        // The margin is cut off at the image border, so the rows and columns painted below stay
        // inside the image.
        SectRect(&box, &bounds, &box);
        CBitPlane alone(box.right - box.left, box.bottom - box.top);
        // The object is moved into a small plane of its own, so its neighbours cannot affect its
        // growth. Coordinates are relative to the box: with box.left at 4, a span from 5 to 8
        // becomes 1 to 4.
        for (const auto& s : spans)
            alone.SetSpan(s.y - box.top, s.left - box.left, s.right - box.left);
        CBitPlane grown(alone.Width(), alone.Height());
        ErosionByNeighbours(alone, grown, 1, true);
        const UInt32 colour = colours.Next();
        for (long y = 0; y < grown.Height(); ++y) {
            UInt32* row = PixelRowOf(*labelled, y + box.top) + box.left;
            for (long x = 0; x < grown.Width(); ++x)
                if (grown.Get(x, y))
                    row[x] = colour;
        }
        TellProgressAgain();
    }
    // The pixels were written through row pointers, so the image has to be told that its contents
    // changed.
    labelled->SetStatus(dirtyNotCached);
}

void CErosionOperTool::RemovePixelsTouchingTwoFeatures(const CGWorld* sourceImage, CGWorld* labelled)
{
    Rect bounds;
    sourceImage->GetSize(&bounds);
    // The pixels the growth added: labels where the source is clear.
    std::unique_ptr<CGWorld> clear(sourceImage->Clone(&bounds));
    FailIfNull(clear.get());
    // With the source inverted, the AND below keeps labels only on pixels that are clear in the
    // source. Pixels set in the source are thus never candidates for removal.
    clear->Invert(nullptr, false);
    std::unique_ptr<CGWorld> added(sourceImage->Clone(&bounds));
    FailIfNull(added.get());
    added->Clear();
    CBooleanOperTool().BooleanProcess(labelled, clear.get(), added.get(), kBooleanAND, kRunInCall);
    TellProgressAgain();
    // Afterwards added holds only the pixels that see two different labels.
    RemovePixelsFromCuster(labelled, added.get());
    TellProgressAgain();

    // Every colour but the greys, white and black among them.
    CGWorldSlicer slicer;
    slicer.SetMode(1);
    slicer.SetHueRange(0, 0xFFFF);
    // Label colours must reach this saturation, or their pixels would be missing from both masks.
    slicer.SetSatRange(kLeastColourSaturation, 0xFFFF);
    slicer.SetIntRange(0, 0xFFFF);
    std::unique_ptr<CGWorld> meeting = NewImage(bounds, 1);
    std::unique_ptr<CGWorld> grown = NewImage(bounds, 1);
    slicer.SliceCopy(added.get(), meeting.get(), &bounds, &bounds, nullptr);
    TellProgressAgain();
    slicer.SliceCopy(labelled, grown.get(), &bounds, &bounds, nullptr);
    TellProgressAgain();
    // The labels can be given up now because grown already holds their shape; the image becomes
    // the 1-bit result.
    labelled->SetDepth(1, nullptr, false);
    // Inverted, the mask keeps everything except the meeting pixels, so the AND gives the grown
    // objects without the places where they would touch.
    meeting->Invert(nullptr, false);
    CBooleanOperTool().BooleanProcess(grown.get(), meeting.get(), labelled, kBooleanAND, kRunInCall);
}

void CErosionOperTool::TellProgressAgain()
{
    const UInt32 now = TickCount();
    // Repeats the current value for the dependants, but not before the period has passed, so calls
    // from tight loops stay cheap.
    if (now < nextTelling)
        return;
    nextTelling = now + kTellingPeriod;
    progress.BroadcastValue();
}

// Turns white each candidate that has fewer than two label colours in its 3 by 3 surroundings. If
// objects at columns 2 and 6 grow to 3 and 5, each new pixel sees one colour and is whitened. At
// columns 2 and 5 the growth meets at 3 and 4, and both stay marked.
void CErosionOperTool::RemovePixelsFromCuster(const CGWorld* labelled, CGWorld* candidates)
{
    Rect bounds;
    labelled->GetSize(&bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    CGWLocker labelledLock(labelled, false);
    CGWLocker candidatesLock(candidates, false);
    for (long y = 0; y < height; ++y) {
        UInt32* row = PixelRowOf(*candidates, y);
        for (long x = 0; x < width; ++x) {
            if ((row[x] & kWhitePixel) == kWhitePixel)
                continue;
            // White stands for no label found yet; it cannot be mistaken for one, because white
            // neighbours are skipped.
            UInt32 first = kWhitePixel;
            bool two = false;
            // The ranges are cut at the image edges, and both loops stop as soon as a second
            // colour turns up.
            for (long v = std::max(0L, y - 1); v <= std::min(height - 1, y + 1) && !two; ++v) {
                const UInt32* around = reinterpret_cast<const UInt32*>(RowOf(*labelled, v));
                for (long h = std::max(0L, x - 1); h <= std::min(width - 1, x + 1) && !two; ++h) {
                    const UInt32 colour = around[h] & kWhitePixel;
                    if (colour == kWhitePixel)
                        continue;
                    if (first == kWhitePixel)
                        first = colour;
                    else if (colour != first)
                        two = true;
                }
            }
            // Only candidates is changed while the colours are read from labelled, so a pixel
            // whitened here does not affect the test of the next one.
            if (!two)
                row[x] = kWhitePixel;
        }
    }
    candidates->SetStatus(dirtyNotCached);
}
