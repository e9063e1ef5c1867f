#pragma once

// The bundle's own resources, compiled from its source once per test program and current for each test.

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <fstream>
#include <sstream>
#include <string>

inline ResFileRefNum BrushKitResources()
{
    static const ResFileRefNum file = [] {
        std::ifstream source(QUORVEX_BRUSH_KIT_RESOURCES);
        std::stringstream text;
        text << source.rdbuf();
        const std::string path = QUORVEX_BRUSH_KIT_RESOURCES;
        return OpenCompiledResources(quorvex_test::TestHome().MakeFolder("brush-kit-resources"), "BrushKit", text.str(),
            path.substr(0, path.rfind('/')));
    }();
    if (file != kResFileNotOpened)
        UseResFile(file);
    return file;
}
