// The software-update check: the update server (a placeholder in the reserved example domain until the real one
// is known) and the message that offers a newer version (%1 the version, %2 what the button does).
resource 'STR ' (174, "Update server", purgeable) { "https://updates.quorvex.example" };

resource 'STR#' (174, "Update check", purgeable) {
    "A newer version of Quorvex (%1) is available.%2";
};
