/*
 * Asks one source of error texts after another and returns the first text found as a std::string.
 */
#include "shared/serial/SerialErrorText.h"

#include "foundation/AlertFunctions.h"
#include "foundation/FailureReporting.h"

#include <cstring>

std::string SerialErrorText(long error, long message)
{
    Str255 text = { 0 };
    GetErrorMsgText(short(error), message, text);
    // Byte 0 of a Str255 is its length, so 0 means no text was found.
    if (text[0] == 0) {
        PlugInErrorTexts plugIns;
        GetErrorMsgText(short(error), message, text);
    }
    if (text[0] != 0)
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    if (error > 0 && error <= 0x7FFF) {
        if (const char* system = ::strerrordesc_np(int(error)))
            return system;
    }
    return {};
}
