/*
 * Runs tools through the shell and turns their exit status, output or rendered image into values a
 * test can compare. CommandOutputLines splits what CommandOutput collects, while PdfPagePixel goes
 * through an image file that pdftoppm writes beside the PDF.
 */
#include "support/ExternalTools.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvex_test {

bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

std::vector<std::string> CommandOutputLines(const std::string& command)
{
    std::vector<std::string> lines;
    std::istringstream in(CommandOutput(command));
    // getline drops the newlines, and empty output gives no lines at all.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::array<int, 3> PdfPagePixel(const std::string& pdf, int page, int x, int y)
{
    std::string prefix = pdf + ".page" + std::to_string(page);
    std::string number = std::to_string(page);
    std::string command
        = "pdftoppm -r 72 -singlefile -f " + number + " -l " + number + " '" + pdf + "' '" + prefix + "'";
    if (std::system(command.c_str()) != 0)
        return { -1, -1, -1 };
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // A single whitespace byte separates the header from the pixels; it must be consumed before
    // the relative seek below.
    in.get();
    if (magic != "P6" || x < 0 || y < 0 || x >= width || y >= height)
        return { -1, -1, -1 };
    // Rows follow each other with three bytes a pixel: at width 100, x 5 and y 2 the offset is (2
    // * 100 + 5) * 3 = 615.
    in.seekg(std::streamoff((size_t(y) * size_t(width) + size_t(x)) * 3), std::ios::cur);
    unsigned char rgb[3] = {};
    in.read(reinterpret_cast<char*>(rgb), 3);
    return { rgb[0], rgb[1], rgb[2] };
}

} // namespace quorvex_test
