#pragma once

// What the overlay and dialog tests share: the framework's own resource sources compiled and opened, a port whose
// local coordinates are the view's, and a document stand-in that remembers being marked changed.

#include "foundation/CBureaucrat.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace overlay_test {

// Compiles the named files of core/resources together and opens the result as the current resource file.
inline ResFileRefNum OpenFrameworkResources(const std::string& name, const std::vector<std::string>& files)
{
    std::string source;
    for (const std::string& file : files) {
        std::ifstream in(quorvex_test::TestDataPath("../../resources/" + file));
        source.append(std::istreambuf_iterator<char>(in), {});
        source += "\n";
    }
    static int count = 0;
    std::string folder = quorvex_test::TestHome().MakeFolder(name + "-" + std::to_string(++count));
    return OpenCompiledResources(folder, name, source, quorvex_test::TestDataPath("../../resources/pictures"));
}

class ChangeSpy : public CBureaucrat {
public:
    ChangeSpy()
        : CBureaucrat(nullptr)
    {
    }
    void SetChanged(Boolean changed) override
    {
        if (changed)
            ++changes;
    }
    int changes = 0;
};

inline Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

} // namespace overlay_test
