#pragma once

// What the acquisition manager's tests ask their spy plug-in.

#include <string>
#include <vector>

// Data: a std::vector<std::string>* that receives the spy's notes (and the spy forgets them).
enum : short { kSpyTakeNotes = 30001 };
// The spy's 'FGRB' lists four grabbers; asking for number 2 fails with this error, and so does restoring a spy
// grabber's settings from the 4 bytes "FAIL". Number 4's board is not in the machine.
enum : short { kSpyGrabberError = -43 };
