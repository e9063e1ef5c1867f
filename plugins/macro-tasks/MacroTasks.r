// The general-tasks plug-in: its module descriptor, texts, menus, the question and key dialogs and the set-up
// panels of its tasks (the runner shows panel 21600 + n for task n inside its own set-up dialog). The module's
// resources are numbered from its resource base, 21500.

resource 'MDIR' (21500) {
    ostype 'PLG+', ostype 'MTSK', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 21500, word 21500
};
resource 'STR ' (21500) { "General Tasks" };

// Layer type names for the get-information task: item n names layer type n - 1; 19 for any other type.
resource 'STR#' (21501, "Layer types", purgeable) {
    "Unknown"; "Image"; "Marker"; "Unknown"; "Red separation"; "Green separation"; "Blue separation";
    "Cyan separation"; "Magenta separation"; "Yellow separation"; "Black separation"; "Separation"; "One bit";
    "Type 13"; "Overlay"; "Video"; "Background"; "Flat field"; "Unknown";
};

resource 'STR#' (21502, "Warnings", purgeable) {
    "The layer \"%1\" is not an 8-bit layer: it keeps its colours."; // 1
};

resource 'STR#' (21503, "Layer names", purgeable) {
    "Layer "; // 1: before the layer counter
};

resource 'STR#' (21504, "Question trace", purgeable) {
    "Asked the user: %1"; // 1
    "The user answered: %1"; // 2
};

resource 'MENU' (21501, "Layer properties") {
    21501, textMenuProc, allEnabled, enabled, "",
    {
        "Name", noIcon, noKey, noMark, plain;
        "ID", noIcon, noKey, noMark, plain;
        "Sort position", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (21502, "Layer types") {
    21502, textMenuProc, allEnabled, enabled, "",
    {
        "Image", noIcon, noKey, noMark, plain;
        "Marker", noIcon, noKey, noMark, plain;
        "Background", noIcon, noKey, noMark, plain;
        "Flat field", noIcon, noKey, noMark, plain;
        "Overlay", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Red separation", noIcon, noKey, noMark, plain;
        "Green separation", noIcon, noKey, noMark, plain;
        "Blue separation", noIcon, noKey, noMark, plain;
        "Cyan separation", noIcon, noKey, noMark, plain;
        "Magenta separation", noIcon, noKey, noMark, plain;
        "Yellow separation", noIcon, noKey, noMark, plain;
        "Black separation", noIcon, noKey, noMark, plain;
        "Separation", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (21503, "Backgrounds") {
    21503, textMenuProc, allEnabled, enabled, "",
    {
        "Opaque", noIcon, noKey, noMark, plain;
        "Transparent", noIcon, noKey, noMark, plain;
    }
};

resource 'Estr' (21500, purgeable) { pstring "The question task has no variable to put the answer in." };
resource 'Estr' (21501, purgeable) { pstring "The question was cancelled." };
resource 'Estr' (21502, purgeable) { pstring "The task has no variable to put its result in." };
resource 'Estr' (21503, purgeable) { pstring "The current layer is locked and cannot be deleted." };
resource 'Estr' (21504, purgeable) { pstring "The targetted document has no current layer." };
resource 'Estr' (21506, purgeable) { pstring "There is no colour table of that name." };
resource 'Estr' (21507, purgeable) { pstring "The layer is not an 8-bit layer." };
resource 'Estr' (21508, purgeable) { pstring "The task has no wavelength." };
resource 'Estr' (21509, purgeable) { pstring "The targetted document has no region of interest." };
resource 'Estr' (21510, purgeable) { pstring "The task has no sequence file to run: choose one in its set-up." };
resource 'Estr' (21511, purgeable) { pstring "The clipboard holds no text." };
resource 'Estr' (21512, purgeable) { pstring "No key can be pressed: nobody is at the keyboard of a task list run without a screen." };

// The question: the question (3) and the answer (4).
resource 'DLOG' (21510, "Question") {
    {0, 0, 130, 400}, movableDBoxProc, invisible, noGoAway, 0, 21510, "Question", alertPositionParentWindow
};
resource 'DITL' (21510) {
    {
        {98, 318, 118, 388}, button { enabled, "OK#100" }; // 1
        {98, 236, 118, 306}, button { enabled, "Cancel#101" }; // 2
        {12, 12, 60, 388}, staticText { disabled, "" }; // 3
        {68, 14, 84, 386}, editText { enabled, "" }; // 4
    }
};

// The key definition: the first key pressed ends it.
resource 'DLOG' (21540, "Define key") {
    {0, 0, 90, 320}, movableDBoxProc, invisible, noGoAway, 0, 21540, "Define Key", alertPositionParentWindow
};
resource 'DITL' (21540) {
    {
        {12, 12, 60, 308}, staticText { disabled, "Press the key that the task is to wait for." }; // 1
    }
};

// ---- Set-up panels, numbered as the tasks' panel items ----

resource 'DITL' (21601, "View layer") {
    {
        {10, 10, 26, 200}, radioButton { enabled, "First layer" }; // 1
        {30, 10, 46, 200}, radioButton { enabled, "Next layer" }; // 2
        {50, 10, 66, 200}, radioButton { enabled, "Previous layer" }; // 3
        {90, 10, 106, 200}, checkBox { enabled, "With the property" }; // 4
        {88, 210, 108, 360}, control { enabled, 21601 }; // 5: the property
        {0, 0, 0, 0}, staticText { disabled, "" }; // 6
        {0, 0, 0, 0}, staticText { disabled, "" }; // 7
        {0, 0, 0, 0}, staticText { disabled, "" }; // 8
        {70, 10, 86, 200}, radioButton { enabled, "Most recent layer" }; // 9
    }
};
resource 'CNTL' (21601) { {0, 0, 20, 150}, 1, visible, 0, 21501, popupMenuProc, 0, "" };

resource 'DITL' (21602, "New layer") {
    {
        {10, 10, 26, 300}, checkBox { enabled, "Bring the new layer to the top" }; // 1
    }
};

resource 'DITL' (21603, "Get information") {
    {
        {10, 10, 26, 200}, checkBox { enabled, "Put the name" }; // 1
        {30, 10, 46, 200}, checkBox { enabled, "Put the ID" }; // 2
        {50, 10, 66, 200}, checkBox { enabled, "Put the sort position" }; // 3
        {70, 10, 86, 200}, checkBox { enabled, "Put the type" }; // 4
        {90, 10, 106, 200}, checkBox { enabled, "Put the relative time" }; // 5
    }
};

resource 'DITL' (21604, "Set information") {
    {
        {10, 10, 26, 200}, checkBox { enabled, "Set the name" }; // 1
        {30, 10, 46, 200}, checkBox { enabled, "Set the opacity" }; // 2
        {50, 10, 66, 200}, checkBox { enabled, "Set the LUT" }; // 3
        {70, 10, 86, 200}, checkBox { enabled, "Set the type" }; // 4
        {68, 210, 88, 380}, control { enabled, 21604 }; // 5: the type
        {0, 0, 0, 0}, staticText { disabled, "" }; // 6
        {0, 0, 0, 0}, staticText { disabled, "" }; // 7
        {0, 0, 0, 0}, staticText { disabled, "" }; // 8
        {0, 0, 0, 0}, staticText { disabled, "" }; // 9
        {90, 10, 106, 200}, checkBox { enabled, "Set the relative time" }; // 10
        {0, 0, 0, 0}, staticText { disabled, "" }; // 11
        {110, 10, 126, 200}, checkBox { enabled, "Set the background" }; // 12
        {108, 210, 128, 380}, control { enabled, 21605 }; // 13: the background
    }
};
resource 'CNTL' (21604) { {0, 0, 20, 170}, 1, visible, 0, 21502, popupMenuProc, 0, "" };
resource 'CNTL' (21605) { {0, 0, 20, 170}, 1, visible, 0, 21503, popupMenuProc, 0, "" };

resource 'DITL' (21611, "Subroutine") {
    {
        {10, 10, 26, 150}, staticText { disabled, "Sequence file:" }; // 1
        {40, 10, 60, 110}, button { enabled, "Choose…" }; // 2
        {8, 150, 30, 420}, userItem { disabled }; // 3: the box
        {12, 156, 26, 414}, staticText { disabled, "" }; // 4: the file's name
    }
};

resource 'DITL' (21612, "Open document") {
    {
        {10, 10, 26, 250}, radioButton { enabled, "Ask for the file" }; // 1
        {130, 10, 146, 300}, checkBox { enabled, "Target image window when opened" }; // 2
        {0, 0, 0, 0}, staticText { disabled, "" }; // 3
        {30, 10, 46, 250}, radioButton { enabled, "Open the file named" }; // 4
        {30, 260, 46, 440}, editText { enabled, "" }; // 5: the name
        {54, 30, 100, 440}, userItem { disabled }; // 6: the folder's path
        {104, 30, 124, 150}, button { enabled, "Choose Folder…" }; // 7
    }
};

resource 'DITL' (21620, "Question") {
    {
        {10, 10, 26, 300}, radioButton { enabled, "Use the output variable as the default answer" }; // 1
        {30, 10, 46, 300}, radioButton { enabled, "Use the default answer" }; // 2
        {0, 0, 0, 0}, staticText { disabled, "" }; // 3
        {50, 30, 66, 300}, editText { enabled, "" }; // 4: the default answer
    }
};

resource 'DITL' (21627, "Key wait") {
    {
        {10, 10, 26, 200}, radioButton { enabled, "Any key" }; // 1
        {30, 10, 46, 200}, radioButton { enabled, "The key" }; // 2
        {54, 30, 74, 130}, button { enabled, "Define…" }; // 3
        {52, 140, 76, 330}, userItem { disabled }; // 4: the box
        {56, 146, 72, 324}, staticText { disabled, "" }; // 5: the key's name
    }
};
