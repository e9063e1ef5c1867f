/*
 * Names the four-character codes that identify Apple events and their parts, from event classes
 * down to the operators of tests. The constants are plain numbers with no logic behind them. The
 * groups help only the reader: they share one enum, so the compiler accepts a property where an
 * event ID is meant.
 */
#pragma once

// The registry of standard Apple event suites: event classes and IDs, object classes, properties, positions and
// comparison operators.

#include "toolbox/base/MacTypes.h"

// The fixed underlying type keeps the constants the same width as the codes they are compared
// with. The enum is unscoped, so the names are visible wherever the header is included and must
// not clash.
enum : FourCharCode {
    // Event classes
    kCoreEventClass = FOUR_CHAR_CODE("aevt"),
    kAECoreSuite = FOUR_CHAR_CODE("core"),
    kAEMiscStandards = FOUR_CHAR_CODE("misc"),

    // Required and core events
    kAEOpenApplication = FOUR_CHAR_CODE("oapp"),
    kAEReopenApplication = FOUR_CHAR_CODE("rapp"),
    kAEOpenDocuments = FOUR_CHAR_CODE("odoc"),
    kAEPrintDocuments = FOUR_CHAR_CODE("pdoc"),
    kAEQuitApplication = FOUR_CHAR_CODE("quit"),
    kAEShowPreferences = FOUR_CHAR_CODE("pref"),
    kAEAnswer = FOUR_CHAR_CODE("ansr"),
    kAEClone = FOUR_CHAR_CODE("clon"),
    kAEClose = FOUR_CHAR_CODE("clos"),
    kAECountElements = FOUR_CHAR_CODE("cnte"),
    kAECreateElement = FOUR_CHAR_CODE("crel"),
    kAEDelete = FOUR_CHAR_CODE("delo"),
    kAEGetData = FOUR_CHAR_CODE("getd"),
    kAEGetDataSize = FOUR_CHAR_CODE("dsiz"),
    kAEMove = FOUR_CHAR_CODE("move"),
    kAESave = FOUR_CHAR_CODE("save"),
    kAESetData = FOUR_CHAR_CODE("setd"),

    // Parameters
    keyAEData = FOUR_CHAR_CODE("data"),
    keyAERequestedType = FOUR_CHAR_CODE("rtyp"),
    keyAEObjectClass = FOUR_CHAR_CODE("kocl"),
    keyAEPropData = FOUR_CHAR_CODE("prdt"),
    keyAEFile = FOUR_CHAR_CODE("kfil"),

    // Object classes
    cApplication = FOUR_CHAR_CODE("capp"),
    cDocument = FOUR_CHAR_CODE("docu"),
    cWindow = FOUR_CHAR_CODE("cwin"),
    cFile = FOUR_CHAR_CODE("file"),
    cProperty = FOUR_CHAR_CODE("prop"),
    cObject = FOUR_CHAR_CODE("cobj"),

    // Properties
    pName = FOUR_CHAR_CODE("pnam"),
    pIndex = FOUR_CHAR_CODE("pidx"),
    // A code is exactly four characters, so a shorter one is padded with spaces on the right;
    // without its two spaces this would not be a valid code.
    pID = FOUR_CHAR_CODE("ID  "),
    pClass = FOUR_CHAR_CODE("pcls"),
    pBestType = FOUR_CHAR_CODE("pbst"),
    pDefaultType = FOUR_CHAR_CODE("deft"),
    pIsFrontProcess = FOUR_CHAR_CODE("pisf"),
    pVersion = FOUR_CHAR_CODE("vers"),
    pClipboard = FOUR_CHAR_CODE("pcli"),
    pInsertionLoc = FOUR_CHAR_CODE("pins"),
    pUserSelection = FOUR_CHAR_CODE("pusl"),

    // Insertion positions
    kAEBefore = FOUR_CHAR_CODE("befo"),
    kAEAfter = FOUR_CHAR_CODE("afte"),
    kAEReplace = FOUR_CHAR_CODE("rplc"),
    kAEBeginning = FOUR_CHAR_CODE("bgng"),
    kAEEnd = FOUR_CHAR_CODE("end "),

    // Comparison operators of whose-tests
    kAEEquals = FOUR_CHAR_CODE("=   "),
    kAEGreaterThan = FOUR_CHAR_CODE(">   "),
    kAEGreaterThanEquals = FOUR_CHAR_CODE(">=  "),
    kAELessThan = FOUR_CHAR_CODE("<   "),
    kAELessThanEquals = FOUR_CHAR_CODE("<=  "),
    kAEBeginsWith = FOUR_CHAR_CODE("bgwt"),
    kAEEndsWith = FOUR_CHAR_CODE("ends"),
    kAEContains = FOUR_CHAR_CODE("cont"),
};
