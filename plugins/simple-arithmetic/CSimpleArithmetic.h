#pragma once

// The simple-arithmetic plug-in's module: no menu and no dialog, only automation. Task 1 adds a constant to,
// subtracts it from, multiplies or divides the current layer of the target document by it; the registered task
// does the same to every selected, unlocked layer.

#include "foundation/CClassRegistry.h"
#include "automation/CAutoModule.h"

class CBenchMainDocument;
class CLayer;

// Offsets from the resource base.
enum : short {
    kArithmeticMenuOffset = 2, // 'MENU': the four operations, in code order
    kArithmeticTaskNames = 50, // 'STR#': entry 2, the selected-layers task
    kArithmeticMessages = 51, // 'STR#': the tasks' messages; also the task's icon
    kArithmeticLabels = 52 // 'STR#': entry 1, the operand's label
};
// Entries of the messages list.
enum : short {
    kUnsupportedLayerText = 1,
    kNoCurrentLayerText = 2,
    kBadOperationText = 3,
    kDivideByZeroText = 4,
    kBadRecordText = 5
};

// Task 1's record: 10 bytes, byte 0 the operation code.
enum : Size { kArithmeticRecordSize = 10 };
struct TAutoSimpleArithmeticInfo {
    UInt8 bytes[kArithmeticRecordSize];
};

class CSimpleArithmetic : public CAutoModule {
public:
    explicit CSimpleArithmetic(CPlugIn* plugIn);
    ~CSimpleArithmetic() override;
    CSimpleArithmetic(const CSimpleArithmetic&) = delete;
    CSimpleArithmetic& operator=(const CSimpleArithmetic&) = delete;

    void Close() override {}
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    short DispatchPlugMessage(short message, void* data) override;

    virtual void AutoAcceptSimpleArithmetic(taskSetupRec* setup);
    virtual void AutoEnterSetupSimpleArithmetic(taskSetupRec* setup);
    virtual void AutoDoSimpleArithmetic(taskExecuteRec* task);
    virtual void DoArithmeticOperation(CLayer* layer, TAutoSimpleArithmeticInfo record, double operand);
    virtual CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);
    virtual void TraceAutoMessage(taskExecuteRec* task, short entry, short listOffset, short kind);
    virtual void RegisterAutomatorTasks();

    CClassRegistry* GetClassRegistry() { return &registry; }

    // Whether the layer's image is one the tool works on: deep grey, 8-bit grey (type 5) or 32-bit colour (8).
    static bool IsArithmeticLayer(CLayer* layer);
    // The check both tasks make before any layer is touched: 0 when the operation and the operand can be
    // applied, else the entry of the messages list that says why not.
    static short RefusalOf(double operation, double operand);

private:
    CClassRegistry registry;
};

extern CSimpleArithmetic* gSimpleArithmetic;
extern short gRB;
