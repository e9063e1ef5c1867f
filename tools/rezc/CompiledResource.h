#pragma once

#include "CompileError.h"

#include "toolbox/base/MacTypes.h"

#include <string>

namespace rezc {

// One resource ready to be written: what the resource map records of it, and its bytes.
struct CompiledResource {
    ResType type = 0;
    ResID id = 0;
    bool hasName = false;
    std::string name; // Mac Roman
    int attributes = 0;
    std::string data;
    SourceLocation where;
};

} // namespace rezc
