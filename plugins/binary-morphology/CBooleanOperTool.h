#pragma once

// Combines a left-hand image with a 1-bit right-hand image into a result, pixel by pixel (AND, OR, NAND, NOR,
// XOR, scaling the right-hand image onto the result) or object by object (feature AND and NAND keep or drop
// whole 4-connected objects of the left-hand image by whether they touch set right-hand pixels, compared
// unscaled from the top-left corner). A run happens inside the call or on the tool's own cooperative thread;
// its end reaches the tool's dependants as change kToolFinished, or kToolFailed with the error.

#include "BinaryOperResources.h"

#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"
#include "foundation/CRegion.h"
#include "foundation/CThread.h"

class CGWorld;
class CLayer;

typedef UInt8 TBooleanInfo;
enum : TBooleanInfo {
    kBooleanAND = 1,
    kBooleanOR = 2,
    kBooleanNAND = 3,
    kBooleanNOR = 4,
    kBooleanXOR = 5,
    kBooleanFeatureAND = 7,
    kBooleanFeatureNAND = 8
};

class CBooleanOperTool : public CCollaborator, public CThread {
public:
    CBooleanOperTool();
    ~CBooleanOperTool() override;

    static bool IsOperation(TBooleanInfo operation);
    static bool IsFeatureOperation(TBooleanInfo operation);

    // Sets up a run and starts it; an unknown operation, an rhs that is not 1-bit, or a feature operation on an
    // lhs that is not 1-bit fails with -50 before anything changes. A run still going is ended first, silently.
    virtual void BooleanProcess(
        const CGWorld* lhs, const CGWorld* rhs, CGWorld* result, TBooleanInfo operation, eThreadUse threadUse);
    // The same on the layers' images; the result layer takes the lhs layer's marker colour and time stamp.
    virtual void BooleanProcess(
        const CLayer* lhs, const CLayer* rhs, CLayer* result, TBooleanInfo operation, eThreadUse threadUse);
    virtual CStagedProcess* GetStagedProcess() { return &progress; }
    void Do() override;
    void Start() override;
    OSErr Stop() override;
    bool IsIdle() const { return itsDone; }

    virtual void BooleanAND(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanOR(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanNAND(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanNOR(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanXOR(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanFeatureAND(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);
    virtual void BooleanFeatureNAND(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result);

protected:
    void CopyGWorldInfoToDest(const CGWorld* source);
    // The union of the objects of features that touch (keepTouching) or miss the set pixels of mask.
    CRegion FindFeatureWrtRegion(const CGWorld* features, const CGWorld* mask, bool keepTouching);
    void BooleanFeatureANDWork(const CGWorld* lhs, const CGWorld* rhs, CGWorld* result, bool nand);

private:
    TBooleanInfo operation = 0;
    CGWorld* result = nullptr;
    const CGWorld* lhs = nullptr;
    const CGWorld* rhs = nullptr;
    eThreadUse threadUse = kRunInCall;
    CStagedProcess progress;
    SInt16 error = 0;
};

// The result layer takes the source layer's marker colour and a copy of its time stamp.
void CopyLayerInfoToDest(const CLayer* source, CLayer* destination);
