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
