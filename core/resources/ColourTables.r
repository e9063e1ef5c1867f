// The palette folders.

// The folders (in the user's folder, else the application's) whose colour-table files the palette menus list.
resource 'STR#' (164, "Palette folders", purgeable) {
    "Palettes";
    "Colour Tables";
};
