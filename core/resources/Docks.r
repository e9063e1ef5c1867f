// The palette docks: the window every dock is made of. A dock starts 230 wide (a 22-pixel tab strip on the
// left of its palettes) and 260 high (a 25-pixel header bar above them).
resource 'WIND' (130, purgeable) { {60, 10, 320, 240}, floatZoomProc, invisible, goAway, 0, "", noAutoCenter };
