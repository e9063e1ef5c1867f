#pragma once

// Side by side: the selected layers of an image document drawn at full size into the cells of 32-bit layers of
// a new document, n cells to a layer, in a row, in a column or in a square grid; a full layer is followed by a
// new one.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CBenchMainDocument;

enum : short {
    kErrSideBySideTooLarge = 2702, // the new document would be wider or higher than an image can be
    kSideBySideTexts = 176 // 'STR#': progress title (1), message (2), layer name (3), arrangement titles (4-6)
};

class MSideBySideImageTool {
public:
    enum MArrangementType : SInt16 { kInARow = 1, kInAColumn = 2, kInAGrid = 3 };

    MSideBySideImageTool(UInt32 numberPerImage, MArrangementType arrangement, CBenchMainDocument& source);

    UInt32 GetNumberPerImage() const { return numberPerImage; }
    void SetNumberPerImage(UInt32 n) { numberPerImage = n; }
    MArrangementType GetArrangement() const { return arrangement; }
    void SetArrangement(MArrangementType kind) { arrangement = kind; }

    // The size of the new document at the origin; empty for an arrangement that is none of the three. Sizes
    // beyond 16 bits are cut: CreateDestinationDocument checks the whole products first.
    Rect CalculateDestinationDocSize() const;
    // A new document of that size with no layers, calibrated as the source is. Fails 2702, before any document
    // is made, when the size exceeds the largest image side.
    CBenchMainDocument* CreateDestinationDocument();
    // The whole operation; nothing for n = 0. A cancelled progress stops with the silent failure 1, the new
    // document keeping what was drawn; its window comes to the front either way.
    void CreateSideBySideImages();

    // The number and the arrangement from the preference record (used only when of version 1) or into it.
    void RestoreSettingsFromPrefs(ResType type, SInt16 id);
    void SaveSettingsToPrefs(ResType type, SInt16 id) const;

private:
    struct Size64 {
        SInt64 width;
        SInt64 height;
    };
    Size64 DestinationSize() const;
    void StitchInto(CBenchMainDocument& destination);

    UInt32 numberPerImage;
    MArrangementType arrangement;
    CBenchMainDocument& source;
};
