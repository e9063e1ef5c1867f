/*
 * Turns an object specifier, such as the name of window 1, into a token made by the program's
 * accessors. Resolve works from the outermost container inwards: ResolveContainer calls it again
 * for the container, and Access then asks for the wanted object within that token. A test goes
 * instead to ResolveTest, which fetches the elements by position and lets Evaluate judge them.
 * Meanwhile two static fields name the element under test for operands and containers that refer
 * to it.
 */
#include "toolbox/appleevents/ObjectResolver.h"

#include "toolbox/base/MacErrors.h"

namespace toolbox {

// Null while no test is being evaluated. The two fields form a pair, and TestElement sets and
// restores them together.
const AEDesc* ObjectResolver::sExamined = nullptr;
DescType ObjectResolver::sExaminedClass = typeNull;

namespace {

OSErr ReadCode(const AEDesc* record, AEKeyword key, DescType type, FourCharCode* code)
{
    Size size = 0;
    // The size is checked as well, since a value of any length but four bytes is not a code.
    OSErr err = AEGetKeyPtr(record, key, type, nullptr, code, sizeof *code, &size);
    return err == noErr && size != sizeof *code ? OSErr(errAECorruptData) : err;
}

} // namespace

// Keeps a reference to the callbacks, so they must outlive the resolver.
ObjectResolver::ObjectResolver(const ObjectCallbacks& callbacks, AccessorLookup lookup)
    : mCallbacks(callbacks)
    , mLookup(lookup)
{
}

OSErr ObjectResolver::Resolve(const AEDesc* specifier, AEDesc* token, DescType* tokenClass)
{
    *token = { typeNull, nullptr };
    if (!specifier || specifier->descriptorType != typeObjectSpecifier || !AECheckIsRecord(specifier))
        return errAENotAnObjSpec;
    DescType desiredClass = 0;
    DescType form = 0;
    AEDesc container;
    AEDesc keyData;
    if (ReadCode(specifier, keyAEDesiredClass, typeType, &desiredClass) != noErr
        || ReadCode(specifier, keyAEKeyForm, typeEnumerated, &form) != noErr)
        return errAENotAnObjSpec;
    if (AEGetKeyDesc(specifier, keyAEContainer, typeWildCard, &container) != noErr)
        return errAENotAnObjSpec;
    OSErr err = AEGetKeyDesc(specifier, keyAEKeyData, typeWildCard, &keyData);
    if (err != noErr) {
        AEDisposeDesc(&container);
        return errAENotAnObjSpec;
    }
    Operand containerToken;
    DescType containerClass = typeNull;
    // For the name of window 1, the inner call finds a null container and asks for cWindow in
    // typeNull. The window's token, with class cWindow, then becomes the container in which the
    // name is looked up.
    err = ResolveContainer(&container, &containerToken, &containerClass);
    if (err == noErr && form == formTest)
        err = ResolveTest(desiredClass, &containerToken.desc, containerClass, &keyData, token);
    else if (err == noErr)
        err = Access(desiredClass, &containerToken.desc, containerClass, form, &keyData, token);
    // Reached on failure too. The container's token is not needed once the object is found, and
    // Release leaves a borrowed one alone.
    Release(&containerToken);
    AEDisposeDesc(&container);
    AEDisposeDesc(&keyData);
    if (err == noErr && tokenClass)
        *tokenClass = desiredClass;
    return err;
}

OSErr ObjectResolver::ResolveContainer(const AEDesc* container, Operand* token, DescType* containerClass)
{
    switch (container->descriptorType) {
    case typeNull:
        *containerClass = typeNull;
        return noErr;
    case typeObjectBeingExamined:
        if (!sExamined)
            return errAENoSuchObject;
        token->desc = *sExamined;
        *containerClass = sExaminedClass;
        return noErr;
    case typeObjectSpecifier:
        token->owned = true;
        return Resolve(container, &token->desc, containerClass);
    default:
        return errAENotAnObjSpec;
    }
}

// The lookup picks an accessor by the pair of wanted class and container class. The value must
// come in initialised, because it is disposed when the accessor fails, whether or not anything was
// written to it.
OSErr ObjectResolver::Access(DescType desiredClass, const AEDesc* container, DescType containerClass, DescType form,
    const AEDesc* keyData, AEDesc* value)
{
    OSLAccessorUPP accessor = nullptr;
    long refcon = 0;
    OSErr err = mLookup(desiredClass, containerClass, &accessor, &refcon);
    if (err != noErr)
        return err;
    err = accessor(desiredClass, container, containerClass, form, keyData, value, refcon);
    if (err != noErr)
        AEDisposeDesc(value);
    return err;
}

OSErr ObjectResolver::ResolveTest(
    DescType desiredClass, const AEDesc* container, DescType containerClass, const AEDesc* test, AEDesc* value)
{
    if (test->descriptorType != typeCompDescriptor && test->descriptorType != typeLogicalDescriptor)
        return errAEBadTestKey;
    if (!mCallbacks.count)
        return errAEHandlerNotFound;
    long count = 0;
    OSErr err = mCallbacks.count(desiredClass, containerClass, container, &count);
    if (err == noErr && count < 0)
        err = errAENegativeCount;
    // If the first and third of three elements match, the token is a list of two. A single match
    // still gives a list, and no match gives errAENoSuchObject.
    AEDesc matches = { typeNull, nullptr };
    if (err == noErr)
        err = AECreateList(nullptr, 0, false, &matches);
    for (long index = 1; err == noErr && index <= count; ++index)
        err = TestElement(desiredClass, container, containerClass, index, test, &matches);
    long found = 0;
    if (err == noErr && AECountItems(&matches, &found) == noErr && found == 0)
        err = errAENoSuchObject;
    if (err != noErr) {
        AEDisposeToken(&matches);
        return err;
    }
    *value = matches;
    return noErr;
}

OSErr ObjectResolver::TestElement(DescType desiredClass, const AEDesc* container, DescType containerClass, long index,
    const AEDesc* test, AEDesc* matches)
{
    AEDesc position;
    SInt32 number = SInt32(index);
    OSErr err = AECreateDesc(typeSInt32, &number, sizeof number, &position);
    AEDesc element = { typeNull, nullptr };
    if (err == noErr)
        err = Access(desiredClass, container, containerClass, formAbsolutePosition, &position, &element);
    AEDisposeDesc(&position);
    if (err != noErr)
        return err;
    // Evaluating the test may start another one, so the outer element is saved. The field points
    // at a local variable and must be restored before returning, after an error too.
    const AEDesc* outer = sExamined;
    DescType outerClass = sExaminedClass;
    sExamined = &element;
    sExaminedClass = desiredClass;
    Boolean match = false;
    err = Evaluate(test, &match);
    sExamined = outer;
    sExaminedClass = outerClass;
    if (err == noErr && match) {
        // The list takes a copy of the token's data, so a match frees just the descriptor.
        // AEDisposeToken, used for the other elements, would also let the program release what the
        // token stands for.
        err = AEPutDesc(matches, 0, &element);
        if (err == noErr) {
            AEDisposeDesc(&element); // the list holds the token now
            return noErr;
        }
    }
    AEDisposeToken(&element);
    return err;
}

OSErr ObjectResolver::Evaluate(const AEDesc* test, Boolean* result)
{
    switch (test->descriptorType) {
    case typeCompDescriptor:
        return EvaluateComparison(test, result);
    case typeLogicalDescriptor:
        return EvaluateLogical(test, result);
    default:
        return errAEBadTestKey;
    }
}

OSErr ObjectResolver::EvaluateComparison(const AEDesc* test, Boolean* result)
{
    DescType comparison = 0;
    if (ReadCode(test, keyAECompOperator, typeEnumerated, &comparison) != noErr)
        return errAEBadTestKey;
    if (!mCallbacks.compare)
        return errAEHandlerNotFound;
    AEDesc operand1;
    AEDesc operand2;
    if (AEGetKeyDesc(test, keyAEObject1, typeWildCard, &operand1) != noErr)
        return errAEBadTestKey;
    if (AEGetKeyDesc(test, keyAEObject2, typeWildCard, &operand2) != noErr) {
        AEDisposeDesc(&operand1);
        return errAEBadTestKey;
    }
    Operand first;
    Operand second;
    OSErr err = ResolveOperand(&operand1, &first);
    if (err == noErr)
        err = ResolveOperand(&operand2, &second);
    if (err == noErr)
        err = mCallbacks.compare(comparison, &first.desc, &second.desc, result);
    // An operand may borrow the data of operand1 or operand2, so both are released before those
    // descriptors are disposed.
    Release(&first);
    Release(&second);
    AEDisposeDesc(&operand1);
    AEDisposeDesc(&operand2);
    return err;
}

OSErr ObjectResolver::EvaluateLogical(const AEDesc* test, Boolean* result)
{
    DescType logic = 0;
    AEDesc terms;
    if (ReadCode(test, keyAELogicalOperator, typeEnumerated, &logic) != noErr)
        return errAEBadTestKey;
    if (logic != kAEAND && logic != kAEOR && logic != kAENOT)
        return errAENoSuchLogical;
    if (AEGetKeyDesc(test, keyAELogicalTerms, typeAEList, &terms) != noErr)
        return errAEBadTestKey;
    long count = 0;
    OSErr err = AECountItems(&terms, &count);
    // NOT takes exactly one term, AND and OR one or more; an empty list is an error, not true or
    // false.
    if (err == noErr && (count < 1 || (logic == kAENOT && count != 1)))
        err = errAEWrongNumberArgs;
    // AND stops at the first false term, OR at the first true one.
    *result = logic == kAEAND;
    // The value of the latest term replaces the result. AND goes on only after true and OR only
    // after false, so the last value is the answer: true, false, true under AND stops at the
    // second term with false.
    for (long index = 1; err == noErr && index <= count; ++index) {
        AEDesc term;
        err = AEGetNthDesc(&terms, index, typeWildCard, nullptr, &term);
        Boolean value = false;
        if (err == noErr)
            err = Evaluate(&term, &value);
        AEDisposeDesc(&term);
        if (err != noErr)
            break;
        *result = logic == kAENOT ? !value : value;
        if ((logic == kAEAND && !value) || (logic == kAEOR && value))
            break;
    }
    AEDisposeDesc(&terms);
    return err;
}

// The object being examined, and object specifiers, become tokens; any other operand is compared as it is.
OSErr ObjectResolver::ResolveOperand(const AEDesc* operand, Operand* token)
{
    if (operand->descriptorType == typeObjectBeingExamined) {
        if (!sExamined)
            return errAENoSuchObject;
        // Borrowed from TestElement, so owned stays false and Release does not dispose it.
        token->desc = *sExamined;
        return noErr;
    }
    if (operand->descriptorType == typeObjectSpecifier) {
        token->owned = true;
        return Resolve(operand, &token->desc, nullptr);
    }
    token->desc = *operand;
    return noErr;
}

void ObjectResolver::Release(Operand* token)
{
    if (token->owned)
        AEDisposeToken(&token->desc);
    *token = Operand();
}

} // namespace toolbox
