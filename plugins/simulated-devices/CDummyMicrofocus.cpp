/*
 * Fakes an autofocus run: after a 20-tick wait the position shifts by the next pseudo-random
 * number divided by ten million.
 */
#include "CDummyMicrofocus.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/RandomNumbers.h"

double CDummyMicrofocus::sSeed = 1.0;

CDummyMicrofocus::CDummyMicrofocus(short number)
    : CMicrofocus(UInt32(number))
{
    CBetterString name("Dummy Microfocus ");
    name += long(number);
    name.GetPStr(itsName);
}

void CDummyMicrofocus::MFAutoFocus()
{
    Delay(20, nullptr);
    itsPosition += randomx(&sSeed) / 10000000.0;
}
