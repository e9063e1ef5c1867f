#pragma once

// The folder and the file of a task that exports into a folder chosen at set-up: the folder kept in the task
// data as an alias, and the one file name the sequence gives, which can only name a plain file in that folder.

#include "foundation/MFileSpec.h"
#include "toolbox/storage/MacMemory.h"

#include <string>

namespace export_folder {

// The task data holding an alias of that folder; -43 when there is no such folder.
Handle FolderData(const std::string& folder);
// The folder the task data's alias stands for; its error when it cannot be resolved.
std::string ResolveFolder(Handle data);
// What a set-up shows of the task data's folder: its path when the alias resolves, else the name the alias keeps
// of it (a folder since moved or deleted), empty without an alias.
std::string FolderText(Handle data);
// The name is one file name: empty fails emptyError; separators, "..", NUL and a leading dot fail -37.
void CheckFileName(const std::string& name, short emptyError);
// The file of that name in the folder, after CheckFileName: a missing folder fails -120, an entry of that name
// that is not a plain file (a link could lead anywhere, a folder) -1302.
MFileSpec FileInFolder(const std::string& folder, const std::string& name, short emptyError);

} // namespace export_folder
