/*
 * Raises the plug-in's failures, their texts found relative to gRB.
 */
#include "PictFormatGlobals.h"

#include "foundation/Failure.h"

short gRB = kPictResourceBase;

void PictFailure(short error, short message)
{
    Failure(error, SpecifyMsg(short(gRB + kPictMessagesList), message));
}
