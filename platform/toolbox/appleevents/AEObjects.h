/*
 * Declares how a program describes its objects to the event system and how references to them are
 * built and resolved. The program installs accessors by class and container type and sets its
 * callbacks; AEResolve then turns a specifier into a token, which is given back through
 * AEDisposeToken. The Create calls build the records that specifiers consist of, using the
 * keywords, forms and operators below.
 */
#pragma once

// The Object Support Library: object accessors and callbacks, resolution of object specifiers into the
// program's tokens, and the builders of specifiers, comparisons, logical tests and ranges.

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AERegistry.h"

// Field names inside the records: the first four make up an object specifier, and the rest belong
// to ranges, comparisons and logical tests.
enum : AEKeyword {
    keyAEDesiredClass = FOUR_CHAR_CODE("want"),
    keyAEContainer = FOUR_CHAR_CODE("from"),
    keyAEKeyForm = FOUR_CHAR_CODE("form"),
    keyAEKeyData = FOUR_CHAR_CODE("seld"),
    keyAERangeStart = FOUR_CHAR_CODE("star"),
    keyAERangeStop = FOUR_CHAR_CODE("stop"),
    keyAECompOperator = FOUR_CHAR_CODE("relo"),
    keyAEObject1 = FOUR_CHAR_CODE("obj1"),
    keyAEObject2 = FOUR_CHAR_CODE("obj2"),
    keyAELogicalOperator = FOUR_CHAR_CODE("logc"),
    keyAELogicalTerms = FOUR_CHAR_CODE("term"),
};

// Key forms, ordinals and logical operators share this enum, though they go into different fields.
// Some codes recur elsewhere with another meaning: 'prop' is also typeProperty, and 'rang' also
// typeRangeDescriptor.
enum : DescType {
    formAbsolutePosition = FOUR_CHAR_CODE("indx"),
    formRelativePosition = FOUR_CHAR_CODE("rele"),
    formTest = FOUR_CHAR_CODE("test"),
    formRange = FOUR_CHAR_CODE("rang"),
    formPropertyID = FOUR_CHAR_CODE("prop"),
    formName = FOUR_CHAR_CODE("name"),
    // Padded with two spaces, which count in comparisons.
    formUniqueID = FOUR_CHAR_CODE("ID  "),

    kAEFirst = FOUR_CHAR_CODE("firs"),
    kAELast = FOUR_CHAR_CODE("last"),
    kAEMiddle = FOUR_CHAR_CODE("midd"),
    kAEAny = FOUR_CHAR_CODE("any "),
    kAEAll = FOUR_CHAR_CODE("all "),
    kAENext = FOUR_CHAR_CODE("next"),
    kAEPrevious = FOUR_CHAR_CODE("prev"),

    kAEAND = FOUR_CHAR_CODE("AND "),
    kAEOR = FOUR_CHAR_CODE("OR  "),
    kAENOT = FOUR_CHAR_CODE("NOT "),
};

// Callback flags of AEResolve.
enum {
    // Separate bits that can be combined with OR, for example kAEIDoWhose and kAEIDoMarking as
    // 0x0005. AEResolve accepts them but does not act on them.
    kAEIDoMinimum = 0x0000,
    kAEIDoWhose = 0x0001,
    kAEIDoMarking = 0x0004,
    kAEPassSubDescs = 0x0008,
    kAEResolveNestedLists = 0x0010,
    kAEHandleSimpleRanges = 0x0020,
    kAEUseRelativeIterators = 0x0040,
};

// value receives the token found, and accessorRefcon is the number given at installation, which
// lets one function serve several pairs. An accessor installed under typeWildCard should look at
// desiredClass and containerClass to see what was asked for.
typedef OSErr (*OSLAccessorProcPtr)(DescType desiredClass, const AEDesc* container, DescType containerClass,
    DescType form, const AEDesc* selectionData, AEDesc* value, long accessorRefcon);
typedef OSErr (*OSLCompareProcPtr)(DescType oper, const AEDesc* obj1, const AEDesc* obj2, Boolean* result);
typedef OSErr (*OSLCountProcPtr)(DescType desiredType, DescType containerClass, const AEDesc* container, long* result);
// Called before the token's descriptor is disposed of. The error it returns is not passed on.
typedef OSErr (*OSLDisposeTokenProcPtr)(AEDesc* unneededToken);
typedef OSErr (*OSLGetMarkTokenProcPtr)(const AEDesc* dContainerToken, DescType containerClass, AEDesc* result);
typedef OSErr (*OSLGetErrDescProcPtr)(AEDesc** appDescPtr);
typedef OSErr (*OSLMarkProcPtr)(const AEDesc* dToken, const AEDesc* markToken, long index);
typedef OSErr (*OSLAdjustMarksProcPtr)(long newStart, long newStop, const AEDesc* markToken);

// The UPP names are the plain function pointers themselves, so a function can be passed without
// wrapping it.
typedef OSLAccessorProcPtr OSLAccessorUPP;
typedef OSLCompareProcPtr OSLCompareUPP;
typedef OSLCountProcPtr OSLCountUPP;
typedef OSLDisposeTokenProcPtr OSLDisposeTokenUPP;
typedef OSLGetMarkTokenProcPtr OSLGetMarkTokenUPP;
typedef OSLGetErrDescProcPtr OSLGetErrDescUPP;
typedef OSLMarkProcPtr OSLMarkUPP;
typedef OSLAdjustMarksProcPtr OSLAdjustMarksUPP;

inline OSLAccessorUPP NewOSLAccessorUPP(OSLAccessorProcPtr proc)
{
    return proc;
}
// Does nothing because nothing was allocated; an accessor still installed goes on working after
// this call.
inline void DisposeOSLAccessorUPP(OSLAccessorUPP)
{
}

OSErr AEObjectInit();
// Installing a pair a second time replaces both function and refcon. isSysHandler makes no
// difference.
OSErr AEInstallObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor,
    long accessorRefcon, Boolean isSysHandler);
OSErr AERemoveObjectAccessor(
    DescType desiredClass, DescType containerType, OSLAccessorUPP theAccessor, Boolean isSysHandler);
OSErr AEGetObjectAccessor(DescType desiredClass, DescType containerType, OSLAccessorUPP* accessor, long* accessorRefcon,
    Boolean isSysHandler);
OSErr AESetObjectCallbacks(OSLCompareUPP myCompareProc, OSLCountUPP myCountProc, OSLDisposeTokenUPP myDisposeTokenProc,
    OSLGetMarkTokenUPP myGetMarkTokenProc, OSLMarkUPP myMarkProc, OSLAdjustMarksUPP myAdjustMarksProc,
    OSLGetErrDescUPP myGetErrDescProcPtr);

OSErr AEResolve(const AEDesc* objectSpecifier, short callbackFlags, AEDesc* theToken);
// Accepts nullptr. For a list of tokens, the dispose callback is run on the items one by one.
OSErr AEDisposeToken(AEDesc* theToken);

// With disposeInputs true the container and key data are used up even if the call fails, provided
// objSpecifier is not nullptr; with a null objSpecifier the call returns before touching them. The
// same holds for the three builders below.
OSErr CreateObjSpecifier(DescType desiredClass, AEDesc* theContainer, DescType keyForm, AEDesc* keyData,
    Boolean disposeInputs, AEDesc* objSpecifier);
OSErr CreateCompDescriptor(
    DescType comparisonOperator, AEDesc* operand1, AEDesc* operand2, Boolean disposeInputs, AEDesc* theDescriptor);
OSErr CreateLogicalDescriptor(
    AEDescList* theLogicalTerms, DescType theLogicOperator, Boolean disposeInputs, AEDesc* theDescriptor);
OSErr CreateRangeDescriptor(AEDesc* rangeStart, AEDesc* rangeStop, Boolean disposeInputs, AEDesc* theDescriptor);

namespace toolbox {

// Forgets the accessors and callbacks (for tests).
void ResetObjectSupport();

} // namespace toolbox
