// Drawing a line of text, against FreeType loading and rendering the same characters from the same face
// at the same size (what drawing would cost without the toolbox's glyph cache). The "ratio" counter is
// DrawString time / FreeType time, the two timed alternately; with glyphs cached it should stay under 1.

#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstring>

namespace {

constexpr const char* kLine = "Quorvex 2.4: 512 x 512 x 16-bit, calibrated 0.125 \xB5m/pixel, exposure 40 ms";
constexpr short kSize = 12;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// What FreeType does for the line without a cache: find, load and render every character.
void RenderWithFreeType(FT_Face face)
{
    for (const char* c = kLine; *c; ++c) {
        if (FT_Load_Char(face, FT_ULong(UInt8(*c)), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0)
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
}

void RunText(benchmark::State& state, int depth)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0
        || FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, kSize);
    GWorldPtr world = nullptr;
    Rect bounds = { 0, 0, 24, 640 };
    NewGWorld(&world, short(depth), &bounds, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
    LockPixels(GetGWorldPixMap(world));
    EraseRect(&bounds);
    TextFont(kFontIDGeneva);
    TextSize(kSize);
    Str255 text;
    text[0] = UInt8(std::strlen(kLine));
    std::memcpy(text + 1, kLine, text[0]);
    double drawTime = 0;
    double freeTypeTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        MoveTo(2, 16);
        DrawString(text);
        auto middle = std::chrono::steady_clock::now();
        RenderWithFreeType(face);
        auto end = std::chrono::steady_clock::now();
        drawTime += Seconds(middle - start);
        freeTypeTime += Seconds(end - middle);
    }
    state.counters["ratio"] = freeTypeTime > 0 ? drawTime / freeTypeTime : 0;
    DisposeGWorld(world);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_DrawString32(benchmark::State& state)
{
    RunText(state, 32);
}

void BM_DrawString8(benchmark::State& state)
{
    RunText(state, 8);
}

} // namespace

BENCHMARK(BM_DrawString32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawString8)->Unit(benchmark::kMicrosecond);
