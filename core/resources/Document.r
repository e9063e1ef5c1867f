// The document's texts.

// Revert: item 1 reverts, item 2 (the default) keeps the changes.
resource 'ALRT' (150, purgeable) {
    {0, 0, 120, 380}, 150,
    { Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1; Cancel, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (150, purgeable) {
    {
        {88, 298, 108, 368}, button { enabled, "Revert" };
        {88, 216, 108, 286}, button { enabled, "Cancel" };
        {12, 60, 76, 368}, staticText { disabled, "Discard all changes and go back to the last saved version of the document?" };
    }
};
