#include "foundation/ApplicationServices.h"

OSType gSignature = FOUR_CHAR_CODE("????");
ApplicationServices* gApplicationServices = nullptr;
