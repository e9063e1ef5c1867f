// The QImaging camera plug-in: its module descriptor (no menus, windows or idle time), its one grabber and its
// texts, numbered from its resource base 15900.

resource 'MDIR' (15900) {
    ostype 'PLG+', ostype 'QCAM', word 0, word 0,
    byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 15900, word 15900
};
resource 'STR ' (15900) { "QImaging Camera" };

// One grabber: number 1, named by 'STR ' 15901, no flags, maker 'QIMG', card 'QCam'.
resource 'FGRB' (15900) $"0000 0000 0000 0000 0001 0001 3E1D 0000 0000 0000 5149 4D47 5143 616D";
resource 'STR ' (15901) { "QImaging QCam" };

// The camera's log line (item 2: %1 type, %2 sensor, %3 sensor kind, %4-%6 serial number, hardware and firmware
// versions, %7-%9 the library's version), a frame tried again (%1 the attempt, %2 the error) and given up, and the
// first camera not opened when the grabber was chosen (%1 the reason, %2 the error).
resource 'STR#' (15900, "QCam texts", purgeable) {
    "";
    "QImaging camera: %1, sensor %2 (%3), serial number %4, hardware %5, firmware %6; QCam library %7.%8.%9.";
    "The camera did not deliver frame attempt %1 (error %2); trying again.";
    "";
    "The camera did not deliver the frame; the acquisition was given up.";
    "The first QImaging camera could not be opened (error %2). %1";
};

// The inputs: none found, or one per camera (%1 its number).
resource 'STR#' (15901, "QCam inputs", purgeable) {
    "No QImaging camera found";
    "QImaging camera %1";
};

resource 'STR#' (15904, "QCam camera types", purgeable) {
    "unknown camera"; "cooled monochrome camera"; "1.3 megapixel camera"; "fast 1.4 megapixel camera";
    "FireWire 1.4 megapixel camera"; "2 megapixel camera"; "4 megapixel camera"; "high-sensitivity camera";
    "colour camera"; "intensified camera"; "colour publishing camera";
};

resource 'STR#' (15905, "QCam sensor kinds", purgeable) {
    "monochrome";
    "Bayer colour";
};

resource 'STR#' (15906, "QCam sensors", purgeable) {
    "unknown sensor"; "interline CCD, 1.3 megapixels"; "interline CCD, 1.4 megapixels"; "interline CCD, 2 megapixels";
    "interline CCD, 4 megapixels";
};

// The grabber's own controls: white balance, output format, trigger, intensifier gain.
resource 'STR#' (15907, "QCam controls", purgeable) {
    "White Balance";
    "";
    "Output Format";
    "Trigger";
    "Intensifier Gain";
};

// The intensifier state: its description (%1 the state's name, %2 the gain) and the strategy's name.
resource 'STR#' (15908, "QCam states", purgeable) {
    "%1: intensifier gain %2";
    "QImaging Intensifier Gain";
};

resource 'MENU' (15901, "Output format") {
    15901, textMenuProc, allEnabled, enabled, "Output Format",
    {
        "8-bit", noIcon, noKey, noMark, plain;
        "16-bit", noIcon, noKey, noMark, plain;
        "Colour filter", noIcon, noKey, noMark, plain;
    }
};

resource 'MENU' (15902, "Trigger") {
    15902, textMenuProc, allEnabled, enabled, "Trigger",
    {
        "Free running", noIcon, noKey, noMark, plain;
        "Software", noIcon, noKey, noMark, plain;
        "External, rising edge", noIcon, noKey, noMark, plain;
        "External, falling edge", noIcon, noKey, noMark, plain;
        "External pulse, high", noIcon, noKey, noMark, plain;
        "External pulse, low", noIcon, noKey, noMark, plain;
    }
};

resource 'cicn' (15901) png "Intensifier.png";

resource 'Estr' (15900, purgeable) { pstring "No QImaging camera is open." };
resource 'Estr' (15901, purgeable) { pstring "The camera is busy with another acquisition." };
resource 'Estr' (15902, purgeable) { pstring "The camera library was given a wrong value." };
resource 'Estr' (15903, purgeable) { pstring "The camera library refused its settings." };
resource 'Estr' (15904, purgeable) { pstring "The camera is not open." };
resource 'Estr' (15905, purgeable) { pstring "The camera was disconnected." };
resource 'Estr' (15906, purgeable) { pstring "The camera is busy." };
resource 'Estr' (15907, purgeable) { pstring "The frame buffer is too small for the camera's frame." };
resource 'Estr' (15908, purgeable) { pstring "The camera library is not loaded." };
resource 'Estr' (15923, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (15930, purgeable) { pstring "The camera did not deliver the frame in time; the acquisition was given up." };
resource 'Estr' (15949, purgeable) { pstring "The QCam camera library is too old: version 1.66 or later is needed." };
resource 'Estr' (15991, purgeable) { pstring "White balance needs light in every colour of the measured area." };
resource 'Estr' (-2801, purgeable) { pstring "The camera library could not be loaded." };
