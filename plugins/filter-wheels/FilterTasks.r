// The filter-wheel manager's automation tasks: the names of the two tasks that read a device's state (items 6
// and 7), the texts of their set-up and results, and the alert about a task record of an older version.

resource 'STR#' (12701, "Task names", purgeable) {
    "";
    "";
    "";
    "";
    "";
    "Get Aperture Opening";
    "Get Shutter State";
};

// The aperture task's pop-up (1), the result variable (2), the shutter task's pop-up (3), and the shutter's
// states as the result gives them (4 closed, 5 open).
resource 'STR#' (12704, "Task texts", purgeable) {
    "Read the opening of the aperture";
    "and put it into the variable";
    "Read the state of the shutter";
    "closed";
    "open";
};

resource 'ALRT' (12705, purgeable) {
    {0, 0, 130, 420}, 12705,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (12705, purgeable) {
    {
        {98, 338, 118, 408}, button { enabled, "OK" };
        {12, 20, 86, 408}, staticText { disabled, "This sequence holds a filter wheel, shutter or aperture task saved by an older version. Open the set-up of each such task and choose its device again before running the sequence." };
    }
};

resource 'Estr' (12707, purgeable) { pstring "The sequence holds a filter task saved by an older version: open its set-up and choose its device again." };
resource 'Estr' (12708, purgeable) { pstring "The filter task's settings are missing or damaged: open its set-up and choose its device again." };
