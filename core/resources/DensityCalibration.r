// Density calibration: the units shown for a layer that has no calibration.
resource 'STR#' (163, "Density units", purgeable) {
    "Pixel value";
};
