/*
 * Fetches the states' texts by index from the hub's list and turns a bit shift into a factor text
 * through CVideoBitshiftPane.
 */
#include "VideoStateTexts.h"

#include "CCaptureHub.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoBitshiftPane.h"

namespace {

enum : short { kStateTexts = 6 };

} // namespace

CBetterString VideoStateText(short index)
{
    // Has to stay alive until LoadIndString has run.
    CPlugLoader own(gCaptureHub);
    CBetterString text;
    text.LoadIndString(short(gRB + kStateTexts), index);
    return text;
}

CBetterString ShiftFactorText(long shift)
{
    CBetterString text;
    CVideoBitshiftPane::ValueToString(shift, text);
    return text;
}
