/*
 * Carries out a Boolean request as image copies with transfer modes or, for the feature
 * operations, as one copy through a region built from the chosen objects. BooleanProcess checks
 * the request, ends a run still going, keeps the images and the code in members and calls Start,
 * which leads to Do at once or on the thread. Do picks the method from a table by code, and Stop
 * drops the inputs and marks the tool idle. The images are borrowed, so the caller must keep them
 * alive until the run has ended.
 */
#include "CBooleanOperTool.h"

#include "CBitPlane.h"
#include "CObjectSpans.h"

#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"

#include <algorithm>
#include <vector>


namespace {

// QuickDraw transfer modes. On 1-bit images mode 7 leaves a destination bit set only where the
// source bit is set too, and mode 36 leaves the destination alone wherever the source has the
// background colour.
enum : short { kSourceCopy = 0, kSourceXor = 2, kNotSourceBitClear = 7, kTransparent = 36 };

// Failures of the object finder and of region memory in a feature operation.
enum : short { kErrRegionTooBig = -500, kErrObjectFinder = -705 };

} // namespace

void CopyLayerInfoToDest(const CLayer* source, CLayer* destination)
{
    destination->SetMarkerColour(&source->GetMarkerColour());
    *destination->GetTimeStamp() = *source->GetTimeStamp();
}

CBooleanOperTool::CBooleanOperTool()
    : CThread(0, 0)
{
    // The tool counts as idle until its first run: BooleanProcess clears the flag and Stop sets it
    // again.
    itsDone = true;
}

CBooleanOperTool::~CBooleanOperTool()
{
    // A thread still alive would go on using the members of this object, so it has to end before
    // they are destroyed.
    if (GetThreadID() != kNoThreadID)
        Terminate(false);
}

bool CBooleanOperTool::IsOperation(TBooleanInfo code)
{
    // Code 6 falls between the two groups and is refused; its place in the table of Do holds a
    // null pointer.
    return (code >= kBooleanAND && code <= kBooleanXOR) || IsFeatureOperation(code);
}

bool CBooleanOperTool::IsFeatureOperation(TBooleanInfo code)
{
    return code == kBooleanFeatureAND || code == kBooleanFeatureNAND;
}

void CBooleanOperTool::BooleanProcess(
    const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage, TBooleanInfo code, eThreadUse use)
{
    QX_ASSERT(lhsImage);
    QX_ASSERT(rhsImage);
    QX_ASSERT(resultImage);
    QX_ASSERT(lhsImage != resultImage);
    QX_ASSERT(rhsImage != resultImage);
    if (!IsOperation(code) || rhsImage->GetDepth() != 1 || (IsFeatureOperation(code) && lhsImage->GetDepth() != 1))
        Failure(paramErr, 0);
    if (dynamic_cast<const CDeepGrayGWorld*>(lhsImage))
        QX_ASSERT(dynamic_cast<CDeepGrayGWorld*>(resultImage));
    // The thread reads the members that are filled below, so it must be gone before they change.
    // The checks stand above this call so that a refused request leaves a run in progress alone.
    Terminate(false);
    itsDone = false;
    progress.RemoveAllStages();
    progress.AddStages(1);
    LoadToolProgressStrings(progress, kBooleanProgressOffset);
    operation = code;
    result = resultImage;
    threadUse = use;
    lhs = lhsImage;
    rhs = rhsImage;
    // Works on the result member, so it has to follow the assignment above, and it must come
    // before Start because the copies rely on the depth and colours it sets.
    CopyGWorldInfoToDest(lhsImage);
    Start();
}

void CBooleanOperTool::BooleanProcess(
    const CLayer* lhsLayer, const CLayer* rhsLayer, CLayer* resultLayer, TBooleanInfo code, eThreadUse use)
{
    QX_ASSERT(lhsLayer);
    QX_ASSERT(rhsLayer);
    QX_ASSERT(resultLayer);
    QX_ASSERT(lhsLayer != resultLayer);
    QX_ASSERT(rhsLayer != resultLayer);
    CopyLayerInfoToDest(lhsLayer, resultLayer);
    CLayerLocker lhsLock(lhsLayer, false);
    CLayerLocker rhsLock(rhsLayer, false);
    CLayerLocker resultLock(resultLayer, false);
    BooleanProcess(lhsLayer->GetImage(), rhsLayer->GetImage(), resultLayer->GetImage(), code, use);
}

void CBooleanOperTool::CopyGWorldInfoToDest(const CGWorld* source)
{
    // A deep grey image carries its own lookup table and bit depth, which a plain SetDepth would
    // not take over.
    if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(source)) {
        auto* deepResult = dynamic_cast<CDeepGrayGWorld*>(result);
        QX_ASSERT(deepResult);
        deepResult->CopyDeepLUT(deep);
        deepResult->SetBitsDepth(deep->GetBitsDepth(), false);
    } else
        result->SetDepth(source->GetDepth(), nullptr, false);
    result->SetColours(source->GetColours(), false);
}

void CBooleanOperTool::Start()
{
    // Only kUseOwnThread returns before the work is done; any other value runs Do inside this
    // call.
    if (threadUse != kUseOwnThread)
        Do();
    else
        CThread::Start();
}

void CBooleanOperTool::Do()
{
    using Operation = void (CBooleanOperTool::*)(const CGWorld*, const CGWorld*, CGWorld*);
    // Indexed by code minus one, so the order must follow the codes: kBooleanXOR, 5, is at index
    // 4, and kBooleanFeatureNAND, 8, is at index 7 after the empty place.
    static const Operation kOperations[] = { &CBooleanOperTool::BooleanAND, &CBooleanOperTool::BooleanOR,
        &CBooleanOperTool::BooleanNAND, &CBooleanOperTool::BooleanNOR, &CBooleanOperTool::BooleanXOR, nullptr,
        &CBooleanOperTool::BooleanFeatureAND, &CBooleanOperTool::BooleanFeatureNAND };
    FinishToolRun(
        *this, progress, error,
        [this] {
            // The member starts as 0, which would index the table at -1, so the code is tested
            // again right before its use.
            if (!IsOperation(operation))
                Failure(paramErr, 0);
            (this->*kOperations[operation - 1])(lhs, rhs, result);
        },
        [this] { Stop(); });
}

OSErr CBooleanOperTool::Stop()
{
    lhs = nullptr;
    rhs = nullptr;
    progress.RemoveAllStages();
    itsDone = true;
    return CThread::Stop();
}

void CBooleanOperTool::BooleanAND(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    // Starts from the lhs and then keeps only what lies under set rhs pixels: lhs 1100 with rhs
    // 1010 leaves 1000.
    resultImage->Copy(lhsImage, kSourceCopy);
    resultImage->Copy(rhsImage, kNotSourceBitClear);
}

void CBooleanOperTool::BooleanOR(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    // The lhs goes on top, so its colours win where both are set, and its background pixels let
    // the rhs show through: 1100 over 1010 gives 1110.
    resultImage->Copy(rhsImage, kSourceCopy);
    resultImage->Copy(lhsImage, kTransparent);
}

void CBooleanOperTool::BooleanNAND(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    BooleanAND(lhsImage, rhsImage, resultImage);
    resultImage->Invert(nullptr, false);
}

void CBooleanOperTool::BooleanNOR(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    BooleanOR(lhsImage, rhsImage, resultImage);
    resultImage->Invert(nullptr, false);
}

void CBooleanOperTool::BooleanXOR(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    resultImage->Copy(lhsImage, kSourceCopy);
    resultImage->Copy(rhsImage, kSourceXor);
}

void CBooleanOperTool::BooleanFeatureAND(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    BooleanFeatureANDWork(lhsImage, rhsImage, resultImage, false);
}

void CBooleanOperTool::BooleanFeatureNAND(const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage)
{
    BooleanFeatureANDWork(lhsImage, rhsImage, resultImage, true);
}

CRegion CBooleanOperTool::FindFeatureWrtRegion(const CGWorld* features, const CGWorld* mask, bool keepTouching)
{
    // The objects are tested and gathered in pixel rows, which costs the same for the thousandth as for the
    // first; the region of those kept is made once at the end.
    const CBitPlane touched(*mask);
    const CBitPlane objects(*features);
    CBitPlane kept(objects.Width(), objects.Height());
    CObjectSpans finder(objects);
    std::vector<CObjectSpans::Span> spans;
    Rect box;
    while (finder.Next(spans, box)) {
        // The search stops at the first span that meets a set mask pixel; one such pixel decides
        // for the whole object.
        const bool touches = std::any_of(
            spans.begin(), spans.end(), [&](const auto& s) { return touched.AnySet(s.y, s.left, s.right); });
        if (touches == keepTouching)
            for (const auto& s : spans)
                kept.SetSpan(s.y, s.left, s.right);
        // Threads are cooperative, so a long search must give up the processor itself, here once
        // for each object.
        CThread::Yield(0);
        progress.SetStageProgress(1, finder.PercentDone(), false);
    }
    Rect bounds;
    features->GetSize(&bounds);
    CGWorld keptImage(&bounds, 1, nullptr, 0);
    kept.StoreTo(keptImage);
    CRegion region;
    keptImage.GetBitsRgn(region);
    return region;
}

void CBooleanOperTool::BooleanFeatureANDWork(
    const CGWorld* lhsImage, const CGWorld* rhsImage, CGWorld* resultImage, bool nand)
{
    try {
        const CRegion kept = FindFeatureWrtRegion(lhsImage, rhsImage, !nand);
        // Clearing first leaves the background wherever an object was dropped, since the copy
        // below writes only inside the region.
        resultImage->Clear();
        // Unscaled, and never beyond the lhs.
        Rect bounds, lhsBounds;
        resultImage->GetSize(&bounds);
        lhsImage->GetSize(&lhsBounds);
        // The same rectangle serves as source and destination, which is what keeps the copy
        // unscaled. When the two do not overlap, the result stays cleared.
        SectRect(&bounds, &lhsBounds, &bounds);
        if (!EmptyRect(&bounds))
            resultImage->CopyIn(lhsImage, &bounds, &bounds, kSourceCopy, kept);
    } catch (const CException& failure) {
        // Low-level codes become messages of the plug-in, counted from its resource base; other
        // failures travel on unchanged.
        if (failure.error == kErrObjectFinder)
            Failure(gRB + kErrFeaturesLhs, 0);
        if (failure.error == kErrRegionTooBig)
            Failure(gRB + kErrFeaturesRhs, 0);
        throw;
    }
}
