#include "foundation/TextFileLines.h"

std::string WithFileLineEnds(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            lines += text[at];
            continue;
        }
        lines += '\n';
        if (at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
    }
    return lines;
}
