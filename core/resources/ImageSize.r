// The image-size dialog: the size of a new image or a document's new size, in pixels or as a percentage of the
// size it was opened with, with a pop-up of standard sizes, the live video frame and the clipboard picture.
resource 'DLOG' (525, "Image size") {
    {100, 120, 330, 500}, movableDBoxProc, invisible, noGoAway, 0, 525, "Image Size", alertPositionMainScreen
};

resource 'DITL' (525) {
    {
        {196, 290, 216, 360}, button { enabled, "OK" };                          // 1
        {196, 205, 216, 275}, button { enabled, "Cancel" };                      // 2
        {10, 10, 112, 370}, userItem { disabled };                               // 3: frame of the size
        {24, 90, 40, 150}, editText { enabled, "" };                             // 4: width
        {24, 20, 40, 85}, staticText { disabled, "Width:" };                     // 5
        {50, 90, 66, 150}, editText { enabled, "" };                             // 6: height
        {50, 20, 66, 85}, staticText { disabled, "Height:" };                    // 7
        {82, 305, 98, 325}, staticText { disabled, "%" };                        // 8
        {126, 20, 144, 360}, radioButton { enabled, "Scale the layers to the new size" }; // 9
        {148, 20, 166, 360}, radioButton { enabled, "Keep their scale: crop or pad them" }; // 10
        {22, 170, 42, 360}, control { enabled, 525 };                            // 11: standard sizes
        {118, 10, 120, 370}, userItem { disabled };                              // 12: separator
        {184, 10, 186, 370}, userItem { disabled };                              // 13: separator
        {80, 20, 98, 150}, radioButton { enabled, "In pixels" };                 // 14
        {80, 170, 98, 245}, radioButton { enabled, "Percent:" };                 // 15
        {82, 250, 98, 300}, editText { enabled, "" };                            // 16: percentage
    }
};

resource 'CNTL' (525, "Standard sizes") { {22, 170, 42, 360}, 0, visible, 0, 525, popupMenuProc, 0, "" };

// Entries 1-7 follow 'VSIZ' 128; 9 is the live video frame, 10 the picture on the clipboard.
resource 'MENU' (525, "Standard sizes") {
    525, textMenuProc, allEnabled, enabled, "Size",
    {
        "160 x 120", noIcon, noKey, noMark, plain;
        "320 x 240", noIcon, noKey, noMark, plain;
        "640 x 480", noIcon, noKey, noMark, plain;
        "768 x 576", noIcon, noKey, noMark, plain;
        "800 x 600", noIcon, noKey, noMark, plain;
        "1024 x 768", noIcon, noKey, noMark, plain;
        "1280 x 1024", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Live video frame", noIcon, noKey, noMark, plain;
        "Clipboard picture", noIcon, noKey, noMark, plain;
    }
};

// The standard sizes: a count, then width and height of each.
resource 'VSIZ' (128, "Standard sizes") $"0007 00A0 0078 0140 00F0 0280 01E0 0300 0240 0320 0258 0400 0300 0500 0400";
