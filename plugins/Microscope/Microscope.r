// The microscope manager: its module descriptor (signature 'micr', no menus; the window flag lets the
// application-starting message through, on which the stands are invited to register; idle time for the current
// stand's polling), its texts, its palette's menus, slider, tool bar and pictures. The module's resources are
// numbered from its resource base, 8000; the user-data names (8018) and their icon (8072) have fixed numbers.

resource 'MDIR' (8000) {
    ostype 'PLG+', ostype 'micr', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 8000, word 8000
};
resource 'STR ' (8000) { "Microscope" };

// What the module's tasks report: no voltage (8000), a position outside the turret (8001), a light path outside
// the stand's list (8002).
resource 'Estr' (8000, purgeable) { pstring "The lamp task has no voltage to set." };
resource 'Estr' (8001, purgeable) { pstring "The objective position lies outside the microscope's turret." };
resource 'Estr' (8002, purgeable) { pstring "The light path is not one of the microscope's." };

// The names of the two reading tasks (4, 5).
resource 'STR#' (8004, "Task names", purgeable) {
    "";
    "";
    "";
    "Get Objective Position";
    "Get Lamp Voltage";
};

// The palette's title.
resource 'STR#' (8008, "Palette", purgeable) {
    "Microscope";
};

// The menu's choice of no stand (1), the name line without a stand (2), a stand registered (3: ^1 its name), a
// lamp state's description (4: %1 its name, %2 the voltage) and name suffix (5), damaged stored settings (6).
resource 'STR#' (8016, "Stand texts", purgeable) {
    "None";
    "No Microscope";
    "Found the microscope ^1.";
    "%1 at %2 V";
    " Lamp";
    "The stored microscope settings were damaged and have been ignored.";
};

// The light paths every stand starts its list from.
resource 'STR#' (8017, "Light paths", purgeable) {
    "Eyepieces";
    "Camera";
};

// The names of the objective in a captured layer's user data.
resource 'STR#' (8018, "User data", purgeable) {
    "Objective Magnification";
    "Objective Position";
};

// The output labels of the reading tasks.
resource 'STR#' (8019, "Task labels", purgeable) {
    "Put the objective position into";
    "Put the lamp voltage into";
};

// The palette's menu bar: the microscope menu, whose items are the stands.
resource 'MBXR' (8000, "Microscope palette") { word 0, fill 6, word 1, word 8000 };
resource 'MENU' (8000, "Microscope") {
    8000, textMenuProc, allEnabled, enabled, "Microscope",
    {
    }
};

// The light-path pop-up, filled from the stand.
resource 'MENU' (8001, "Light path") {
    8001, textMenuProc, allEnabled, enabled, "",
    {
    }
};

// The lamp slider: 0 to 120, a tenth of a volt a step on a 12 V lamp; live, so that the lamp follows the thumb.
resource 'CNTL' (8002, "Lamp") { {0, 0, 16, 70}, 0, visible, 120, 0, 49, 0, "" };

resource 'cicn' (8000) png "pictures/microscope.png";
resource 'cicn' (8001) png "pictures/lamp-task.png";
resource 'cicn' (8002) png "pictures/objective-task.png";
resource 'cicn' (8072) png "pictures/microscope.png";
resource 'PICT' (8001) png "pictures/lens-bands.png";

// The palette's pictures. Icon panes and buttons also need a one-bit icon of the same number: a blank one.
resource 'cicn' (8050) png "pictures/manual-on.png";
resource 'ICON' (8050) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8051) png "pictures/manual-off.png";
resource 'ICON' (8051) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8052) png "pictures/lock-open.png";
resource 'ICON' (8052) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8069) png "pictures/lock-closed.png";
resource 'ICON' (8069) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8053) png "pictures/next.png";
resource 'ICON' (8053) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8054) png "pictures/next-pressed.png";
resource 'ICON' (8054) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8055) png "pictures/previous.png";
resource 'ICON' (8055) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8056) png "pictures/previous-pressed.png";
resource 'ICON' (8056) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8061) png "pictures/lowering-off.png";
resource 'ICON' (8061) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8062) png "pictures/lowering-on.png";
resource 'ICON' (8062) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8063) png "pictures/nosepiece.png";
resource 'ICON' (8063) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8074) png "pictures/scroll-right.png";
resource 'ICON' (8074) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8075) png "pictures/scroll-right-pressed.png";
resource 'ICON' (8075) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8076) png "pictures/scroll-left.png";
resource 'ICON' (8076) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8077) png "pictures/scroll-left-pressed.png";
resource 'ICON' (8077) $"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";
resource 'cicn' (8080) png "pictures/turret-0.png";
resource 'cicn' (8081) png "pictures/turret-1.png";
resource 'cicn' (8082) png "pictures/turret-2.png";
resource 'cicn' (8083) png "pictures/turret-3.png";
resource 'cicn' (8084) png "pictures/turret-4.png";
resource 'cicn' (8085) png "pictures/turret-5.png";
resource 'cicn' (8086) png "pictures/turret-6.png";
resource 'cicn' (8087) png "pictures/turret-7.png";

// The objective types' icons in the tool bar: the magnification, or a dash for an empty place.
resource 'ics#' (8010, purgeable) {
    hex $"0000 0000 0000 0000 0000 71C0 1114 71C8 4054 75C0 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8011, purgeable) {
    hex $"0000 0000 0000 0000 0000 0A00 0AA0 0E40 02A0 0200 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8012, purgeable) {
    hex $"0000 0000 0000 0000 0000 0E00 08A0 0E40 02A0 0E00 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8013, purgeable) {
    hex $"0000 0000 0000 0000 0000 71C0 4054 71C8 5054 75C0 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8014, purgeable) {
    hex $"0000 0000 0000 0000 0000 1380 32A8 1290 12A8 3B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8015, purgeable) {
    hex $"0000 0000 0000 0000 0000 1380 3228 1390 12A8 3B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8016, purgeable) {
    hex $"0000 0000 0000 0000 0000 3B80 0AA8 3A90 22A8 3B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8017, purgeable) {
    hex $"0000 0000 0000 0000 0000 3B80 0A28 3B90 20A8 3B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8018, purgeable) {
    hex $"0000 0000 0000 0000 0000 2B80 2AA8 3A90 0AA8 0B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8019, purgeable) {
    hex $"0000 0000 0000 0000 0000 3B80 20A8 3B90 28A8 3B80 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8020, purgeable) {
    hex $"0000 0000 0000 0000 0000 4EE0 CAAA 4AA4 4AAA EEE0 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};
resource 'ics#' (8021, purgeable) {
    hex $"0000 0000 0000 0000 0000 0000 0000 0380 0000 0000 0000 0000 0000 0000 0000 0000",
    hex $"0000 0000 FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000"
};

// The turret bar: eight 26-pixel places, each a tool of the type it holds (a new stand's order), whose
// pop-out list offers the other types.
resource 'TLST' (8001, "Objectives") {
    rect {0, 0, 20, 26}, word 0, word 0, word 8, fill 4, word 0, word 1, word 8,
    word 0xCCCC, word 0xCCCC, word 0xCCCC, word 0x9999, word 0x9999, word 0x9999,
    pstring[63] "Objectives",
    word 8,
    byte 1, byte 0, word 8020, word 8020, word -8001, byte 1, byte 0;
    byte 1, byte 0, word 8019, word 8019, word -8002, byte 1, byte 0;
    byte 1, byte 0, word 8018, word 8018, word -8003, byte 1, byte 0;
    byte 1, byte 0, word 8017, word 8017, word -8004, byte 1, byte 0;
    byte 1, byte 0, word 8016, word 8016, word -8005, byte 1, byte 0;
    byte 1, byte 0, word 8015, word 8015, word -8006, byte 1, byte 0;
    byte 1, byte 0, word 8014, word 8014, word -8007, byte 1, byte 0;
    byte 1, byte 0, word 8013, word 8013, word -8008, byte 1, byte 0
};
resource 'IMNU' (8001, "Place 1") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8002, "Place 2") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8003, "Place 3") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8004, "Place 4") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8005, "Place 5") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8006, "Place 6") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8014, word 8014, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8007, "Place 7") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8013, word 8013, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
resource 'IMNU' (8008, "Place 8") {
    word 0, word 3, word 4, word 11, word 0,
    word 8010, word 8010, fill 6;
    word 8011, word 8011, fill 6;
    word 8012, word 8012, fill 6;
    word 8014, word 8014, fill 6;
    word 8015, word 8015, fill 6;
    word 8016, word 8016, fill 6;
    word 8017, word 8017, fill 6;
    word 8018, word 8018, fill 6;
    word 8019, word 8019, fill 6;
    word 8020, word 8020, fill 6;
    word 8021, word 8021, fill 6
};
