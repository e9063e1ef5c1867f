// The host's alerts about plug-ins.

// A plug-in failed while the application ran: ^0 its name, ^1 the error number, ^2 the plug-in's text of it.
resource 'ALRT' (262, purgeable) {
    {0, 0, 130, 380}, 262,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (262, purgeable) {
    {
        {98, 298, 118, 368}, button { enabled, "OK" };
        {12, 60, 90, 368}, staticText { disabled, "The plug-in “^0” reported error ^1: ^2" };
    }
};

// A plug-in was released more often than it was loaded: ^0 its name.
resource 'ALRT' (283, purgeable) {
    {0, 0, 110, 360}, 283,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (283, purgeable) {
    {
        {78, 278, 98, 348}, button { enabled, "OK" };
        {12, 60, 70, 348}, staticText { disabled, "The plug-in “^0” was released more often than it was loaded." };
    }
};
