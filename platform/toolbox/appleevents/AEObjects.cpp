/*
 * Keeps the program's object accessors and callbacks, starts the resolution of specifiers, and
 * builds specifier, comparison, logical and range records. The accessors and callbacks sit in one
 * shared state object, which AEResolve hands to an ObjectResolver together with LookUpAccessor, so
 * they must be installed before resolving. The four builders share one path: describe the fields
 * as KeyedPart entries, let BuildRecord assemble and relabel them, then dispose of the inputs if
 * asked to.
 */
#include "toolbox/appleevents/AEObjects.h"

#include "toolbox/appleevents/ObjectResolver.h"
#include "toolbox/base/MacErrors.h"

#include <new>
#include <vector>

using toolbox::ObjectCallbacks;

namespace {

// The class and container pair acts as the key; installing the same pair again replaces the entry,
// so there is at most one per pair.
struct InstalledAccessor {
    DescType desiredClass;
    DescType containerType;
    OSLAccessorUPP accessor;
    long refcon;
};

struct ObjectSupportState {
    std::vector<InstalledAccessor> accessors;
    ObjectCallbacks callbacks;
};

// Built at the first call, so accessors can be installed from other static initializers without
// depending on their order.
ObjectSupportState& State()
{
    static ObjectSupportState state;
    return state;
}

// typeWildCard is compared like any other code here; the fallbacks are in LookUpAccessor. The
// pointer is good until the table next changes.
InstalledAccessor* FindExact(DescType desiredClass, DescType containerType)
{
    for (auto& entry : State().accessors) {
        if (entry.desiredClass == desiredClass && entry.containerType == containerType)
            return &entry;
    }
    return nullptr;
}

// An exact accessor first, then one for any container, for any class, or for both.
OSErr LookUpAccessor(DescType desiredClass, DescType containerClass, OSLAccessorUPP* accessor, long* refcon)
{
    // Class counts for more than container: for 'prop' in 'null', an entry for 'prop' in '****'
    // wins over one for '****' in 'null', whichever was installed first.
    const InstalledAccessor* found = FindExact(desiredClass, containerClass);
    if (!found)
        found = FindExact(desiredClass, typeWildCard);
    if (!found)
        found = FindExact(typeWildCard, containerClass);
    if (!found)
        found = FindExact(typeWildCard, typeWildCard);
    if (!found)
        return errAEAccessorNotFound;
    *accessor = found->accessor;
    *refcon = found->refcon;
    return noErr;
}

// The program's callback runs first, while the token's data is still there to be read. Its result
// is ignored, and the descriptor is disposed of either way.
void DisposeOne(AEDesc* token)
{
    if (OSLDisposeTokenUPP dispose = State().callbacks.disposeToken)
        dispose(token);
    AEDisposeDesc(token);
}

// Either pointer may be nullptr: a specifier can lack a container, and a logical descriptor has
// one input only.
void DisposeBoth(Boolean disposeInputs, AEDesc* first, AEDesc* second)
{
    if (!disposeInputs)
        return;
    AEDisposeDesc(first);
    AEDisposeDesc(second);
}

// A part carries either a four-byte code, put in under type, or a whole descriptor. typeNull
// selects the descriptor, so a null container travels through desc and not through code.
struct KeyedPart {
    AEKeyword key;
    DescType type; // typeNull: desc holds the part
    FourCharCode code;
    const AEDesc* desc;
};

// A record of the parts, then relabelled as resultType.
OSErr BuildRecord(const KeyedPart* parts, int count, DescType resultType, AEDesc* result)
{
    AEDesc record;
    OSErr err = AECreateList(nullptr, 0, true, &record);
    // Stops at the first part that fails, and the error then skips the coercion.
    for (int i = 0; err == noErr && i < count; ++i) {
        const KeyedPart& part = parts[i];
        if (part.type != typeNull)
            err = AEPutKeyPtr(&record, part.key, part.type, &part.code, sizeof part.code);
        else
            err = AEPutKeyDesc(&record, part.key, part.desc);
    }
    if (err == noErr)
        err = AECoerceDesc(&record, resultType, result);
    // Needed on success too, because the coerced result is a descriptor of its own.
    AEDisposeDesc(&record);
    return err;
}

// Stands in for a container the caller left out, so that a specifier still has its container
// field.
const AEDesc kNullDesc = { typeNull, nullptr };

} // namespace

// Nothing to prepare, since State() builds itself on first use; calling it again leaves installed
// accessors in place.
OSErr AEObjectInit()
{
    return noErr;
}

// The last argument is ignored here and in the two calls below: there is one table, with no
// separate system-wide one.
OSErr AEInstallObjectAccessor(
    DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor, long accessorRefcon, Boolean)
{
    if (!theAccessor)
        return paramErr;
    if (InstalledAccessor* entry = FindExact(desiredClass, containerType)) {
        entry->accessor = theAccessor;
        entry->refcon = accessorRefcon;
        return noErr;
    }
    try {
        State().accessors.push_back({ desiredClass, containerType, theAccessor, accessorRefcon });
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr AERemoveObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor, Boolean)
{
    auto& accessors = State().accessors;
    for (auto entry = accessors.begin(); entry != accessors.end(); ++entry) {
        // A null theAccessor removes whatever is installed for the pair; otherwise the function
        // must match as well, so code cannot remove an accessor that has since been replaced.
        if (entry->desiredClass == desiredClass && entry->containerType == containerType
            && (!theAccessor || entry->accessor == theAccessor)) {
            accessors.erase(entry);
            return noErr;
        }
    }
    return errAEAccessorNotFound;
}

// Finds exact pairs without the fallbacks of LookUpAccessor: an entry installed for any container
// is found only by asking for typeWildCard. Both outputs are optional.
OSErr AEGetObjectAccessor(
    DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor, long* accessorRefcon, Boolean)
{
    const InstalledAccessor* entry = FindExact(desiredClass, containerType);
    if (!entry)
        return errAEAccessorNotFound;
    if (accessor)
        *accessor = entry->accessor;
    if (accessorRefcon)
        *accessorRefcon = entry->refcon;
    return noErr;
}

OSErr AESetObjectCallbacks(OSLCompareUPP myCompareProc, OSLCountUPP myCountProc, OSLDisposeTokenUPP myDisposeTokenProc,
    OSLGetMarkTokenUPP myGetMarkTokenProc, OSLMarkUPP myMarkProc, OSLAdjustMarksUPP myAdjustMarksProc,
    OSLGetErrDescUPP myGetErrDescProcPtr)
{
    // Replaces all seven at once, so an argument of nullptr clears that callback. The values are
    // matched by position and must follow the field order of ObjectCallbacks.
    State().callbacks = { myCompareProc, myCountProc, myDisposeTokenProc, myGetMarkTokenProc, myMarkProc,
        myAdjustMarksProc, myGetErrDescProcPtr };
    return noErr;
}

// Marking callbacks are kept but not used: whose-tests always collect their matches in a list of tokens.
OSErr AEResolve(const AEDesc* objectSpecifier, short, AEDesc* theToken)
{
    if (!theToken)
        return errAENotAEDesc;
    // The short argument with the callback flags is ignored. The resolver lives for this one call
    // and gets the table through LookUpAccessor instead of reaching into it.
    toolbox::ObjectResolver resolver(State().callbacks, LookUpAccessor);
    return resolver.Resolve(objectSpecifier, theToken, nullptr);
}

OSErr AEDisposeToken(AEDesc* theToken)
{
    if (!theToken)
        return noErr;
    if (theToken->descriptorType == typeAEList) {
        // Stays 0 if counting fails, which skips the loop and still disposes of the list.
        long count = 0;
        AECountItems(theToken, &count);
        for (long index = 1; index <= count; ++index) {
            AEDesc item;
            // Fetches an item as it is, so the dispose callback sees single tokens and not the
            // list around them. The list itself is then freed without the callback.
            if (AEGetNthDesc(theToken, index, typeWildCard, nullptr, &item) == noErr)
                DisposeOne(&item);
        }
        return AEDisposeDesc(theToken);
    }
    DisposeOne(theToken);
    return noErr;
}

OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
    Boolean disposeInputs, AEDesc* objSpecifier)
{
    if (!objSpecifier)
        return errAENotAEDesc;
    // The result is cleared before the inputs are read, so it must not be the same descriptor as
    // one of them. On failure the caller finds a null descriptor.
    AEInitializeDesc(objSpecifier);
    OSErr err = keyData ? OSErr(noErr) : OSErr(paramErr);
    if (err == noErr) {
        // The missing container becomes a null descriptor, but missing key data is an error, as it
        // has no neutral value.
        const KeyedPart parts[] = {
            { keyAEDesiredClass, typeType, desiredClass, nullptr },
            { keyAEContainer, typeNull, 0, theContainer ? theContainer : &kNullDesc },
            { keyAEKeyForm, typeEnumerated, keyForm, nullptr },
            { keyAEKeyData, typeNull, 0, keyData },
        };
        err = BuildRecord(parts, 4, typeObjectSpecifier, objSpecifier);
    }
    // Has to follow BuildRecord, which reads the inputs. It also runs when building failed, so
    // with disposeInputs set the caller gives them up either way.
    DisposeBoth(disposeInputs, theContainer, keyData);
    return err;
}

OSErr CreateCompDescriptor(
    DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2, Boolean disposeInputs, AEDesc* theDescriptor)
{
    if (!theDescriptor)
        return errAENotAEDesc;
    AEInitializeDesc(theDescriptor);
    // Both operands are required, unlike the container of an object specifier.
    OSErr err = operand1 && operand2 ? OSErr(noErr) : OSErr(paramErr);
    if (err == noErr) {
        const KeyedPart parts[] = {
            { keyAECompOperator, typeEnumerated, comparisonOperator, nullptr },
            { keyAEObject1, typeNull, 0, operand1 },
            { keyAEObject2, typeNull, 0, operand2 },
        };
        err = BuildRecord(parts, 3, typeCompDescriptor, theDescriptor);
    }
    DisposeBoth(disposeInputs, operand1, operand2);
    return err;
}

OSErr CreateLogicalDescriptor(
    AEDescList* theLogicalTerms, DescType theLogicOperator, Boolean disposeInputs, AEDesc* theDescriptor)
{
    if (!theDescriptor)
        return errAENotAEDesc;
    AEInitializeDesc(theDescriptor);
    OSErr err = theLogicalTerms ? OSErr(noErr) : OSErr(paramErr);
    // Even a single term must come wrapped in a list. The wrong type skips the building but not
    // the disposal below.
    if (err == noErr && theLogicalTerms->descriptorType != typeAEList)
        err = errAEWrongDataType;
    if (err == noErr) {
        const KeyedPart parts[] = {
            { keyAELogicalOperator, typeEnumerated, theLogicOperator, nullptr },
            { keyAELogicalTerms, typeNull, 0, theLogicalTerms },
        };
        err = BuildRecord(parts, 2, typeLogicalDescriptor, theDescriptor);
    }
    DisposeBoth(disposeInputs, theLogicalTerms, nullptr);
    return err;
}

OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs, AEDesc* theDescriptor)
{
    if (!theDescriptor)
        return errAENotAEDesc;
    AEInitializeDesc(theDescriptor);
    OSErr err = rangeStart && rangeStop ? OSErr(noErr) : OSErr(paramErr);
    if (err == noErr) {
        const KeyedPart parts[] = {
            { keyAERangeStart, typeNull, 0, rangeStart },
            { keyAERangeStop, typeNull, 0, rangeStop },
        };
        // The count is passed by hand and must match the number of parts above.
        err = BuildRecord(parts, 2, typeRangeDescriptor, theDescriptor);
    }
    DisposeBoth(disposeInputs, rangeStart, rangeStop);
    return err;
}

namespace toolbox {

void ResetObjectSupport()
{
    // Assigning a fresh state drops accessors and callbacks together, so one test's setup does not
    // leak into the next.
    State() = ObjectSupportState();
}

} // namespace toolbox
