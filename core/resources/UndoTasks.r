// The undoable tasks' texts.

// An operation that cannot be undone: item 1 goes on with it, item 2 stops.
resource 'ALRT' (264, purgeable) {
    {0, 0, 120, 400}, 264,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (264, purgeable) {
    {
        {88, 318, 108, 388}, button { enabled, "Continue" };
        {88, 226, 108, 306}, button { enabled, "Cancel" };
        {12, 60, 76, 388}, staticText { disabled, "This operation cannot be undone. Do you want to continue?" };
    }
};
