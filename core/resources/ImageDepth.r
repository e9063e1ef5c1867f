// The image depth dialog: the new image type, which layers change, the colour table of the result and a preview.

resource 'DLOG' (8964, "Image depth") {
    {0, 0, 330, 520}, movableDBoxProc, invisible, noGoAway, 0, 8964, "Change Depth", alertPositionParentWindow
};

resource 'DITL' (8964) {
    {
        {295, 430, 315, 500}, button { enabled, "OK" }; // 1
        {295, 350, 315, 420}, button { enabled, "Cancel" }; // 2
        {20, 110, 40, 290}, control { enabled, 8964 }; // 3: depth
        {55, 20, 73, 290}, radioButton { enabled, "Current layer only" }; // 4
        {75, 20, 93, 290}, radioButton { enabled, "All selected layers" }; // 5
        {20, 20, 36, 105}, staticText { disabled, "Depth:" }; // 6
        {20, 310, 36, 500}, staticText { disabled, "Preview:" }; // 7
        {40, 310, 240, 500}, userItem { disabled }; // 8: preview
        {245, 310, 265, 500}, control { enabled, 8966 }; // 9: preview mode
        {110, 20, 128, 290}, checkBox { enabled, "Remap pixels to the new colours" }; // 10
        {140, 110, 160, 290}, control { enabled, 8965 }; // 11: palette
        {170, 20, 188, 290}, checkBox { enabled, "Dither" }; // 12
        {200, 20, 224, 290}, userItem { disabled }; // 13: colour table
        {140, 20, 156, 105}, staticText { disabled, "Colours:" }; // 14
    }
};

resource 'CNTL' (8964, "Depth") { {20, 110, 40, 290}, 0, visible, 0, 8964, popupMenuProc, 0, "" };
resource 'CNTL' (8965, "Palette") { {140, 110, 160, 290}, 0, visible, 0, 8965, popupMenuProc, 0, "" };
resource 'CNTL' (8966, "Preview mode") { {245, 310, 265, 500}, 0, visible, 0, 527, popupMenuProc, 0, "" };

// Positions follow the image types: 1-8, a divider, the deep grey types of 9 to 14 bits, then 16 bits.
resource 'MENU' (8964, "Depths") {
    8964, textMenuProc, allEnabled, enabled, "Depth",
    {
        "Black and white", noIcon, noKey, noMark, plain;
        "4 greys", noIcon, noKey, noMark, plain;
        "16 greys", noIcon, noKey, noMark, plain;
        "16 colours", noIcon, noKey, noMark, plain;
        "256 greys", noIcon, noKey, noMark, plain;
        "256 colours", noIcon, noKey, noMark, plain;
        "Thousands of colours", noIcon, noKey, noMark, plain;
        "Millions of colours", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "9-bit grey", noIcon, noKey, noMark, plain;
        "10-bit grey", noIcon, noKey, noMark, plain;
        "11-bit grey", noIcon, noKey, noMark, plain;
        "12-bit grey", noIcon, noKey, noMark, plain;
        "13-bit grey", noIcon, noKey, noMark, plain;
        "14-bit grey", noIcon, noKey, noMark, plain;
        "16-bit grey", noIcon, noKey, noMark, plain;
    }
};

// The fixed entries; the palette files follow the last divider, which goes when there are none.
resource 'MENU' (8965, "Palettes") {
    8965, textMenuProc, allEnabled, enabled, "Colours",
    {
        "Greys", noIcon, noKey, noMark, plain;
        "Standard colours", noIcon, noKey, noMark, plain;
        "Optimum for the image", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "The layer's own colours", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
    }
};
