/*
 * Builds one piece: with allocate, 5 bytes become 6; without, they stay 5.
 */
#include "CTiffFileLump.h"

CTiffFileLump::CTiffFileLump(CTiffFileLumpID lumpIdent, long lumpSize, bool allocate)
    : ident(lumpIdent)
    , size(allocate && lumpSize % 2 ? lumpSize + 1 : lumpSize)
{
    if (allocate)
        buffer.assign(size_t(size), 0);
}
