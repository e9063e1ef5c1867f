/*
 * Defines the plug-in's resource base, zero until something assigns it.
 */
#include "DeconvolutionGlobals.h"

short gRB = 0;
