// The automation engine's own texts: the alert of a task without settings.

resource 'ALRT' (9519, purgeable) {
    {0, 0, 110, 380}, 9519,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (9519, purgeable) {
    {
        {78, 298, 98, 368}, button { enabled, "OK" };
        {12, 20, 64, 368}, staticText { disabled, "This task has no settings to set up." };
    }
};
