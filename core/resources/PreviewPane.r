// The display modes of an image preview: item 3 is a divider and stands for no mode.
resource 'MENU' (527, "Preview modes") {
    527, textMenuProc, allEnabled, enabled, "View",
    {
        "Fit in Pane", noIcon, noKey, noMark, plain;
        "Actual Size", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Double Size", noIcon, noKey, noMark, plain;
        "Four Times Size", noIcon, noKey, noMark, plain;
    }
};
