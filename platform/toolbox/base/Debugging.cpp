/*
 * Writes each debugger message to standard error as one line and returns to the caller; a null
 * message is treated as empty text.
 */
#include "toolbox/base/Debugging.h"

#include "toolbox/base/MacRoman.h"

#include <cstdio>
#include <string_view>

void DebugStr(ConstStr255Param debuggerMsg)
{
    std::string_view text;
    if (debuggerMsg)
        text = std::string_view(reinterpret_cast<const char*>(debuggerMsg + 1), debuggerMsg[0]);
    std::fprintf(stderr, "DebugStr: %s\n", toolbox::MacRomanToUtf8(text).c_str());
}

void Debugger()
{
    std::fprintf(stderr, "Debugger called\n");
}
