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

// The palette: its icon, each state's icon, the edit button's icon and the restore button.
resource 'cicn' (15300) png "pictures/saved-states.png";
resource 'cicn' (15306) png "pictures/state.png";
resource 'cicn' (15307) png "pictures/edit.png";
resource 'CNTL' (15300, "Restore") { {0, 0, 20, 110}, 0, visible, 1, 0, pushButProc, 0, "Restore" };

// Asked before a state whose confirm flag is set is restored from the palette: item 1 restores.
resource 'ALRT' (15301, purgeable) {
    {0, 0, 110, 400}, 15301,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};
resource 'DITL' (15301, purgeable) {
    {
        {78, 310, 98, 390}, button { enabled, "Restore" };
        {78, 220, 98, 300}, button { enabled, "Cancel" };
        {12, 68, 66, 390}, staticText { disabled, "Restore the saved state \"^0\"?" };
    }
};
// A new state may not take the name of a saved one.
resource 'ALRT' (15302, purgeable) {
    {0, 0, 110, 400}, 15302,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};
resource 'DITL' (15302, purgeable) {
    {
        {78, 310, 98, 390}, button { enabled, "OK" };
        {12, 68, 66, 390}, staticText { disabled, "A saved state is already named \"^0\": give the new state another name." };
    }
};

// Restoring a state put back what it could: ^0 names, one to a line, each device that failed and why.
resource 'ALRT' (15303, purgeable) {
    {0, 0, 170, 440}, 15303,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};
resource 'DITL' (15303, purgeable) {
    {
        {138, 350, 158, 430}, button { enabled, "OK" };
        {12, 68, 30, 430}, staticText { disabled, "These were not restored:" };
        {34, 68, 130, 430}, staticText { disabled, "^0" };
    }
};

// The state dialog. The tick table's icons: ticked, ticked and pressed, unticked, unticked and pressed.
resource 'cicn' (15320) png "pictures/tick-on.png";
resource 'cicn' (15321) png "pictures/tick-on-pressed.png";
resource 'cicn' (15322) png "pictures/tick-off.png";
resource 'cicn' (15323) png "pictures/tick-off-pressed.png";
resource 'Rtpl' (15305) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0012 0012 0000 0000 0000 0001 0000";
resource 'Rtpl' (15306) $"0001 0000 0001 0000 0000 0000 0000 0004 0004 0000 0000 0000 0000 0000 0000 0001 0001 0000 0000 0000 0010 0001 00AA 0000 0001 0000 0000 0000 0000 0008 0000 0000 0008 0000 3BD8 0000";
resource 'DLOG' (15300, "Saved state") {
    {0, 0, 374, 420}, movableDBoxProc, invisible, noGoAway, 0, 15300, "Saved State", alertPositionParentWindow
};
resource 'DITL' (15300) {
    {
        {340, 330, 360, 410}, button { enabled, "OK#100" }; // 1
        {340, 240, 360, 320}, button { enabled, "Cancel#101" }; // 2
        {12, 70, 28, 410}, editText { enabled, "State" }; // 3: the name
        {186, 10, 206, 100}, button { enabled, "Tick All#202" }; // 4
        {186, 110, 206, 200}, button { enabled, "Untick All#203" }; // 5
        {60, 10, 180, 410}, staticText { enabled, "@$CBetterScrollPane$Rtpl$15305" }; // 6
        {61, 11, 179, 393}, staticText { enabled, "@$CBetterTickTable$Rtpl$15306" }; // 7
        {216, 100, 232, 140}, editText { enabled, "1" }; // 8: the F-key number
        {216, 10, 232, 95}, checkBox { enabled, "F key:#201" }; // 9
        {186, 280, 206, 410}, button { enabled, "Update Values#15303" }; // 10
        {12, 10, 28, 65}, staticText { disabled, "Name:" }; // 11
        {240, 10, 256, 410}, checkBox { enabled, "Ask before restoring from the palette" }; // 12
        {40, 10, 56, 410}, staticText { disabled, "Keep the state of:" }; // 13
        {262, 10, 332, 410}, staticText { disabled, "Nothing ticked: the state keeps nothing." }; // 14
    }
};
