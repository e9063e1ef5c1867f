// The snapshot-states plug-in: its module descriptor, name, failures and the set-up panel of its task. The
// module's resources are numbered from its resource base, 15300.

resource 'MDIR' (15300) {
    ostype 'PLG+', ostype 'Stat', word 0, word 0,
    byte 1, byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 15300, word 15300
};
resource 'STR ' (15300) { "Saved States" };

resource 'STR#' (15301, "Restore button", purgeable) {
    "Restore"; // 1: the restore button's title, " (Fn)" added for a state on a function key
};

resource 'Estr' (15300, purgeable) {
    pstring "No saved state matches the task: check the state's name or its F-key number (1 to 15)."
};

// The set-up panel of the restore task.
resource 'MENU' (15310, "Saved states") {
    15310, textMenuProc, allEnabled, enabled, "",
    {
    }
};
resource 'CNTL' (15310) { {0, 0, 20, 220}, 1, visible, 0, 15310, popupMenuProc, 0, "" };
resource 'DITL' (15310, "Restore a saved state") {
    {
        {10, 10, 26, 300}, staticText { disabled, "Restore the saved state:" }; // 1
        {34, 10, 50, 170}, radioButton { enabled, "Chosen from the list" }; // 2
        {60, 10, 76, 170}, radioButton { enabled, "Whose name is" }; // 3
        {86, 10, 102, 170}, radioButton { enabled, "Whose F key is" }; // 4
        {32, 180, 52, 400}, control { enabled, 15310 }; // 5: the states
        {60, 180, 76, 400}, editText { enabled, "$Auto/I/1/string" }; // 6: parameter 1, the name
        {86, 180, 102, 260}, editText { enabled, "$Auto/I/2/string" }; // 7: parameter 2, the F-key number
        {86, 270, 102, 400}, staticText { disabled, "(1 to 15)" }; // 8
        {112, 10, 128, 400}, checkBox { enabled, "Highlight the \"Restore\" button" }; // 9
    }
};
