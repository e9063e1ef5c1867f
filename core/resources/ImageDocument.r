// The image document's questions and the texts of inverting every selected layer.

// Crop: item 1 crops every layer, item 2 (the default) leaves the image alone.
resource 'ALRT' (293, "Crop", purgeable) {
    {0, 0, 120, 380}, 293,
    { Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1 },
    alertPositionParentWindow
};

resource 'DITL' (293, purgeable) {
    {
        {88, 298, 108, 368}, button { enabled, "Crop" };
        {88, 216, 108, 286}, button { enabled, "Cancel" };
        {12, 70, 76, 368}, staticText { disabled, "Every layer of the image will be cropped to the selection. "
            "This cannot be undone." };
    }
};

// Resize: item 1 resizes every layer, item 2 (the default) leaves the image alone.
resource 'ALRT' (298, "Resize", purgeable) {
    {0, 0, 120, 380}, 298,
    { Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1 },
    alertPositionParentWindow
};

resource 'DITL' (298, purgeable) {
    {
        {88, 298, 108, 368}, button { enabled, "Resize" };
        {88, 216, 108, 286}, button { enabled, "Cancel" };
        {12, 70, 76, 368}, staticText { disabled, "Every layer of the image will be given the new size. "
            "This cannot be undone." };
    }
};

// Inverting every selected layer: the progress title, its message and the logged failure ("%1": the layer's
// name), the alert after failures, and the invert task's note on a layer without a colour table.
resource 'STR#' (160, "Invert layers", purgeable) {
    "Inverting Layers";
    "Inverting “%1”…";
    "The layer “%1” could not be inverted.";
    "Some layers could not be inverted. The session log names them.";
    "The colour table of “%1” was left alone: only 8-bit layers have one.";
};
