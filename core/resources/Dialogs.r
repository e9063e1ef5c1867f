// The alerts of the framework's dialogs and the texts of their fields.

// A plain message shown by StdAlert: ^0.
resource 'ALRT' (132, purgeable) {
    {0, 0, 110, 428}, 132,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (132, purgeable) {
    {
        {78, 346, 98, 416}, button { enabled, "OK" };
        {12, 68, 70, 416}, staticText { disabled, "^0" };
    }
};

// A dialog field holds what it may not: ^0 says what is wrong.
resource 'ALRT' (129, purgeable) {
    {0, 0, 110, 428}, 129,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (129, purgeable) {
    {
        {78, 346, 98, 416}, button { enabled, "OK" };
        {12, 68, 70, 416}, staticText { disabled, "^0" };
    }
};

// What is wrong with a dialog field: ^1 and ^2 as each text says.
resource 'STR#' (133, "Field messages", purgeable) {
    "This field may not be empty.";
    "This field holds more than ^1 characters.";
    "Please enter a whole number.";
    "Please enter a whole number from ^1 to ^2.";
};
