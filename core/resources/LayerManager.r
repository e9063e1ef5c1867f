// Moving and copying layers between documents: the progress texts and the question of how layers of another
// size are fitted to the document they go to (one layer, several layers).

resource 'STR#' (149, "Layer transfer", purgeable) {
    "Moving Layers"; // 1
    "Copying Layers"; // 2
    "Moving layer “"; // 3
    "Copying layer “"; // 4
    ""; // 5
    "Move Layers To"; // 6
    "Copy Layers To"; // 7
    "Move to “"; // 8
    "Copy to “"; // 9
    "The layer “^0” is not the size of the document it goes to."; // 10
    "The layers are not the size of the document they go to."; // 11
    "The document is larger."; // 12
    "The document is smaller."; // 13
    "The document is wider or taller, but not both."; // 14
};

resource 'DLOG' (540, "Fit one layer") {
    {0, 0, 180, 380}, movableDBoxProc, visible, noGoAway, 0, 540, "Fit Layer", alertPositionParentWindow
};

resource 'DITL' (540) {
    {
        {145, 290, 165, 360}, button { enabled, "OK" };
        {145, 210, 165, 280}, button { enabled, "Cancel" };
        {60, 30, 78, 350}, radioButton { enabled, "Scale it to the document's size" };
        {82, 30, 100, 350}, radioButton { enabled, "Crop or pad it" };
        {104, 30, 122, 350}, radioButton { enabled, "Fit it, keeping its proportions" };
        {15, 20, 50, 360}, staticText { disabled, "" };
    }
};

resource 'DLOG' (539, "Fit several layers") {
    {0, 0, 200, 380}, movableDBoxProc, visible, noGoAway, 0, 539, "Fit Layers", alertPositionParentWindow
};

resource 'DITL' (539) {
    {
        {165, 290, 185, 360}, button { enabled, "OK" };
        {165, 210, 185, 280}, button { enabled, "Cancel" };
        {60, 30, 78, 350}, radioButton { enabled, "Scale them to the document's size" };
        {82, 30, 100, 350}, radioButton { enabled, "Crop or pad them" };
        {104, 30, 122, 350}, radioButton { enabled, "Fit them, keeping their proportions" };
        {126, 30, 144, 350}, radioButton { enabled, "Ask for each layer" };
        {15, 20, 50, 360}, staticText { disabled, "" };
    }
};
