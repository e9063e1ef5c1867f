#pragma once

// Pictures of what the headless screen shows, read back from the screen's PNG file, and their comparison pixel by
// pixel with PNG pictures kept beside the tests (goldens/). QUORVEX_WRITE_GOLDENS=1 writes the pictures anew
// instead, to be looked at before they are kept.

#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorvex_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<UInt8> rgb;
};

inline bool ReadPicture(const std::string& path, Picture* picture)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

inline Picture CropPicture(const Picture& from, const Rect& r)
{
    Picture part;
    part.width = r.right - r.left;
    part.height = r.bottom - r.top;
    for (int v = r.top; v < r.bottom; ++v) {
        auto row = from.rgb.begin() + (long(v) * from.width + r.left) * 3;
        part.rgb.insert(part.rgb.end(), row, row + part.width * 3);
    }
    return part;
}

// The screen's pixels inside r (global coordinates).
inline Picture ScreenPicture(const Rect& r)
{
    std::string path = TestHome().MakeFolder("screens") + "/screen.png";
    EXPECT_EQ(toolbox::WriteScreenPNG(path.c_str()), noErr);
    Picture screen;
    EXPECT_TRUE(ReadPicture(path, &screen)) << path;
    return CropPicture(screen, r);
}

// Compares the picture with goldens/<name>.png beside the test's sources.
inline void ExpectGoldenPicture(const Picture& drawn, const std::string& name)
{
    std::string path = TestDataPath("goldens/" + name + ".png");
    if (std::getenv("QUORVEX_WRITE_GOLDENS")) {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(drawn.width);
        image.height = png_uint_32(drawn.height);
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, drawn.rgb.data(), 0, nullptr)) << path;
        return;
    }
    Picture golden;
    ASSERT_TRUE(ReadPicture(path, &golden)) << path;
    ASSERT_EQ(golden.width, drawn.width) << name;
    ASSERT_EQ(golden.height, drawn.height) << name;
    for (size_t at = 0; at < drawn.rgb.size(); at += 3) {
        if (drawn.rgb[at] != golden.rgb[at] || drawn.rgb[at + 1] != golden.rgb[at + 1]
            || drawn.rgb[at + 2] != golden.rgb[at + 2]) {
            long pixel = long(at / 3);
            ADD_FAILURE() << name << ": first different pixel at (" << pixel % drawn.width << ", "
                          << pixel / drawn.width << ")";
            return;
        }
    }
}

} // namespace quorvex_test
