#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quorvex_test {

// Forks a child that saves in a loop (save(0), save(1), ...) and kills it (SIGKILL) at a random moment, kills
// times over; after each kill, check looks at what the child left. A child that stops by itself fails the test.
void KillWhileSaving(int kills, const std::function<void(unsigned)>& save, const std::function<void()>& check);

// Kills a step at each of its system calls in turn: for n = 1, 2, ... a child forked after reset runs prepare, then
// step traced, and is killed (SIGKILL) as it enters its n-th system call; check(n) looks at what it left. The
// rounds end with the first child that finishes step by itself (checked as check(0)), or fail after most calls.
void KillAtEachSystemCall(const std::function<void()>& reset, const std::function<void()>& prepare,
    const std::function<void()>& step, const std::function<void(int call)>& check, int most = 5000);

// After kills during saves under new names (name0, name1, ... of one prefix): checks each such file the kills left
// (whole or absent is what a save may leave), then removes it, and the companions of such names, for the next round.
void CheckAndClearNewFiles(
    const std::string& folder, const std::string& prefix, const std::function<void(const std::string& path)>& check);

// Runs body in a forked child and answers its answer (0 to 255), or -1 when the child did not end by itself.
int InChild(const std::function<int()>& body);
// In a child: no file written from now on grows past bytes, as on a full disk (a write past the limit fails with
// EFBIG instead of stopping the process).
void LimitFileSize(size_t bytes);
// Runs body in a forked child whose files cannot grow, as on a full disk (files that exist can be read, no write
// adds a byte), and answers as InChild does.
int OnFullDisk(const std::function<int()>& body);
// In a child: the process becomes the unprivileged user nobody; false when it cannot.
bool BecomeNobody();

} // namespace quorvex_test
