#pragma once

// Every name in a folder, companions and temporaries included, sorted.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
