// Subtracting or dividing by a background layer.

// Before the layers are changed in place: item 1 goes on, item 2 cancels.
resource 'ALRT' (8961, purgeable) {
    {0, 0, 120, 380}, 8961,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (8961, purgeable) {
    {
        {88, 298, 108, 368}, button { enabled, "Change" };
        {88, 216, 108, 286}, button { enabled, "Cancel" };
        {12, 60, 76, 368}, staticText { disabled, "The background will be applied to the layers themselves, replacing their pixels. Go on?" };
    }
};

// After layers of another image type than the background's were passed over.
resource 'ALRT' (297, purgeable) {
    {0, 0, 110, 380}, 297,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (297, purgeable) {
    {
        {78, 298, 98, 368}, button { enabled, "OK" };
        {12, 60, 70, 368}, staticText { disabled, "Some layers were not of the background's image type and were left unchanged; the session log names them." };
    }
};
