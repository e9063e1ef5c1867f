// The Deconvolution plug-in: its module descriptor, menu, progress and task texts, the engine's stage names and
// error texts. The module's resources are numbered from its resource base, 17800.

resource 'MDIR' (17800) {
    ostype 'PLG+', ostype 'iKRV', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 17800, word 17800
};
resource 'STR ' (17800) { "Deconvolution" };

resource 'STR#' (17800, "Menu", purgeable) {
    "Haze Removal…"; // 1
};

resource 'STR#' (17801, "Progress", purgeable) {
    "Removing haze"; // 1: the progress window's title
};

resource 'STR#' (17802, "Grey stages", purgeable) {
    "Calculating the blur kernels…";
    "Calculating the haze…";
    "Removing the haze…";
};

resource 'STR#' (17803, "Colour stages", purgeable) {
    "Calculating the red blur kernels…";
    "Calculating the red haze…";
    "Removing the red haze…";
    "Calculating the green blur kernels…";
    "Calculating the green haze…";
    "Removing the green haze…";
    "Calculating the blue blur kernels…";
    "Calculating the blue haze…";
    "Removing the blue haze…";
};

resource 'STR#' (17804, "Task messages", purgeable) {
    "Some haze-removal values were out of range and have been corrected."; // 1
};

resource 'STR#' (17850, "Task names", purgeable) {
    "Haze Removal";
    "Haze Removal of the Selected Layers";
    "Haze Removal…";
};

resource 'Estr' (17800, purgeable) {
    pstring "The haze removal needs a current layer."
};
resource 'Estr' (17801, purgeable) {
    pstring "The haze removal needs a stack of layers and a selected layer in it."
};
resource 'Estr' (17802, purgeable) {
    pstring "The haze removal has no focus layer in the stack."
};
resource 'Estr' (17804, purgeable) {
    pstring "The haze removal has no blur kernels."
};
resource 'Estr' (17805, purgeable) {
    pstring "The haze has not been calculated."
};
resource 'Estr' (17806, purgeable) {
    pstring "The haze removal was stopped."
};
resource 'Estr' (17807, purgeable) {
    pstring "The point-spread function could not be calculated with these optical values."
};
resource 'Estr' (17808, purgeable) {
    pstring "The profile file is damaged: it holds a number that cannot be read, a profile of more than 100 numbers or one too short for the kernel, or text after its last profile."
};
