/*
 * Finds a glyph strike for a font request and keeps it for reuse. Strike reduces the request to a
 * key and looks it up; on a miss, Open tries the font files from the closest face to the plainest,
 * and File reads each one from the folder once. Strikes and file bytes stay cached until UseFolder
 * changes the folder.
 */
#include "toolbox/quickdraw/OutlineFonts.h"

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/GlyphStrike.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <iterator>

namespace toolbox {

namespace {

constexpr const char* kDebianFolder = "/usr/share/fonts/truetype/dejavu";

// Debian's file name of a DejaVu face: family, then -Bold, -Oblique or -BoldOblique.
std::string FileName(bool monospaced, bool isBold, bool isItalic)
{
    std::string name = monospaced ? "DejaVuSansMono" : "DejaVuSans";
    if (isBold || isItalic)
        name += std::string("-") + (isBold ? "Bold" : "") + (isItalic ? "Oblique" : "");
    return name + ".ttf";
}

} // namespace

OutlineFonts& OutlineFonts::Shared()
{
    static OutlineFonts fonts;
    return fonts;
}

OutlineFonts::OutlineFonts()
    : mFolder(kDebianFolder)
{
    FT_Library library = nullptr;
    // mLibrary stays null when FreeType does not start.
    if (FT_Init_FreeType(&library) == 0)
        mLibrary = library;
}

OutlineFonts::~OutlineFonts()
{
    // The strikes go first, because FT_Done_FreeType destroys the library they were opened with.
    mStrikes.clear();
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
}

GlyphStrike& OutlineFonts::Strike(short font, int pixelSize, Style face)
{
    bool monospaced = font == kFontIDMonaco || font == kFontIDCourier;
    // Only the bold and italic bits enter the key, so a plain and an underlined request share one
    // strike.
    auto key = std::make_tuple(monospaced, pixelSize, Style(face & (bold | italic)));
    std::unique_ptr<GlyphStrike>& strike = mStrikes[key];
    if (!strike)
        strike = Open(monospaced, pixelSize, std::get<2>(key));
    return *strike;
}

void OutlineFonts::UseFolder(const std::string& folder)
{
    // References handed out by Strike end here, as the strikes they name are destroyed.
    mStrikes.clear();
    mFiles.clear();
    mFolder = folder.empty() ? kDebianFolder : folder;
    mToldMissing = false;
}

// The nearest face that opens: the one asked for, else without the italic (leant), else without the
// bold (thickened), else the upright face with both made up.
std::unique_ptr<GlyphStrike> OutlineFonts::Open(bool monospaced, int pixelSize, Style face)
{
    bool wantsBold = face & bold;
    bool wantsItalic = face & italic;
    for (bool isBold : { wantsBold, false }) {
        for (bool isItalic : { wantsItalic, false }) {
            auto file = File(FileName(monospaced, isBold, isItalic));
            if (!file)
                continue;
            // The last two arguments ask for what this file lacks: bold italic wanted from the
            // Bold file gives leaning true and thickening false.
            auto strike = std::make_unique<GlyphStrike>(
                mLibrary, file, pixelSize, wantsItalic && !isItalic, wantsBold && !isBold);
            if (strike->HasFace())
                return strike;
        }
    }
    if (!mToldMissing) {
        std::fprintf(stderr, "Text: no DejaVu fonts in %s (install fonts-dejavu-core); letters are drawn as boxes\n",
            mFolder.c_str());
        mToldMissing = true;
    }
    // A strike without a face is still returned and cached, so Strike has an object to
    // dereference.
    return std::make_unique<GlyphStrike>(mLibrary, nullptr, pixelSize, false, false);
}

std::shared_ptr<const std::vector<UInt8>> OutlineFonts::File(const std::string& name)
{
    auto found = mFiles.find(name);
    if (found != mFiles.end())
        return found->second;
    std::shared_ptr<const std::vector<UInt8>> bytes;
    std::ifstream in(mFolder + "/" + name, std::ios::binary);
    if (in) {
        auto read = std::make_shared<std::vector<UInt8>>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.good() || in.eof())
            bytes = read;
    }
    // A failed read is stored too, as null, so a missing file is not looked for again until
    // UseFolder clears the map.
    mFiles[name] = bytes;
    return bytes;
}

} // namespace toolbox
