// The plug-in's own resources (its names and error texts), compiled from its source and current for every test.

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <fstream>
#include <iterator>

namespace {

class PlugInResources : public testing::Environment {
public:
    void SetUp() override
    {
        std::ifstream in(quorvex_test::TestDataPath("../TiffFormat.r"));
        std::string source((std::istreambuf_iterator<char>(in)), {});
        file = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("tiff-resources"), "TiffFormat", source);
        ASSERT_NE(file, kResFileNotOpened);
        UseResFile(file);
    }

private:
    ResFileRefNum file = kResFileNotOpened;
};

[[maybe_unused]] testing::Environment* const kResources = testing::AddGlobalTestEnvironment(new PlugInResources);

} // namespace
