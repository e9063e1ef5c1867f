/*
 * Defines the shared resource base, zero until something assigns it.
 */
#include "FiltersResources.h"

short gRB = 0;
