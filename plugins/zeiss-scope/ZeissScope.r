// The classic Zeiss stands: the module descriptor (signature 'ZEIS', a preference panel, no menus; the window flag
// lets the application-starting messages through; idle time for the status checker) and the texts of its devices.
// The module's resources are numbered from its resource base, 18100.

resource 'MDIR' (18100) {
    ostype 'PLG+', ostype 'ZEIS', word 0, word 0,
    byte 0, byte 1, byte 0, byte 1, byte 1, byte 0, byte 0, byte 0,
    long 30, long 0, word 0, word 0, word 18100, word 18100
};
resource 'STR ' (18100) { "Zeiss Stands" };

// The focus drive's name (1), the microscope's (2), the name of the stand's line on the serial page (3), the XY
// stage's name (5) and that of the AxioImager's line (6).
resource 'STR#' (18100, "Device names", purgeable) {
    "Zeiss Focus Drive";
    "Zeiss Microscope";
    "Zeiss Stand";
    "";
    "Zeiss XY Stage";
    "Zeiss AxioImager";
};

// The wheels and turrets, by the index the module gives each component.
resource 'STR#' (18101, "Wheel names", purgeable) {
    "Zeiss Reflector Turret";
    "Zeiss Filter Wheel 2";
    "Zeiss Filter Wheel 3";
    "Zeiss Condenser Turret";
    "Zeiss Filter Wheel 5";
    "Zeiss Filter Wheel 6";
    "Zeiss Filter Wheel 7";
    "Zeiss Filter Wheel 8";
    "Zeiss Filter Wheel 9";
    "Zeiss Filter Wheel 10";
    "Zeiss Filter Wheel 11";
    "Zeiss Filter Wheel 12";
    "Zeiss Filter Wheel 13";
};

resource 'STR#' (18102, "Shutter names", purgeable) {
    "Zeiss Reflected-Light Shutter";
    "Zeiss Transmitted-Light Shutter";
    "Zeiss Shutter 3";
    "Zeiss CAN Shutter";
};

// The light paths, by the path number the prisms give.
resource 'STR#' (18103, "Light paths", purgeable) {
    "Eyepieces";
    "Camera and eyepieces";
    "Camera";
    "Side port";
    "Eyepieces and side port";
    "Side port and camera";
};

resource 'STR#' (18104, "Aperture names", purgeable) {
    "Zeiss Aperture Diaphragm";
    "Zeiss Field Diaphragm";
    "Zeiss Diaphragm 3";
    "Zeiss Diaphragm 4";
    "Zeiss Diaphragm 5";
};

// The session log: the prefix of a device that could not be set up (1), the stand's versions (2: %1 the stand,
// %2 its application version, %3 its BIOS version), versions that could not be read (3), the XY stage's
// controller (4: %1 and %2 its two version texts) and its versions that could not be read (5), the focus drive
// (6: %1 its type, %2 the size of its step), and an AxioImager online (7: %1 its name, %2 its
// firmware, %3 its serial number).
resource 'STR#' (18105, "Log texts", purgeable) {
    "A Zeiss device could not be set up: ";
    "The %1 is online: application version %2, BIOS version %3.";
    "A Zeiss stand is online, but its versions could not be read.";
    "The Zeiss XY stage is online: controller %1, version %2.";
    "The Zeiss XY stage did not answer its version queries.";
    "The Zeiss focus drive %1 is ready: %2 nm per step.";
    "The Zeiss AxioImager %1 is online: firmware %2, serial number %3.";
};

// What selects each light path.
resource 'STR#' (18106, "Light path commands", purgeable) {
    "EPCR1,1\r";
    "EPCR1,2\r";
    "EPCR1,3\r";
    "EPCR1,4\r";
    "EPCR1,5\r";
    "EPCR1,6\r";
};

// The stands, by the type their version reply shows.
resource 'STR#' (18107, "Stand names", purgeable) {
    "Zeiss stand";
    "Zeiss LV stand";
    "Zeiss SF stand";
    "Zeiss Axioskop";
    "Zeiss MF stand";
    "Zeiss Axiovert";
    "Zeiss Axiophot";
};

// The AxioImager's changers, in the order the module makes them.
resource 'STR#' (18109, "AxioImager changer names", purgeable) {
    "AxioImager Fluorescence Shutter";
    "AxioImager Transmitted-Light Shutter";
    "AxioImager Reflector Turret";
    "AxioImager Fluorescence Filter Wheel";
    "AxioImager Transmitted-Light Filter Wheel";
    "AxioImager Condenser";
};

resource 'STR#' (18108, "Axiovert shutter names", purgeable) {
    "Axiovert Shutter 1";
    "Axiovert Shutter 2";
};

// The XY stage's calibration: the progress title (1) and what it is doing at each step (2-6).
resource 'STR#' (18120, "Stage calibration", purgeable) {
    "Calibrating the Zeiss XY Stage";
    "Driving to the lower ends of travel...";
    "Driving to the upper ends of travel...";
    "Returning to where the stage stood...";
    "Starting the calibration...";
    "The stage is calibrated.";
};

// Asked before the XY stage calibrates.
resource 'ALRT' (18100, purgeable) {
    {0, 0, 120, 400}, 18120,
    { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionMainScreen
};

resource 'DITL' (18120, purgeable) {
    {
        {88, 318, 108, 388}, button { enabled, "Calibrate" };
        {88, 236, 108, 306}, button { enabled, "Cancel" };
        {12, 68, 76, 388}, staticText { disabled, "Calibrate the Zeiss XY stage? It drives to both ends of its travel and back; keep the objectives clear." };
    }
};

resource 'Estr' (18100, purgeable) { pstring "The Zeiss focus drive did not reach its target." };
resource 'Estr' (18101, purgeable) { pstring "The lamp intensity task was given no intensity." };

// The preference panel: the focus drive's software limits (item 1) and its parfocality correction (item 2), kept
// in the module's 98-byte record 'ZEpf' 18100.
resource 'cicn' (18100) png "pictures/zeiss-stand.png";
resource 'pDSC' (18100, "Zeiss Stands") $"46B4 46B4 46B4 0000 0000 5A45 7066 0000 0000 0C5A 6569 7373 2053 7461 6E64 7300 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000";
resource 'DITL' (18100, purgeable) {
    {
        {40, 20, 58, 360}, checkBox { enabled, "Software limits of the focus drive" };      // 1
        {64, 20, 82, 360}, checkBox { enabled, "Parfocality correction" };                   // 2
        {8, 10, 34, 360}, staticText { disabled, "The Zeiss focus drive:" };                 // 3
    }
};
