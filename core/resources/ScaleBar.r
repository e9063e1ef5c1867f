// The scale bar's options dialog and the cursors over the bar.

resource 'DLOG' (553, "Scale bar options") {
    {0, 0, 150, 300}, movableDBoxProc, invisible, noGoAway, 0, 553, "Scale Bar", alertPositionParentWindow
};

resource 'DITL' (553) {
    {
        {115, 210, 135, 280}, button { enabled, "OK#100" };
        {115, 130, 135, 200}, button { enabled, "Cancel#101" };
        {20, 134, 40, 280}, control { enabled, 553 };
        {22, 20, 38, 128}, staticText { disabled, "Corner:" };
        {88, 20, 106, 280}, checkBox { enabled, "Show scale length" };
        // The colour picker stands beside this, 48 by 22 at (134, 55).
        {58, 20, 74, 128}, staticText { disabled, "Colour:" };
    }
};

resource 'CNTL' (553, "Corner") { {20, 134, 40, 280}, 0, visible, 0, 553, popupMenuProc, 0, "" };

// Item n is corner code n.
resource 'MENU' (553, "Corners") {
    553, textMenuProc, allEnabled, enabled, "Corner",
    {
        "Bottom right", noIcon, noKey, noMark, plain;
        "Bottom left", noIcon, noKey, noMark, plain;
        "Top right", noIcon, noKey, noMark, plain;
        "Top left", noIcon, noKey, noMark, plain;
    }
};

// Over the bar's body: the bar moves to another corner.
resource 'CURS' (139) {
    $"0100 0380 07C0 0100 1110 3118 7FFC 3118 1110 0100 07C0 0380 0100 0000 0000 0000",
    $"0380 07C0 0FE0 17D0 3BB8 7FFC FFFE 7FFC 3BB8 17D0 0FE0 07C0 0380 0100 0000 0000",
    {6, 7}
};

// Over the bar's free end: the bar grows or shrinks.
resource 'CURS' (501) {
    $"0000 0000 0000 0000 1008 300C 7FFE 7FFE 300C 1008 0000 0000 0000 0000 0000 0000",
    $"0000 0000 0000 1008 381C 7FFE FFFF FFFF 7FFE 381C 1008 0000 0000 0000 0000 0000",
    {7, 7}
};
