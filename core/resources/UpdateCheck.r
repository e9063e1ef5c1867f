// The software-update check: the update server, as "https://host" (none: no check is made until an
// installation names one), and the message that offers a newer version (%1 the version, %2 what the button does).
resource 'STR ' (174, "Update server", purgeable) { "" };

resource 'STR#' (174, "Update check", purgeable) {
    "A newer version of Quorvex (%1) is available.%2";
};
