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
    "moved"; // 10: several layers moved (the question's ^0)
    "copied"; // 11: several layers copied
    "The document is smaller than the layer."; // 12: the question's ^1 when the document fits inside the layer
    "The document is larger than the layer."; // 13: when the layer fits inside the document
    "The document is wider or taller than the layer, but not both."; // 14: when neither fits inside the other
};

// The question about one layer: 5-7 the fits 0, 1 and 2, 8 a check box shown only when its answer is asked for.
resource 'DLOG' (540, "Fit one layer") {
    {0, 0, 200, 400}, movableDBoxProc, invisible, noGoAway, 0, 540, "Fit Layer", alertPositionParentWindow
};

resource 'DITL' (540) {
    {
        {165, 310, 185, 380}, button { enabled, "OK" }; // 1
        {165, 230, 185, 300}, button { enabled, "Cancel" }; // 2
        {12, 20, 44, 380}, staticText { disabled, "The layer “^0” is not the size of the document it goes to." }; // 3
        {46, 20, 62, 380}, staticText { disabled, "^1" }; // 4
        {76, 30, 94, 370}, radioButton { enabled, "Scale it to the document's size" }; // 5
        {96, 30, 114, 370}, radioButton { enabled, "Keep its scale: crop or pad it" }; // 6
        {116, 30, 134, 370}, radioButton { enabled, "Fit it, keeping its proportions" }; // 7
        {140, 30, 158, 370}, checkBox { enabled, "The same for the other layers" }; // 8
        {70, 20, 138, 380}, userItem { disabled }; // 9
    }
};

// The question about several layers: 5-8 the fits 0, 1, 2 and 4.
resource 'DLOG' (539, "Fit several layers") {
    {0, 0, 210, 400}, movableDBoxProc, invisible, noGoAway, 0, 539, "Fit Layers", alertPositionParentWindow
};

resource 'DITL' (539) {
    {
        {175, 310, 195, 380}, button { enabled, "OK" }; // 1
        {175, 230, 195, 300}, button { enabled, "Cancel" }; // 2
        {12, 20, 44, 380}, staticText { disabled, "The layers being ^0 are not the size of the document they go to." }; // 3
        {46, 20, 62, 380}, staticText { disabled, "^1" }; // 4
        {76, 30, 94, 370}, radioButton { enabled, "Scale them to the document's size" }; // 5
        {96, 30, 114, 370}, radioButton { enabled, "Keep their scale: crop or pad them" }; // 6
        {116, 30, 134, 370}, radioButton { enabled, "Fit them, keeping their proportions" }; // 7
        {136, 30, 154, 370}, radioButton { enabled, "Ask for each layer" }; // 8
        {70, 20, 160, 380}, userItem { disabled }; // 9
    }
};
