/*
 * Keeps one watcher at a time; a caller that wants the earlier one told too must pass the port on.
 */
#include "views/PortClosing.h"

#include <utility>

namespace {

PortClosingWatcher gPortClosingWatcher = nullptr;

} // namespace

PortClosingWatcher InstallPortClosingWatcher(PortClosingWatcher watcher)
{
    return std::exchange(gPortClosingWatcher, watcher);
}

void TellPortClosing(GrafPtr port)
{
    if (gPortClosingWatcher)
        gPortClosingWatcher(port);
}
