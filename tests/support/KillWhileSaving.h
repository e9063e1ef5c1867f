#pragma once

#include <functional>

namespace quorvex_test {

// Forks a child that saves in a loop (save(0), save(1), ...) and kills it (SIGKILL) at a random moment, kills
// times over; after each kill, check looks at what the child left. A child that stops by itself fails the test.
void KillWhileSaving(int kills, const std::function<void(unsigned)>& save, const std::function<void()>& check);

} // namespace quorvex_test
