// The log-in at start-up: who logs in (a pop-up of the user names and Guest) and their password.

resource 'DLOG' (538, "Log In") {
    {0, 0, 150, 340}, movableDBoxProc, invisible, noGoAway, 0, 538, "Log In", alertPositionMainScreen
};

resource 'DITL' (538) {
    {
        {115, 250, 135, 320}, button { enabled, "OK" };
        {115, 170, 135, 240}, button { enabled, "Cancel" };
        {60, 20, 76, 110}, staticText { disabled, "Password:" };
        {10, 10, 100, 330}, userItem { disabled };
        {60, 120, 76, 310}, editText { enabled, "" };
        {25, 120, 45, 310}, control { enabled, 538 };
        {27, 20, 43, 110}, staticText { disabled, "Name:" };
    }
};

resource 'CNTL' (538, "User") { {25, 120, 45, 310}, 0, visible, 0, 538, popupMenuProc, 0, "" };

resource 'MENU' (538, "Users") {
    538, textMenuProc, allEnabled, enabled, "Users",
    {
    }
};
