#include "quicktime/TrackHeaders.h"

#include "toolbox/base/BigEndian.h"

#include <initializer_list>

namespace quicktime {

namespace {

struct Atom {
    SInt64 start; // of its contents
    SInt64 end;
    OSType type;
};

bool ReadAt(FSIORefNum fork, SInt64 at, void* buffer, ByteCount count)
{
    ByteCount done = 0;
    return FSReadFork(fork, fsFromStart, at, count, buffer, &done) == noErr && done == count;
}

// The atoms inside [start, end), stopping at the first that does not fit.
std::vector<Atom> Children(FSIORefNum fork, SInt64 start, SInt64 end)
{
    std::vector<Atom> atoms;
    for (SInt64 at = start; at + 8 <= end;) {
        UInt8 header[16];
        if (!ReadAt(fork, at, header, 8))
            break;
        SInt64 size = toolbox::LoadBE32(header);
        SInt64 contents = at + 8;
        if (size == 1) {
            if (at + 16 > end || !ReadAt(fork, at + 8, header + 8, 8))
                break;
            size = SInt64((UInt64(toolbox::LoadBE32(header + 8)) << 32) | toolbox::LoadBE32(header + 12));
            contents = at + 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < contents - at || size > end - at)
            break;
        atoms.push_back({ contents, at + size, OSType(toolbox::LoadBE32(header + 4)) });
        at += size;
    }
    return atoms;
}

const Atom* Find(const std::vector<Atom>& atoms, OSType type)
{
    for (const Atom& atom : atoms) {
        if (atom.type == type)
            return &atom;
    }
    return nullptr;
}

// The atom at the end of the path of types inside the parent.
bool FindPath(FSIORefNum fork, const Atom& parent, std::initializer_list<OSType> path, Atom* found)
{
    Atom atom = parent;
    for (OSType type : path) {
        const auto children = Children(fork, atom.start, atom.end);
        const Atom* child = Find(children, type);
        if (!child)
            return false;
        atom = *child;
    }
    *found = atom;
    return true;
}

long long TimeScaleOfTrack(FSIORefNum fork, const Atom& track)
{
    Atom header;
    UInt8 version = 0;
    if (!FindPath(fork, track, { 'mdia', 'mdhd' }, &header) || !ReadAt(fork, header.start, &version, 1))
        return -1;
    // Version, flags, then the creation and change times of 4 bytes each (8 in version 1).
    const SInt64 at = header.start + (version == 1 ? 20 : 12);
    UInt8 scale[4];
    if (at + 4 > header.end || !ReadAt(fork, at, scale, 4))
        return -1;
    return toolbox::LoadBE32(scale);
}

// The frame size and depth of the track's first sample description, when it is a visual one.
void DescribeFrames(FSIORefNum fork, const Atom& track, TrackHeader& header)
{
    Atom atom;
    if (!FindPath(fork, track, { 'mdia', 'minf', 'stbl', 'stsd' }, &atom))
        return;
    // The stsd's version and count, then the first description, whose width and height lie 32 and 34 bytes into
    // it and its depth 82.
    constexpr SInt64 kDescription = 8, kSizeOffset = 32, kDepthOffset = 82;
    UInt8 fields[kDepthOffset + 2 - kSizeOffset];
    if (atom.start + kDescription + kDepthOffset + 2 > atom.end
        || !ReadAt(fork, atom.start + kDescription + kSizeOffset, fields, sizeof fields))
        return;
    header.width = toolbox::LoadBE16(fields);
    header.height = toolbox::LoadBE16(fields + 2);
    header.depth = short(toolbox::LoadBE16(fields + (kDepthOffset - kSizeOffset)));
}

} // namespace

std::vector<TrackHeader> TrackHeaders(FSIORefNum fork)
{
    SInt64 size = 0;
    if (FSGetForkSize(fork, &size) != noErr)
        return {};
    const auto top = Children(fork, 0, size);
    const Atom* movie = Find(top, 'moov');
    if (!movie)
        return {};
    std::vector<TrackHeader> headers;
    for (const Atom& atom : Children(fork, movie->start, movie->end)) {
        if (atom.type != 'trak')
            continue;
        TrackHeader header;
        DescribeFrames(fork, atom, header);
        header.timeScale = TimeScaleOfTrack(fork, atom);
        headers.push_back(header);
    }
    return headers;
}

} // namespace quicktime
