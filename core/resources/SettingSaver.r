// The buttons of the settings sets pane.
resource 'STR#' (154, "Settings sets", purgeable) {
    "Save";
    "New";
};
