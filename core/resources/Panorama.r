// The image view's alerts.

// A zoom asked beyond the image's limit: ^0 says which limit ('STR#' 136 item 8 or 9).
resource 'ALRT' (259, purgeable) {
    {0, 0, 110, 360}, 259,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (259, purgeable) {
    {
        {78, 278, 98, 348}, button { enabled, "OK" };
        {12, 60, 64, 348}, staticText { disabled, "^0" };
    }
};

// A selection tool used on an image without layers.
resource 'ALRT' (281, purgeable) {
    {0, 0, 110, 360}, 281,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (281, purgeable) {
    {
        {78, 278, 98, 348}, button { enabled, "OK" };
        {12, 60, 64, 348}, staticText { disabled, "There is nothing to select: the image has no layers." };
    }
};

// Zoom > Other: the zoom in per cent (item 3); item 7 frames the field.
resource 'DLOG' (523, "Other zoom", purgeable) {
    {0, 0, 110, 280}, movableDBoxProc, invisible, noGoAway, 0, 523, "Zoom", alertPositionMainScreen
};

resource 'DITL' (523, purgeable) {
    {
        {78, 198, 98, 268}, button { enabled, "OK" };
        {78, 116, 98, 186}, button { enabled, "Cancel" };
        {38, 116, 54, 176}, editText { enabled, "100" };
        {38, 20, 54, 110}, staticText { disabled, "Zoom:" };
        {38, 182, 54, 268}, staticText { disabled, "%" };
        {12, 20, 28, 268}, staticText { disabled, "Show the image at another size." };
        {35, 113, 57, 179}, userItem { disabled };
    }
};

// The magic wand's tolerance, 0 to 127 as the selection keeps it (item 5); item 8 frames the field.
resource 'DLOG' (524, "Wand tolerance", purgeable) {
    {0, 0, 130, 300}, movableDBoxProc, invisible, noGoAway, 0, 524, "Magic Wand", alertPositionMainScreen
};

resource 'DITL' (524, purgeable) {
    {
        {98, 218, 118, 288}, button { enabled, "OK" };
        {98, 136, 118, 206}, button { enabled, "Cancel" };
        {12, 20, 28, 288}, staticText { disabled, "How far a pixel's value may lie from the" };
        {30, 20, 46, 288}, staticText { disabled, "clicked pixel's and still be selected." };
        {60, 136, 76, 196}, editText { enabled, "" };
        {60, 20, 76, 130}, staticText { disabled, "Tolerance:" };
        {60, 202, 76, 288}, staticText { disabled, "(0 to 127)" };
        {57, 133, 79, 199}, userItem { disabled };
    }
};
