/*
 * Forwards each call to the entry point of the same name in one named library. Every function
 * keeps its entry object as a local static, built on the first call and reused afterwards, so a
 * function that is not called builds none. Arguments and results pass through as they are, except
 * for the progress function of meGetBlackRef, which is wrapped first.
 */
#include "C14Library.h"

#include "MCallCFM.h"

#include <type_traits>

#ifndef QUORVEX_C14_LIBRARY_NAME
#define QUORVEX_C14_LIBRARY_NAME "C14 Library"
#endif

namespace {

// The Proc types are pointers to functions, while MCallCFM takes the function type itself.
template <typename Proc>
using Entry = const MCallCFM<std::remove_pointer_t<Proc>>;

const char* const kLibrary = QUORVEX_C14_LIBRARY_NAME;

} // namespace

std::int32_t meAcquisition(meImageParams* params)
{
    static Entry<meAcquisitionProc> entry(kLibrary, "meAcquisition");
    return entry(params);
}

std::int32_t meIsFastAcquisitionReady(std::uint8_t goOn)
{
    static Entry<meIsFastAcquisitionReadyProc> entry(kLibrary, "meIsFastAcquisitionReady");
    return entry(goOn);
}

std::int32_t meInit()
{
    static Entry<meInitProc> entry(kLibrary, "meInit");
    return entry();
}

void meClose()
{
    static Entry<meCloseProc> entry(kLibrary, "meClose");
    entry();
}

std::int32_t meGetInfo(meInfo* info)
{
    static Entry<meGetInfoProc> entry(kLibrary, "meGetInfo");
    return entry(info);
}

std::int32_t meGetBlackRef(meProgressProc progress, std::int32_t time, unsigned long refcon)
{
    static Entry<meGetBlackRefProc> entry(kLibrary, "meGetBlackRef");
    // The vector is a local, so its address holds good only until the call returns.
    meTransitionVector vector = { progress, nullptr };
    return entry(&vector, time, refcon);
}

std::int32_t meStartFastAcquisition(meImageParams* params)
{
    static Entry<meStartFastAcquisitionProc> entry(kLibrary, "meStartFastAcquisition");
    return entry(params);
}

std::int32_t meAbortAcquisition()
{
    static Entry<meAbortAcquisitionProc> entry(kLibrary, "meAbortAcquisition");
    return entry();
}

std::int32_t meEnableEqualizer(std::uint8_t on)
{
    static Entry<meEnableEqualizerProc> entry(kLibrary, "meEnableEqualizer");
    return entry(on);
}
