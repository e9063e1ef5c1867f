#pragma once

// What the file-format tests share: temporary files, the error of a failing call, and running Python on
// bytes we wrote.

#include "foundation/CDataFile.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "image/tests/ImageTestSupport.h"
#include "support/CompiledResources.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MoreFilesExtras.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace files_test {

using image_test::ErrorOf;

// A folder of its own for each test.
inline std::string TestFolder()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return quorvex_test::TestHome().MakeFolder(std::string(info->test_suite_name()) + "." + info->name());
}

inline MFileSpec SpecOf(const std::string& folder, const std::string& name)
{
    FSRef ref;
    toolbox::FSRefOfPath(folder, &ref);
    return MFileSpec(MFileSpec(ref), CBetterString(name.c_str()));
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const void* bytes, size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
}

// Debian's Python with its own modules (zlib, python3-lzo); the script gets the arguments.
inline std::string RunPython(const std::string& script, const std::string& arguments)
{
    return quorvex_test::CommandOutput("/usr/bin/python3 " + script + " " + arguments + " 2>&1");
}

// What the independent Python reader says of a LIFF file in the folder: each line by its first word ("header",
// "tags", "layer0", ...), and the whole output as "output".
inline std::map<std::string, std::string> LiffReaderFields(const std::string& folder, const std::string& name)
{
    std::string output
        = RunPython(quorvex_test::TestDataPath("liff_reader.py"), "'" + folder + "/" + name + "' '" + folder + "'");
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        auto space = line.find(' ');
        if (space != std::string::npos)
            fields[line.substr(0, space)] = line.substr(space + 1);
    }
    fields["output"] = output;
    return fields;
}

// The framework's resource sources of those names (core/resources), compiled into one file in a folder of
// that name and opened as the current resource file.
inline ResFileRefNum OpenFrameworkResources(const std::string& folder, std::initializer_list<const char*> names)
{
    std::string source;
    for (const char* name : names) {
        std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + name));
        source.append(std::istreambuf_iterator<char>(in), {});
        source += "\n";
    }
    return OpenCompiledResources(quorvex_test::TestHome().MakeFolder(folder), "Framework", source);
}

} // namespace files_test
