#pragma once

#include "CompileError.h"
#include "Value.h"

#include "toolbox/base/MacTypes.h"

#include <string>

namespace rezc {

// One `resource` statement as parsed, before its body is laid out.
struct ResourceDefinition {
    ResType type = 0;
    ResID id = 0;
    bool hasName = false;
    std::string name; // Mac Roman
    int attributes = 0; // resPurgeable, resLocked ...
    Value body;
    SourceLocation where;
};

} // namespace rezc
