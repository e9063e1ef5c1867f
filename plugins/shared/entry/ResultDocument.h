#pragma once

// The new document into which a plug-in puts its result layers when the user asks for one.

class CBenchMainDocument;

// A new visible image document of that size, emptied of its unlocked layers, its window zoomed out; -108 when
// none could be made.
CBenchMainDocument* NewResultDocument(short width, short height);
// A new visible image document of source's size and spatial calibration, emptied of its unlocked layers, its
// window zoomed out; -108 when none could be made.
CBenchMainDocument* NewResultDocumentLike(CBenchMainDocument* source);
