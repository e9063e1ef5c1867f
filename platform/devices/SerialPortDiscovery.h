#pragma once

// Finding the computer's serial lines. The kernel's serial devices (/sys/class/tty entries backed by a real
// device: ttyS, ttyUSB, ttyACM) are listed in a stable order, each named after its /dev/serial/by-id link when one
// points at it, else after its terminal name; then come the extra device paths of the QUORVEX_SERIAL_PORTS setting
// (paths separated by colons), named by their paths. A path is listed once.

#include <string>
#include <vector>

namespace devices {

struct SerialPortEntry {
    // The name shown to the user and stored in the preferences.
    std::string name;
    // The terminal device file to open.
    std::string path;
};

// Where the lists are read; tests point them at folders of their own.
struct SerialPortSources {
    std::string ttyClassDir = "/sys/class/tty";
    std::string byIdDir = "/dev/serial/by-id";
    std::string devDir = "/dev";
    // The extra paths, colon-separated; by default the QUORVEX_SERIAL_PORTS environment variable.
    std::string extraPaths;
};

// The sources of this machine, with the extra paths taken from the environment.
SerialPortSources SystemSerialPortSources();

std::vector<SerialPortEntry> FindSerialPorts(const SerialPortSources& sources);
std::vector<SerialPortEntry> FindSerialPorts();

} // namespace devices
