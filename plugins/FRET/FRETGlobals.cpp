// The FRET plug-in's resource base, set by its module when the host loads it; its preference records are at
// base + 1 and base + 2.
short gRB = 0;
