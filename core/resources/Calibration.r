// The units of spatial calibration, by unit code; code 15 is the unit the user names.

resource 'STR#' (138, "Units", purgeable) {
    "microns";
    "pixels";
    "nm";
    "mm";
    "cm";
    "m";
    "km";
    "inches";
    "feet";
    "yards";
    "miles";
    "angstroms";
    "mils";
    "points";
    "other";
};
