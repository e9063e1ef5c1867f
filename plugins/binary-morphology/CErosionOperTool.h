#pragma once

// Erosion, dilation, opening and closing of a 1-bit image, and a dilation that keeps objects from growing into
// each other. The passes and the rule that decides which pixels change come from a TErosionInfo record: method 0
// gives the inverted source; method 1 counts all eight neighbours, method 2 the chosen ones (see CBitPlane for the
// rule). With a count of 0 over all eight neighbours a step is the classical one by the full 3 x 3 square, and a
// run without alternation does all its passes in one step. Runs happen inside the call or on the tool's own
// cooperative thread, and end with change kToolFinished or kToolFailed as the Boolean tool's do.

#include "BinaryOperResources.h"

#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"

#include <initializer_list>

class CBitPlane;
class CGWorld;
class CLayer;

enum : UInt8 { kOpening = 1, kClosing = 2, kErosion = 3, kDilation = 4, kFeatureDilation = 5 };
enum : UInt8 { kInvertedCopy = 0, kAllNeighbours = 1, kChosenNeighbours = 2 };

struct TErosionInfo {
    UInt8 operation = kOpening;
    UInt8 method = kInvertedCopy;
    SInt16 iterations = 1;
    SInt16 flag = 0;
    UInt8 alternate = 0;
    SInt16 count = 0;
    SInt16 alternateCount = 1;
    SInt16 neighbourMask = 0x1EF;
};

constexpr SInt16 kMaxIterations = 255;
constexpr SInt16 kMaxNeighbourCount = 7;

class CErosionOperTool : public CCollaborator, public CThread {
public:
    CErosionOperTool();
    ~CErosionOperTool() override;

    // The settings as a run uses them: passes within 0..255, counts within 0..7, the centre out of the mask.
    static TErosionInfo Clamped(const TErosionInfo& settings);

    // Sets up a run and starts it; an operation outside 1..5 or a source that is not 1-bit fails with -50
    // before anything changes. A run still going is ended first, silently.
    virtual void ErosionProcess(const CGWorld* source, CGWorld* result, const TErosionInfo& settings, eThreadUse use);
    virtual void ErosionProcess(const CLayer* source, CLayer* result, const TErosionInfo& settings, eThreadUse use);
    virtual CStagedProcess* GetStagedProcess() { return &progress; }
    void Do() override;
    void Start() override;
    OSErr Stop() override;
    bool IsIdle() const { return itsDone; }
    short GetCurrentStage() const { return currentStage; }

    virtual void ProcessingOpen(const CGWorld* source, CGWorld* result);
    virtual void ProcessingClose(const CGWorld* source, CGWorld* result);
    virtual void ProcessingErode(const CGWorld* source, CGWorld* result);
    virtual void ProcessingDilateWithoutFeatureAware(const CGWorld* source, CGWorld* result);
    virtual void ProcessingDilateWithFeatureAware(const CGWorld* source, CGWorld* result);

protected:
    // One step of erosion or dilation from source into result; answers the passes it stands for.
    short ErosionByNeighbours(const CBitPlane& source, CBitPlane& result, short n, bool dilate);
    // The passes of one stage, in place.
    void Passes(CBitPlane& plane, bool dilate);
    // The stages of erosion (false) and dilation (true) in turn, the second as stage 2 with its passes counted
    // afresh.
    void RunStages(const CGWorld* source, CGWorld* result, std::initializer_list<bool> dilations);
    // The result becomes the inverted source, as method 0 asks.
    void InvertedCopy(CGWorld* result);
    // Paints every object of the current image, grown by one step, in a colour of its own into the 32-bit result.
    void PaintGrownObjects(const CBitPlane& current, CGWorld* labelled);
    // Leaves the labelled image 1-bit: every grown object without the added pixels where two objects meet.
    void RemovePixelsTouchingTwoFeatures(const CGWorld* source, CGWorld* labelled);
    // Keeps only the candidate pixels whose neighbourhood in the labelled image holds two different colours.
    void RemovePixelsFromCuster(const CGWorld* labelled, CGWorld* candidates);
    // Within a long pass: the progress told again a few times a second, so that a progress window following it
    // serves the events and hears a Stop meanwhile.
    void TellProgressAgain();

private:
    using Processing = void (CErosionOperTool::*)(const CGWorld*, CGWorld*);

    CGWorld* result = nullptr;
    const CGWorld* source = nullptr;
    eThreadUse threadUse = kRunInCall;
    TErosionInfo settings;
    Processing processing = nullptr;
    CStagedProcess progress;
    SInt16 currentStage = 0;
    SInt16 passCounter = 0;
    SInt16 error = 0;
    UInt32 nextTelling = 0;
};
