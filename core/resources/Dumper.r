// The window of an image dump, sized to the image when it is made. It has no grow box, which would hide the
// image's corner, since the picture keeps the image's size.
resource 'WIND' (128, purgeable) { {40, 40, 240, 340}, noGrowDocProc, visible, goAway, 0, "Dump", staggerMainScreen };
