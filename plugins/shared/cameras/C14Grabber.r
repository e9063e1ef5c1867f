// The C14 grabber's resources, carried under the same numbers by each plug-in that builds the grabber: control
// and button names, scan-mode names (item = mode), the camera's texts, the scan-mode menu, the black reference's
// alert and the texts of its failures.

resource 'STR#' (17300, "C14 controls", purgeable) {
    "Scan Mode";
    "White Balance";
    "Reset White Balance";
    "Black Reference…";
};

resource 'STR#' (17301, "C14 scan modes", purgeable) {
    "1300 x 1030 colour";
    "1300 x 1030 colour, high quality";
    "650 x 514 colour";
    "1300 x 1030 grey";
    "650 x 514 grey";
    "432 x 342 colour";
    "432 x 342 grey";
    "324 x 256 grey";
    "260 x 206 colour";
    "260 x 206 grey";
    "1300 x 1030 colour, 3 shots";
    "2600 x 2060 colour";
    "2600 x 2060 grey";
    "3900 x 3090 colour";
    "3900 x 3090 grey";
    "3900 x 3090 colour, 18 shots";
    "3900 x 3090, 18 shots";
};

resource 'STR#' (17302, "C14 camera texts", purgeable) {
    "Camera: %1 camera number %2, library version %3.";
    "monochrome";
    "colour";
    "Taking the black reference…";
    " (monochrome cameras only)";
    " (colour cameras only)";
};

resource 'MENU' (17300, "Scan mode") {
    17300, textMenuProc, allEnabled, enabled, "Scan Mode",
    {
        "650 x 514 colour", noIcon, noKey, noMark, plain;
        "1300 x 1030 colour", noIcon, noKey, noMark, plain;
        "1300 x 1030 colour, high quality", noIcon, noKey, noMark, plain;
        "1300 x 1030 grey", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "650 x 514 grey", noIcon, noKey, noMark, plain;
        "432 x 342 grey", noIcon, noKey, noMark, plain;
        "324 x 256 grey", noIcon, noKey, noMark, plain;
        "260 x 206 grey", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "432 x 342 colour", noIcon, noKey, noMark, plain;
        "260 x 206 colour", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "2600 x 2060 grey", noIcon, noKey, noMark, plain;
        "3900 x 3090 grey", noIcon, noKey, noMark, plain;
        "3900 x 3090, 18 shots", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "1300 x 1030 colour, 3 shots", noIcon, noKey, noMark, plain;
        "3900 x 3090 colour, 18 shots", noIcon, noKey, noMark, plain;
        "2600 x 2060 colour", noIcon, noKey, noMark, plain;
        "3900 x 3090 colour", noIcon, noKey, noMark, plain;
    }
};

// Taking the black reference: item 1 goes on.
resource 'ALRT' (17300, purgeable) {
    {0, 0, 130, 428}, 17300,
    { OK, visible, silent; OK, visible, silent; OK, visible, silent; OK, visible, silent },
    alertPositionMainScreen
};

resource 'DITL' (17300, purgeable) {
    {
        {98, 346, 118, 416}, button { enabled, "Continue" };
        {98, 264, 118, 334}, button { enabled, "Cancel" };
        {12, 68, 86, 416}, staticText { disabled,
            "Close the camera's shutter or cover the lens: the black reference is taken with no light." };
    }
};

resource 'Estr' (17325, purgeable) { pstring "The camera library reported an unknown error." };
resource 'Estr' (17326, purgeable) { pstring "The camera did not deliver the frame in time; the acquisition was stopped." };
resource 'Estr' (17327, purgeable) { pstring "The acquisition was stopped." };
resource 'Estr' (17328, purgeable) { pstring "This camera does not offer that scan mode." };
resource 'Estr' (17329, purgeable) { pstring "White balance needs light in every colour of the measured area." };
resource 'Estr' (17302, purgeable) { pstring "The camera is not open." };
resource 'Estr' (17306, purgeable) { pstring "The camera stopped at the user's request." };
resource 'Estr' (10901, purgeable) { pstring "The camera is busy with another acquisition." };
resource 'Estr' (-2801, purgeable) { pstring "The camera library could not be loaded." };
resource 'Estr' (-2802, purgeable) { pstring "The camera library lacks a function the camera needs." };
