// The session log window: made hidden, shown when the user asks for the log or when an error is logged.
resource 'WIND' (132, "Session Log", purgeable) {
    {60, 40, 460, 446}, documentProc, invisible, goAway, 0, "Session Log", noAutoCenter
};

// Shown once the log window has opened by itself for an error.
resource 'ALRT' (157, purgeable) {
    {0, 0, 110, 380}, 157,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (157, purgeable) {
    {
        {78, 298, 98, 368}, button { enabled, "OK" };
        {12, 60, 70, 368}, staticText { disabled, "An error was logged. The session log shows what happened." };
    }
};
