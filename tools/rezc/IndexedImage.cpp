#include "IndexedImage.h"

#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <unordered_map>

namespace rezc {

bool IndexedImage::Build(const Image& image, size_t maxColors)
{
    mWidth = image.width;
    mColors.clear();
    mIndices.clear();
    std::unordered_map<UInt32, UInt8> indexOf;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            UInt32 color = image.OverWhite(x, y);
            auto found = indexOf.find(color);
            if (found == indexOf.end()) {
                if (mColors.size() == maxColors)
                    return false;
                found = indexOf.emplace(color, UInt8(mColors.size())).first;
                mColors.push_back(color);
            }
            mIndices.push_back(found->second);
        }
    }
    return true;
}

int IndexedImage::Depth() const
{
    int depth = 1;
    while ((size_t(1) << depth) < mColors.size())
        depth *= 2;
    return depth;
}

std::string IndexedImage::PackedRow(int y, int depth, size_t rowBytes) const
{
    std::string row(rowBytes, '\0');
    int perByte = 8 / depth;
    for (int x = 0; x < mWidth; ++x) {
        int shift = 8 - depth * (x % perByte + 1);
        row[x / perByte] = char(UInt8(row[x / perByte]) | (Index(x, y) << shift));
    }
    return row;
}

void IndexedImage::WriteColorTable(ByteWriter* out) const
{
    out->Long(0);
    out->Word(0);
    out->Word(long(mColors.size()) - 1);
    for (size_t i = 0; i < mColors.size(); ++i) {
        out->Word(long(i));
        for (int c = 0; c < toolbox::kPixelComponents; ++c)
            out->Word(long(toolbox::Expand8(toolbox::ComponentOf(32, mColors[i], c))));
    }
}

} // namespace rezc
