#pragma once

// Compiles resource source text with this build's resource compiler into a data-fork resource file in folder, and
// opens it as the current resource file. Answers its reference number (kResFileNotOpened on failure, reported).
// Pictures and icons named by PNG file are looked for in pngFolder.

#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

inline ResFileRefNum OpenCompiledResources(
    const std::string& folder, const std::string& name, const std::string& source, const std::string& pngFolder = "")
{
    std::string sourcePath = folder + "/" + name + ".r";
    std::string outputPath = folder + "/" + name + ".rsrc";
    std::ofstream(sourcePath) << source;
    std::string command = std::string(QUORVEX_REZC_PATH) + " -o " + outputPath
        + (pngFolder.empty() ? "" : " --png-dir " + pngFolder) + " " + sourcePath;
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return kResFileNotOpened;
    }
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = kResFileNotOpened;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(outputPath.c_str()), &ref, nullptr) != noErr
        || FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file) != noErr) {
        ADD_FAILURE() << "cannot open " << outputPath;
        return kResFileNotOpened;
    }
    UseResFile(file);
    return file;
}
