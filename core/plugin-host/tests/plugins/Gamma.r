// Descriptors the host refuses: a signature another bundle already has, an obsolete module, a descriptor too short
// to hold its fields and one without the magic.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Alph', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 128, word 3000
};
resource 'MDIR' (129) {
    ostype 'PLG+', ostype 'Obso', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 129, word 3100
};
resource 'MDIR' (130) { ostype 'PLG+', ostype 'Shrt', word 0, word 0, fill 8 };
resource 'MDIR' (131) {
    ostype 'XXXX', ostype 'Nomg', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 128, word 3300
};
resource 'OBSM' (128) { ostype 'Obso', ostype 'Old1' };
resource 'STR ' (128) { "Gamma" };
resource 'STR ' (129) { "Old Timer" };
