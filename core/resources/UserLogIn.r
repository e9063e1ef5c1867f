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

// Asking for a password: once (529), or a new one with its confirmation (534; 547 for the guests' password).
resource 'DLOG' (529, "Password") {
    {0, 0, 110, 320}, movableDBoxProc, invisible, noGoAway, 0, 529, "Password", alertPositionMainScreen
};

resource 'DITL' (529) {
    {
        {75, 230, 95, 300}, button { enabled, "OK" };
        {75, 150, 95, 220}, button { enabled, "Cancel" };
        {12, 20, 28, 300}, staticText { disabled, "Enter the password:" };
        {10, 10, 60, 310}, userItem { disabled };
        {38, 20, 54, 300}, editText { enabled, "" };
    }
};

resource 'DLOG' (534, "New Password") {
    {0, 0, 150, 340}, movableDBoxProc, invisible, noGoAway, 0, 534, "New Password", alertPositionMainScreen
};

resource 'DITL' (534) {
    {
        {115, 250, 135, 320}, button { enabled, "OK" };
        {115, 170, 135, 240}, button { enabled, "Cancel" };
        {12, 20, 28, 320}, staticText { disabled, "Enter the new password:" };
        {10, 10, 100, 330}, userItem { disabled };
        {32, 20, 48, 320}, editText { enabled, "" };
        {0, 0, 0, 0}, userItem { disabled };
        {56, 20, 72, 320}, staticText { disabled, "Enter it again to confirm it:" };
        {76, 20, 92, 320}, editText { enabled, "" };
    }
};

resource 'DLOG' (547, "Guest Password") {
    {0, 0, 150, 340}, movableDBoxProc, invisible, noGoAway, 0, 547, "Guest Password", alertPositionMainScreen
};

resource 'DITL' (547) {
    {
        {115, 250, 135, 320}, button { enabled, "OK" };
        {115, 170, 135, 240}, button { enabled, "Cancel" };
        {12, 20, 28, 320}, staticText { disabled, "Enter the password guests must give:" };
        {10, 10, 100, 330}, userItem { disabled };
        {32, 20, 48, 320}, editText { enabled, "" };
        {0, 0, 0, 0}, userItem { disabled };
        {56, 20, 72, 320}, staticText { disabled, "Enter it again to confirm it:" };
        {76, 20, 92, 320}, editText { enabled, "" };
    }
};

resource 'ALRT' (296, purgeable) {
    {0, 0, 110, 360}, 296,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (296, purgeable) {
    {
        {75, 270, 95, 340}, button { enabled, "OK" };
        {10, 70, 60, 340}, staticText { disabled, "The two passwords differ. Please type the same password twice." };
    }
};

resource 'ALRT' (290, purgeable) {
    {0, 0, 110, 360}, 290,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (290, purgeable) {
    {
        {75, 270, 95, 340}, button { enabled, "OK" };
        {10, 70, 60, 340}, staticText { disabled, "The password is not this user's. The password stays as it was." };
    }
};
