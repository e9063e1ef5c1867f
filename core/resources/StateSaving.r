// Texts of the saved-state sets.
resource 'STR#' (165, "State saving", purgeable) {
    "Restoring the saved settings…";
    "%1 %2";
};
