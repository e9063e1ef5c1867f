/*
 * Holds the plug-in's shared variables and raises its errors: message 2 fails with 23601.
 */
#include "MovieFormatGlobals.h"

#include "foundation/Failure.h"

short gRB = kMovieResourceBase;
CModule* gModule = nullptr;
CClassRegistry* gClassRegistry = nullptr;

void MovieFailure(short message)
{
    Failure(short(gRB + message - 1), SpecifyMsg(short(gRB + kMovieMessagesList), message));
}
