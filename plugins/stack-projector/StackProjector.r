// The stack-projector plug-in: its module descriptor, its menu item, the names of the layers it makes, its progress
// texts, its task's name and the warning before projecting layers that are neither grey nor 32-bit colour. The
// module's resources are numbered from its resource base, 23300.

resource 'MDIR' (23300) {
    ostype 'PLG+', ostype '3DPJ', word 0, word 0,
    byte 1, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0, byte 0,
    long 0, long 0, word 0, word 0, word 23300, word 23300
};
resource 'STR ' (23300) { "Stack Projector" };

resource 'STR#' (23300, "Menu item", purgeable) {
    "3-D Projection…";
};

resource 'STR#' (23301, "Texts", purgeable) {
    "Projection "; // 1: the new layers' names go on with their number
    "3-D Projection"; // 2: the progress window's title
    "Rendering the first frame…"; // 3
    "Rendering frame ^0…"; // 4
    "Rendering the second frame…"; // 5
};

resource 'STR#' (23350, "Task names", purgeable) {
    "3-D Projection of the Selected Layers";
};

resource 'ALRT' (23301, "Depth warning", purgeable) {
    {0, 0, 120, 380}, 23301, { OK, visible, sound1; OK, visible, sound1; OK, visible, sound1; OK, visible, sound1 },
    alertPositionParentWindow
};
resource 'DITL' (23301, purgeable) {
    {
        {85, 290, 105, 360}, button { enabled, "Project" };
        {85, 200, 105, 280}, button { enabled, "Cancel" };
        {15, 70, 75, 360}, staticText { disabled, "Some selected layers are neither grey nor 32-bit colour: they are projected through their colours into 32-bit layers." };
    }
};
