/*
 * Defines the shared resource base, which is 0 until assigned.
 */
#include "VolumeRestoreGlobals.h"

short gRB = 0;
