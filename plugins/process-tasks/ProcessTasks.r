// The image-processing tasks: the module descriptor, the names of the three registered tasks and the texts of
// their set-up dialogs, the texts the tasks send and their error texts, the set-up dialog of the pixel tasks and
// the panels of the module's tasks (the runner shows panel 11850 + n for task 11800 + n). Resources from 11800.

resource 'MDIR' (11800) {
    ostype 'PLG+', ostype 'ipat', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 11800, word 11800
};
resource 'STR ' (11800) { "Image Processing Tasks" };
resource 'STR ' (11804) { "Pixel Values" };

resource 'STR#' (11800, "Task names", purgeable) {
    ""; ""; ""; ""; "";
    "Get Pixel Value"; // 6
    "Set Pixel Value"; // 7
    "Get Layer Size"; // 8
};

resource 'STR#' (11801, "Texts", purgeable) {
    "Merge %1"; // 1: the name of a merge result
    "There are no selected layers to make a composite of."; // 2
    "The contrast of some selected layers could not be set: they are not deep grey layers."; // 3
};

resource 'STR#' (11803, "Pixel labels", purgeable) {
    "Selected layer number:"; "Pixel location:"; "x:"; "y:"; "Put the values into:";
    "Index:"; "Intensity:"; "Red:"; "Green:"; "Blue:";
};
resource 'STR#' (11804, "Set pixel labels", purgeable) { "Set the values:"; };
resource 'STR#' (11805, "Layer size labels", purgeable) {
    "Put the size of the current layer into:"; "Width:"; "Height:";
};

resource 'Estr' (11801, purgeable) { pstring "No image document is targetted." };
resource 'Estr' (11802, purgeable) { pstring "A layer of the given name was not found." };
resource 'Estr' (11804, purgeable) { pstring "The task lacks a layer name it needs." };
resource 'Estr' (11805, purgeable) { pstring "The background layer was not found or is not marked as darkfield or brightfield as the task says." };
resource 'Estr' (11807, purgeable) { pstring "The targetted document has no current layer." };
resource 'Estr' (11808, purgeable) { pstring "The layer is not a deep grey layer." };
resource 'Estr' (11809, purgeable) { pstring "There is no selected layer of that number." };
resource 'Estr' (11810, purgeable) { pstring "The pixel lies outside the image." };
resource 'Estr' (11811, purgeable) { pstring "The targetted document has no current layer." };

resource 'DLOG' (11809, "Pixel task setup") {
    {0, 0, 72, 420}, movableDBoxProc, invisible, noGoAway, 0, 11809, "Setup task", noAutoCenter
};
resource 'DITL' (11809) {
    {
        {36, 330, 56, 400}, button { enabled, "OK#100" }; // 1
        {36, 250, 56, 320}, button { enabled, "Cancel#101" }; // 2
        {36, 19, 56, 149}, button { enabled, "New Variable…#9600" }; // 3
        {20, 19, 21, 401}, userItem { disabled }; // 4 the separator
    }
};

resource 'DITL' (11854, "Subtraction") {
    {
        {10, 130, 26, 330}, editText { enabled, "$Auto/I/1/string" }; // 1: the background layer
        {36, 130, 52, 330}, editText { enabled, "$Auto/I/2/string" }; // 2: the layer to subtract from
        {66, 10, 82, 200}, radioButton { enabled, "Brightfield subtraction" }; // 3
        {86, 10, 102, 200}, radioButton { enabled, "Darkfield subtraction" }; // 4
        {116, 10, 132, 200}, radioButton { enabled, "Into a new layer" }; // 5
        {136, 10, 152, 200}, radioButton { enabled, "In place" }; // 6
        {10, 10, 26, 125}, staticText { disabled, "Background:" }; // 7
        {36, 10, 52, 125}, staticText { disabled, "Layer:" }; // 8
        {162, 10, 178, 125}, staticText { disabled, "New layer:" }; // 9
        {162, 130, 178, 330}, editText { enabled, "$Auto/I/3/string" }; // 10: the new layer's name
    }
};
resource 'DITL' (11855, "Merging") {
    {
        {0, 0, 0, 0}, staticText { disabled, "" }; // 1
        {0, 0, 0, 0}, staticText { disabled, "" }; // 2
        {10, 10, 26, 200}, radioButton { enabled, "RGB Merge" }; // 3
        {30, 10, 46, 200}, radioButton { enabled, "Average Merge" }; // 4
        {0, 0, 0, 0}, staticText { disabled, "" }; // 5
        {0, 0, 0, 0}, staticText { disabled, "" }; // 6
        {0, 0, 0, 0}, staticText { disabled, "" }; // 7
        {0, 0, 0, 0}, staticText { disabled, "" }; // 8
        {60, 10, 76, 250}, checkBox { enabled, "Merge a third layer too" }; // 9
    }
};
resource 'DITL' (11856, "Multiple subtraction") {
    {
        {10, 10, 26, 200}, radioButton { enabled, "Brightfield subtraction" }; // 1
        {30, 10, 46, 200}, radioButton { enabled, "Darkfield subtraction" }; // 2
        {60, 10, 76, 200}, radioButton { enabled, "In place" }; // 3
        {80, 10, 96, 200}, radioButton { enabled, "Into new layers" }; // 4
    }
};
resource 'DITL' (11857, "Multiple merging") {
    {
        {10, 10, 26, 200}, radioButton { enabled, "RGB Merge" }; // 1
        {30, 10, 46, 200}, radioButton { enabled, "Average Merge" }; // 2
    }
};
