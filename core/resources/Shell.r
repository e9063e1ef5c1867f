// The texts of the application's start-up and shut-down.

// Session-log lines: the log's header, the start time (1) and the version (2, 3); no user logged in (4); no plug-ins
// (6); missing libraries (9, 11, 12); the owner and organisation (22, 23); the system facts line, "System <version>
// on <machine> (machine <number>)" (27-29); the framework's build date (36).
resource 'STR#' (139, "Start-up log", purgeable) {
    "Session started at "; // 1
    "Quorvex "; // 2
    ""; // 3
    "No user is logged in."; // 4
    "Started plug-in "; // 5
    "No plug-ins were found: the application runs without them."; // 6
    " could not be started: "; // 7
    ""; // 8
    "Drawing libraries are missing: some images may not show."; // 9
    ""; // 10
    "Image libraries are missing: some commands are not available."; // 11
    "Drag and drop is not available."; // 12
    ""; // 13
    ""; // 14
    ""; // 15
    ""; // 16
    "The plug-in "; // 17
    ""; // 18
    ""; // 19
    ""; // 20
    ""; // 21
    "Owner: "; // 22
    "Organisation: "; // 23
    ""; // 24
    ""; // 25
    ""; // 26
    "System "; // 27
    " on "; // 28
    ""; // 29
    ""; // 30
    ""; // 31
    "The plug-in %1 reported a failure: "; // 32
    ""; // 33
    " is obsolete and was not loaded."; // 34
    " was left out: Shift was held at start-up."; // 35
    "Framework built on %1."; // 36
    ""; // 37
    "The code of the plug-in %1 could not be loaded: %2"; // 38
    "The Info.plist of the plug-in bundle %1 could not be used: %2"; // 39
};

// The names of the built-in save formats.
resource 'STR#' (142, "Save formats", purgeable) {
    "PICT picture";
    "Quorvex image";
};

// The splash window's messages while the application starts.
resource 'STR#' (144, "Start-up messages", purgeable) {
    "Starting up…"; // 1
    "Loading "; // 2
    ""; // 3
    "Menus ready"; // 4
    "Opening the palettes…"; // 5
};

// A logged failure: the prefix, and the text used when the error has none of its own.
resource 'STR#' (153, "Logged failures", purgeable) {
    "Failure: ";
    "an error occurred";
};

// The system is older than the application needs.
resource 'ALRT' (269, purgeable) {
    {0, 0, 110, 360}, 269,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (269, purgeable) {
    {
        {78, 278, 98, 348}, button { enabled, "Quit" };
        {12, 60, 70, 348}, staticText { disabled, "This system is too old to run Quorvex." };
    }
};

// The splash window: the application's name, its version (2) and the start-up message (3).
resource 'DLOG' (528, "Splash", purgeable) {
    {0, 0, 120, 360}, dBoxProc, invisible, noGoAway, 0, 528, "", alertPositionMainScreen
};

resource 'DITL' (528, purgeable) {
    {
        {16, 20, 48, 340}, staticText { disabled, "Quorvex" };
        {52, 20, 68, 340}, staticText { disabled, "" };
        {88, 20, 104, 340}, staticText { disabled, "" };
    }
};
