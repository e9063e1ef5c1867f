#pragma once

// The icons and pictures the widget tests draw with, compiled from fixtures/widgets once per test program and
// kept open as the current resource file while a suite needs them.

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

namespace widgettest {

enum : short {
    kBarMiddleIcon = 200,
    kBarStartIcon = 201,
    kBarEndIcon = 202,
    kCentreIcon = 203, // 4 × 12, yellow
    kThumbIcon = 204, // 8 × 12, red
    kWideThumbIcon = 205, // 12 × 12, red
    kMissingIcon = 299
};

// Glyph strips: code g is drawn as a left column 16 pixels high and a top row of g + 1 pixels (at most 10).

inline const char* kWidgetResourceSource = R"(
resource 'cicn' (200) png "bar-middle.png";
resource 'cicn' (201) png "bar-start.png";
resource 'cicn' (202) png "bar-end.png";
resource 'cicn' (203) png "centre.png";
resource 'cicn' (204) png "thumb.png";
resource 'cicn' (205) png "wide-thumb.png";
resource 'PICT' (300) png "digit-strip.png";
resource 'DIGX' (128) $"012C 000A 0010 0002 0000";
resource 'PICT' (137) png "value-digits.png";
resource 'PICT' (151) png "value-punctuation.png";
)";

// Opens the widget resources (compiling them the first time); close with CloseResFile.
inline ResFileRefNum OpenWidgetResources()
{
    static const std::string folder = quorvex_test::TestHome().MakeFolder("widget-resources");
    return OpenCompiledResources(
        folder, "Widgets", kWidgetResourceSource, quorvex_test::TestDataPath("fixtures/widgets"));
}

} // namespace widgettest
