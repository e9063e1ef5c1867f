#pragma once

// The system the program runs on, named as a person reads it: the distribution's name (from os-release), the
// kernel's release and the machine's architecture (from uname).

#include <string>

namespace toolbox {

// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64" — the os-release file's PRETTY_NAME (else its NAME and
// VERSION, else "Linux" alone) and the kernel's name and release. osRelease: the file to read; null for the
// system's own (/etc/os-release, else /usr/lib/os-release).
std::string HostSystemName(const char* osRelease = nullptr);
// The machine's architecture as uname gives it ("x86_64", "aarch64"); "unknown" when it cannot be read.
std::string HostMachineName();

} // namespace toolbox
