#pragma once

#include "foundation/CCollaborator.h"
#include "foundation/MFileSpec.h"

#include <set>
#include <utility>

// Walks a folder tree to a set depth and hands every file and sub-folder it meets to the hooks. The top
// folder is level 1; with search depth n, folders down to level n are read, and their sub-folders are
// reported but not entered. Finder alias files stand for their targets; each real folder and file is met at most
// once in a scan, so aliases leading back up the tree cannot make the walk go round.
class CFolderScanner : public CCollaborator {
public:
    // Fails with -50 when spec is not a folder.
    explicit CFolderScanner(FSSpec* spec);
    ~CFolderScanner() override;

    // -1 stands for 1000.
    virtual void SetSearchDepth(short depth);
    // Fails with -50 when the folder is no longer one. A cancellation (-128) ends the scan quietly.
    virtual void ScanFolder();
    virtual void Scan1Folder(MFileSpec const& folder);
    virtual void Process1File(FSSpec* file, unsigned long fileType);
    virtual void Process1Folder(FSSpec* folder);

    short GetCurrentDepth() const { return currentDepth; }
    short GetSearchDepth() const { return searchDepth; }

protected:
    // True the first time a scan meets the item; the device and node numbers make an item and its aliases one.
    bool FirstMeeting(MFileSpec& item);

    short currentDepth;
    short searchDepth;
    MFileSpec folder;
    std::set<std::pair<unsigned long long, unsigned long long>> met;
};
