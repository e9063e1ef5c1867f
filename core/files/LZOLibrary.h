#pragma once

// Initialises the LZO library once, before the first compression or decompression; a library whose
// interface does not match the one built against fails with an assertion.
void InitLZOLibrary();
