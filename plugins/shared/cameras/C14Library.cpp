/*
 * Forwards each camera call to the library named by gC14LibraryName. Each stub holds its MCallCFM
 * in a static local, which is constructed when that stub first runs and reused afterwards. Results
 * come back unchanged, so checking them is left to the caller.
 */
#include "shared/cameras/C14Library.h"

#include "shared/cameras/MCallCFM.h"

#include <type_traits>

namespace {

// MCallCFM is given the function type itself, while the Proc names are pointer types.
template <typename Proc>
using Entry = const MCallCFM<std::remove_pointer_t<Proc>>;

} // namespace

std::int32_t meAcquisition(meImageParams* params)
{
    static Entry<meAcquisitionProc> entry(gC14LibraryName, "meAcquisition");
    return entry(params);
}

std::int32_t meIsFastAcquisitionReady(std::uint8_t goOn)
{
    static Entry<meIsFastAcquisitionReadyProc> entry(gC14LibraryName, "meIsFastAcquisitionReady");
    return entry(goOn);
}

std::int32_t meInit()
{
    static Entry<meInitProc> entry(gC14LibraryName, "meInit");
    return entry();
}

void meClose()
{
    static Entry<meCloseProc> entry(gC14LibraryName, "meClose");
    entry();
}

std::int32_t meGetInfo(meInfo* info)
{
    static Entry<meGetInfoProc> entry(gC14LibraryName, "meGetInfo");
    return entry(info);
}

std::int32_t meGetBlackRef(meProgressProc progress, std::int32_t time, unsigned long refcon)
{
    static Entry<meGetBlackRefProc> entry(gC14LibraryName, "meGetBlackRef");
    // The vector lives in this stack frame, so its address is good only until the library call
    // returns.
    meTransitionVector vector = { progress, nullptr };
    return entry(&vector, time, refcon);
}

std::int32_t meStartFastAcquisition(meImageParams* params)
{
    static Entry<meStartFastAcquisitionProc> entry(gC14LibraryName, "meStartFastAcquisition");
    return entry(params);
}

std::int32_t meAbortAcquisition()
{
    static Entry<meAbortAcquisitionProc> entry(gC14LibraryName, "meAbortAcquisition");
    return entry();
}

std::int32_t meEnableEqualizer(std::uint8_t on)
{
    static Entry<meEnableEqualizerProc> entry(gC14LibraryName, "meEnableEqualizer");
    return entry(on);
}
