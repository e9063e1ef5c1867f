#pragma once

// Running the Debian tools that check our output from outside (pdfinfo, ImageMagick, netpbm, Xvfb ...).

#include <string>

namespace quorvex_test {

// Whether the tool is on the PATH; tests skip with a message when it is not.
bool HaveTool(const std::string& name);

// What the shell command writes on its standard output (empty when it cannot be run).
std::string CommandOutput(const std::string& command);

} // namespace quorvex_test
