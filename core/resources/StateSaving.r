// Texts of the saved-state sets.
resource 'STR#' (165, "State saving", purgeable) {
    "Restoring the saved settings…";
    "%1 %2";
    "The saved setting of %1 was not restored: the device is not present.";
};
