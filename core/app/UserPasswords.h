#pragma once

// Passwords of the user information record and of the user list: kept as salted slow hashes (Argon2id through
// libsodium), never in a form that gives them back. Older records kept them scrambled with EncryptData, which
// only reads them once, until they are written again as hashes.

#include "toolbox/base/MacTypes.h"

#include <string>

// The hash text of the password (at most kPasswordHashSize - 1 characters); an empty text when hashing failed.
enum : size_t { kPasswordHashSize = 128 };
std::string HashPassword(const std::string& password);
// Whether the password hashes to hash; false for a malformed hash.
Boolean VerifyHashedPassword(const std::string& hash, const std::string& password);

// The program's old byte scrambler, the same routine both ways; source and destination may be the same.
void EncryptData(const void* source, void* destination, long length, Boolean decrypt);
