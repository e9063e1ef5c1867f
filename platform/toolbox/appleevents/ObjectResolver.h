#pragma once

#include "toolbox/appleevents/AEObjects.h"

namespace toolbox {

// What the program installed for resolving objects.
struct ObjectCallbacks {
    OSLCompareUPP compare = nullptr;
    OSLCountUPP count = nullptr;
    OSLDisposeTokenUPP disposeToken = nullptr;
    OSLGetMarkTokenUPP getMarkToken = nullptr;
    OSLMarkUPP mark = nullptr;
    OSLAdjustMarksUPP adjustMarks = nullptr;
    OSLGetErrDescUPP getErrDesc = nullptr;
};

typedef OSErr (*AccessorLookup)(DescType desiredClass, DescType containerClass, OSLAccessorUPP* accessor, long* refcon);

// Resolves one object specifier: the container first (recursively), then the element or property through the
// program's object accessor; whose-tests are evaluated here over every element, with the count and compare
// callbacks. Every intermediate token is disposed.
class ObjectResolver {
public:
    ObjectResolver(const ObjectCallbacks& callbacks, AccessorLookup lookup);

    OSErr Resolve(const AEDesc* specifier, AEDesc* token, DescType* tokenClass);

private:
    // A token and whether this resolver owns it (the object being examined belongs to the whose-test loop).
    struct Operand {
        AEDesc desc = { typeNull, nullptr };
        bool owned = false;
    };

    OSErr ResolveContainer(const AEDesc* container, Operand* token, DescType* containerClass);
    OSErr Access(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType form,
        const AEDesc* keyData, AEDesc* value);
    OSErr ResolveTest(
        DescType desiredClass, const AEDesc* container, DescType containerClass, const AEDesc* test, AEDesc* value);
    OSErr TestElement(DescType desiredClass, const AEDesc* container, DescType containerClass, long index,
        const AEDesc* test, AEDesc* matches);
    OSErr Evaluate(const AEDesc* test, Boolean* result);
    OSErr EvaluateComparison(const AEDesc* test, Boolean* result);
    OSErr EvaluateLogical(const AEDesc* test, Boolean* result);
    OSErr ResolveOperand(const AEDesc* operand, Operand* token);
    void Release(Operand* token);

    const ObjectCallbacks& mCallbacks;
    AccessorLookup mLookup;

    // The element a whose-test is looking at; nested tests and callbacks that resolve again see the innermost.
    static const AEDesc* sExamined;
    static DescType sExaminedClass;
};

} // namespace toolbox
