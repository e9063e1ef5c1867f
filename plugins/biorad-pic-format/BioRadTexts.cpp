/*
 * Adds the failure list's offset to the shared base to find each text.
 */
#include "BioRadTexts.h"

#include "foundation/Failure.h"

short gRB = 0;

void BioRadFailure(BioRadFailureText why)
{
    Failure(kErrBadImageBlock, SpecifyMsg(short(gRB + kBioRadFailureTexts), why));
}
