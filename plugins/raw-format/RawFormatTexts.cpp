/*
 * Holds the plug-in's resource base and raises failures with texts from its list.
 */
#include "RawFormatTexts.h"

#include "foundation/Failure.h"

short gRB = 0;

void RawFailure(long error, RawFailureText why)
{
    Failure(error, SpecifyMsg(short(gRB + kRawFailureTexts), why));
}
