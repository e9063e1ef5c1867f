#pragma once

// Compiles one of the framework's own resource sources (core/resources/<name>.r, with its pictures in
// core/resources/pictures) for a test of a core/<subsystem>/tests program, and opens it as the current resource
// file; the folder it is built in goes with the object.

#include "support/CompiledResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class CoreResources {
public:
    explicit CoreResources(const std::string& name)
        : folder((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string())
    {
        const char* data = std::getenv("QUORVEX_TEST_DATA");
        std::string resources = std::string(data ? data : ".") + "/../../resources";
        std::stringstream source;
        source << std::ifstream(resources + "/" + name + ".r").rdbuf();
        std::filesystem::create_directories(folder);
        file = OpenCompiledResources(folder, name, source.str(), resources + "/pictures");
    }
    ~CoreResources()
    {
        if (file != kResFileNotOpened)
            CloseResFile(file);
        std::filesystem::remove_all(folder);
    }
    CoreResources(const CoreResources&) = delete;
    CoreResources& operator=(const CoreResources&) = delete;

    bool IsOpen() const { return file != kResFileNotOpened; }

private:
    std::string folder;
    ResFileRefNum file = kResFileNotOpened;
};
