#pragma once

// Running the Debian tools that check our output from outside (pdfinfo, ImageMagick, netpbm, Xvfb ...).

#include <array>
#include <string>
#include <vector>

namespace quorvex_test {

// Whether the tool is on the PATH; tests skip with a message when it is not.
bool HaveTool(const std::string& name);

// What the shell command writes on its standard output (empty when it cannot be run).
std::string CommandOutput(const std::string& command);
// The same output, one string a line.
std::vector<std::string> CommandOutputLines(const std::string& command);

// The colour of one pixel of a PDF page rendered at 72 dots per inch (a point is a pixel) by poppler's
// pdftoppm; -1s when it cannot be rendered or the pixel lies outside the page.
std::array<int, 3> PdfPagePixel(const std::string& pdf, int page, int x, int y);

} // namespace quorvex_test
