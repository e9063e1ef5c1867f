#pragma once

// The faces text is drawn from: Debian's DejaVu fonts, read from their folder and opened through
// FreeType once, and their strikes (a face at one pixel size), kept for the life of the program. Every
// proportional family draws in DejaVu Sans and the monospaced ones (Monaco, Courier) in DejaVu Sans
// Mono; bold and italic take the Bold, Oblique and Bold Oblique faces, or the upright face thickened or
// leant where a face is missing. Without the font files text is drawn as boxes (and said once on the
// standard error stream).

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct FT_LibraryRec_;

namespace toolbox {

class GlyphStrike;

class OutlineFonts {
public:
    static OutlineFonts& Shared();

    // The strike of a font number at a pixel size, for the bold and italic bits of face.
    GlyphStrike& Strike(short font, int pixelSize, Style face);
    // Looks for the font files in folder from now on (an empty folder: Debian's); forgets every face
    // and strike opened so far.
    void UseFolder(const std::string& folder);

private:
    OutlineFonts();
    ~OutlineFonts();
    OutlineFonts(const OutlineFonts&) = delete;
    OutlineFonts& operator=(const OutlineFonts&) = delete;

    std::unique_ptr<GlyphStrike> Open(bool monospaced, int pixelSize, Style face);
    // The bytes of a font file in the folder; null when it cannot be read.
    std::shared_ptr<const std::vector<UInt8>> File(const std::string& name);

    FT_LibraryRec_* mLibrary = nullptr;
    std::string mFolder;
    std::map<std::string, std::shared_ptr<const std::vector<UInt8>>> mFiles;
    std::map<std::tuple<bool, int, Style>, std::unique_ptr<GlyphStrike>> mStrikes;
    bool mToldMissing = false;
};

} // namespace toolbox
