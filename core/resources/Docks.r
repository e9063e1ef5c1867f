// The palette docks: the window every dock is made of. A dock starts 230 wide (a 22-pixel tab strip on the
// left of its palettes) and 260 high (a 25-pixel header bar above them).
resource 'WIND' (130, purgeable) { {60, 10, 320, 240}, floatZoomProc, invisible, goAway, 0, "", noAutoCenter };

// The palettes' backgrounds: the palette preferences choose an entry of this list (the second by default) or none.
resource 'ppat' (1291, "Plain", purgeable) png "palette-plain.png";
resource 'ppat' (1292, "Fine dots", purgeable) png "palette-fine.png";
resource 'ppat' (1293, "Pinstripes", purgeable) png "palette-stripes.png";
resource 'ppat' (1294, "Linen", purgeable) png "palette-linen.png";
resource 'ppat' (1295, "Blue grey", purgeable) png "palette-blue-grey.png";
resource 'ppat' (1296, "Mid grey", purgeable) png "palette-mid-grey.png";
resource 'PPT#' (129, "Palette backgrounds", purgeable) {
    word 6, word 1291, word 1292, word 1293, word 1294, word 1295, word 1296
};
