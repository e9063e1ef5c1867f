/*
 * Unpacks plug-in callback parameters into progress dialog calls, tells CPlugInProgressTie of
 * openings and closings, and turns exceptions into error codes so that none crosses into the
 * plug-in.
 */
#include "controls/ProgressDispatch.h"

#include "controls/CPlugInProgressTie.h"
#include "controls/ProgressDialog.h"
#include "foundation/CException.h"

#include <new>

namespace {

// A slot of 0 becomes a null pointer: the title then stays as it is and a message is skipped.
ConstStr255Param TextAt(long slot)
{
    return reinterpret_cast<ConstStr255Param>(slot);
}

OSErr Dispatch(short selector, long* params, long* result)
{
    switch (selector) {
    case kProgressOpenSelector: {
        long reference = 0;
        OSErr error = PutUpProgressDialog(&reference, params[0], TextAt(params[1]), short(params[2]));
        // Reached with reference 0 too, when no dialog was opened.
        CPlugInProgressTie::NoteOpened(reference);
        // The result is written even when an error is returned, and then holds 0.
        if (result)
            *result = reference;
        return error;
    }
    case kProgressMessageSelector:
        ProgressMessage(params[0], TextAt(params[1]));
        return noErr;
    case kProgressUpdateSelector:
        return ProgressUpdate(params[0], params[1]) ? OSErr(noErr) : OSErr(userCanceledErr);
    case kProgressCloseSelector:
        CPlugInProgressTie::NoteClosed(params[0]);
        TakeDownProgressDialog(params[0]);
        return noErr;
    case kProgressDelaySelector:
        SetProgressDelay(params[0], params[1]);
        return noErr;
    default:
        return paramErr;
    }
}

} // namespace

OSErr ProgressDispatch(short selector, long* params, long* result)
{
    if (!params)
        return paramErr;
    try {
        return Dispatch(selector, params, result);
    } catch (const CException& failure) {
        return OSErr(failure.error);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return paramErr;
    }
}
