/*
 * Streams a state's base part, which is its name alone.
 */
#include "plugin-host/MState.h"

#include "foundation/CStream.h"

void MState::PutTo(CStream& stream)
{
    name.PutPsz(stream);
}

void MState::GetFrom(CStream& stream)
{
    name.GetPsz(stream);
}
