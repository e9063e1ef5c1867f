// The preference files: item 1 names the preferences folder inside the user's Preferences folder, items 2 to N the
// names the preference file has had, from the oldest; the last is the current one.
resource 'STR#' (166, "Preference files", purgeable) {
    "Quorvex";
    "Quorvex Prefs";
    "Quorvex Preferences";
};
