// Saving the layers of a document as several files: the naming dialog and the two questions asked before
// anything is written.

// How the file names are made. Items 3-7, 11, 14, 18 and 19 send commands 1039-1047.
resource 'DLOG' (403, "File naming") {
    {60, 80, 390, 500}, movableDBoxProc, invisible, noGoAway, 0, 403, "File Naming Options", alertPositionParentWindow
};

resource 'DITL' (403) {
    {
        {295, 330, 315, 400}, button { enabled, "OK#100" };                                   // 1
        {295, 250, 315, 320}, button { enabled, "Cancel#101" };                               // 2
        {12, 20, 30, 240}, checkBox { enabled, "Use the base name#1039" };                   // 3
        {34, 20, 52, 240}, checkBox { enabled, "Use the layer name#1040" };                  // 4
        {56, 20, 74, 240}, checkBox { enabled, "Number the files#1041" };                    // 5
        {78, 40, 96, 240}, radioButton { enabled, "By the layer's position#1042" };          // 6
        {100, 40, 118, 190}, radioButton { enabled, "From#1043" };                           // 7
        {100, 195, 116, 245}, editText { enabled, "1" };                                      // 8
        {100, 255, 116, 295}, staticText { disabled, "step" };                                // 9
        {100, 300, 116, 350}, editText { enabled, "1" };                                      // 10
        {122, 40, 140, 190}, checkBox { enabled, "Pad with zeros to#1044" };                 // 11
        {122, 195, 138, 245}, editText { enabled, "4" };                                      // 12
        {122, 255, 138, 320}, staticText { disabled, "digits" };                              // 13
        {146, 20, 164, 190}, checkBox { enabled, "Add the suffix#1045" };                    // 14
        {146, 195, 162, 350}, editText { enabled, "" };                                       // 15
        {170, 20, 186, 190}, staticText { disabled, "Between the parts:" };                   // 16
        {170, 195, 186, 245}, editText { enabled, "." };                                      // 17
        {196, 20, 214, 300}, checkBox { enabled, "Selected layers only#1046" };              // 18
        {218, 20, 236, 300}, checkBox { enabled, "Names of eight characters#1047" };         // 19
        {250, 20, 266, 400}, staticText { disabled, " " };                                    // 20
    }
};

// Some of the files to be written exist already.
resource 'DLOG' (406, "Existing files") {
    {80, 100, 200, 500}, movableDBoxProc, invisible, noGoAway, 0, 406, "Save As Multiple Files", noAutoCenter
};

resource 'DITL' (406) {
    {
        {85, 300, 105, 380}, button { enabled, "Replace#100" };
        {85, 210, 105, 290}, button { enabled, "Cancel#101" };
        {12, 20, 70, 380}, staticText { disabled,
            "Files of some of these names exist already in the folder. Replace them?" };
    }
};

// Some layers would be saved under the same name.
resource 'DLOG' (407, "Repeated names") {
    {80, 100, 200, 500}, movableDBoxProc, invisible, noGoAway, 0, 407, "Save As Multiple Files", noAutoCenter
};

resource 'DITL' (407) {
    {
        {85, 300, 105, 380}, button { enabled, "Save#100" };
        {85, 210, 105, 290}, button { enabled, "Cancel#101" };
        {12, 20, 70, 380}, staticText { disabled,
            "Some layers would be saved under the same file name, and only the last of them would be kept. "
            "Save them all the same?" };
    }
};

// Why the Save dialog for several files was refused.
resource 'STR#' (180, "Save multiple", purgeable) {
    "The file names would be empty: choose at least one of the base name, the layer name, the number and the "
    "suffix in the Naming Options.";
};
