#pragma once

#include <string>
#include <vector>

// The files named when the program was started. They reach the application as documents opened from a file
// manager do: one open-documents Apple event listing their aliases, posted by the program to itself once its
// handlers are installed. A name that leads to no file is reported on the standard error and left out; the
// others still open.
class CStartUpDocuments {
public:
    // Answers the paths left out.
    static std::vector<std::string> Post(const std::vector<std::string>& paths);
};
