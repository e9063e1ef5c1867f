// One module whose code cannot be bound.
resource 'MDIR' (128) {
    ostype 'PLG+', ostype 'Unbd', word 0, word 0, fill 8, long 0, long 0, word 0, word 0, word 128, word 4000
};
resource 'STR ' (128) { "Unbound" };
