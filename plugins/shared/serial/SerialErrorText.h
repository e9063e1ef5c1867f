#pragma once

// The words for a failure on a serial line, for the session log: the error's text in the current resource file
// (the caller's own texts), else in the plug-ins' (the serial server's texts of its 12500 codes), else, for the C
// library's error numbers that the ports raise, the system's own text. Empty when nothing names the error.

#include <string>

std::string SerialErrorText(long error, long message);
