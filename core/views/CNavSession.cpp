/*
 * Carries one Navigation Services dialog from its default options to its reply. A Make call must
 * come before Run, and Run must return true before Chosen or SaveTarget has an answer to read.
 * Toolbox errors are raised as failures, while a cancel is an ordinary false.
 */
#include "views/CNavSession.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <algorithm>

CNavSession::CNavSession()
{
    FailIfOSErr(NavGetDefaultDialogCreationOptions(&options));
}

CNavSession::~CNavSession()
{
    if (haveReply)
        NavDisposeReply(&reply);
    if (dialog)
        NavDialogDispose(dialog);
    // The session owns the texts whether or not a dialog was ever made from them.
    for (CFStringRef text : { options.windowTitle, options.message, options.saveFileName })
        if (text)
            CFRelease(text);
}

void CNavSession::MakeGetFileDialog(const OSType* types, size_t count)
{
    // The size counts from the offset of the type array, so three types take that offset plus 12
    // bytes.
    Handle list = NewHandleClear(Size(offsetof(NavTypeList, osType) + count * sizeof(OSType)));
    FailIfNull(list);
    auto typeList = reinterpret_cast<NavTypeListHandle>(list);
    (**typeList).componentSignature = gSignature;
    (**typeList).osTypeCount = short(count);
    std::copy(types, types + count, (**typeList).osType);
    OSStatus error = NavCreateGetFileDialog(&options, typeList, gNavEventHandler, nullptr, nullptr, nullptr, &dialog);
    // Disposed of before the error check, so that a failed creation does not leak the list.
    DisposeHandle(list);
    FailIfOSErr(error);
}

void CNavSession::MakePutFileDialog(OSType fileType)
{
    FailIfOSErr(NavCreatePutFileDialog(&options, fileType, gSignature, gNavEventHandler, nullptr, &dialog));
}

bool CNavSession::Run()
{
    FailIfOSErr(NavDialogRun(dialog));
    OSStatus error = NavDialogGetReply(dialog, &reply);
    haveReply = true; // a cancelled dialog still hands back a reply to dispose of
    if (error == userCanceledErr || (error == noErr && !reply.validRecord))
        return false;
    FailIfOSErr(error);
    return true;
}

FSRef CNavSession::FirstSelected(const NavReplyRecord& reply)
{
    FSRef ref;
    AEKeyword keyword;
    DescType type;
    Size size = 0;
    // Descriptor lists count from 1, and asking for typeFSRef coerces the item to that type.
    FailIfOSErr(AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &ref, sizeof ref, &size));
    return ref;
}

MFileSpec CNavSession::Chosen() const
{
    return MFileSpec(FirstSelected(reply));
}

MFileSpec CNavSession::SaveTarget() const
{
    Str255 name;
    if (!reply.saveFileName
        || !CFStringGetPascalString(reply.saveFileName, name, sizeof name, kCFStringEncodingMacRoman))
        Failure(bdNamErr, 0);
    // The reply's selection is the folder, and the name comes apart from it.
    return MFileSpec(MFileSpec(FirstSelected(reply)), CBetterString(name));
}

CFStringRef CNavSession::IndexedString(short listID, short index)
{
    Str255 text;
    GetIndString(text, listID, index);
    return CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
}
