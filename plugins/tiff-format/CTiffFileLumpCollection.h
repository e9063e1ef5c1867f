#pragma once

// The pieces that follow one TIFF directory, in file order, from a base offset: their running sizes are the
// offsets the directory's entries point at.

#include "CTiffFileLump.h"

#include <memory>
#include <vector>

class CTiffFileLumpCollection {
public:
    void Add(std::unique_ptr<CTiffFileLump> piece);
    // The index of the first piece of that identifier, or -1.
    long FindIndexOfLumpIdent(CTiffFileLumpID ident) const;
    // The file offset of the piece at index: the base and the sizes of the pieces before it.
    unsigned long long SizeToLump(long index) const;
    // Drops every piece; the base stays.
    void Empty();
    long Count() const { return long(pieces.size()); }
    CTiffFileLump* At(long index) const { return pieces[size_t(index)].get(); }
    CTiffFileLump* Find(CTiffFileLumpID ident) const;
    void SetBase(unsigned long long offset) { base = offset; }
    unsigned long long Base() const { return base; }

private:
    std::vector<std::unique_ptr<CTiffFileLump>> pieces;
    unsigned long long base = 0;
};
