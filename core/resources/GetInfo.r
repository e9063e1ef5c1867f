// The Get Info window of an image document and its texts.

resource 'WIND' (129, "Get Info", purgeable) {
    {60, 60, 380, 320}, noGrowDocProc, invisible, goAway, 0, "Info", staggerMainScreen
};

// 1: after the document's name in the title; 2-11 labels and units; 12: the place of an unsaved document;
// 14 and 21: the line under the name while the file is uncompressed or compressed.
resource 'STR#' (140, "Get Info", purgeable) {
    " Info"; // 1
    "Size: "; // 2
    "Kind: "; // 3
    " bytes, "; // 4
    " KB, "; // 5
    " layer"; // 6
    " layers"; // 7
    "Where: "; // 8
    "Created: "; // 9
    "Modified: "; // 10
    "Description:"; // 11
    "Not saved"; // 12
    ""; // 13
    "Not compressed"; // 14
    ""; // 15
    ""; // 16
    ""; // 17
    ""; // 18
    ""; // 19
    ""; // 20
    "Compressed"; // 21
};
