// The region-of-interest files' texts.

// A region opened on an image of another size: item 1 fits it to this image, item 2 keeps its coordinates.
resource 'ALRT' (274, purgeable) {
    {0, 0, 120, 400}, 274,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (274, purgeable) {
    {
        {88, 318, 108, 388}, button { enabled, "Fit" };
        {88, 226, 108, 306}, button { enabled, "Don't Fit" };
        {12, 60, 76, 388}, staticText { disabled, "The region was drawn on an image of another size. Fit it to this image?" };
    }
};
