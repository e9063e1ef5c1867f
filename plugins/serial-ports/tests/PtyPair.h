#pragma once

// A pseudo-terminal pair for the serial tests: the program opens the terminal side by its path as it would a
// serial adapter; the test plays the device on the controlling side, from this thread or a peer thread.

#include "shared/serial/CSerialPortConfig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace serial_test {

// Line settings from their five values: rate, data-bits code, parity code, stop-bits code, handshake code.
inline CSerialPortConfig Config(SInt32 rate, SInt32 dataBits, SInt32 parity, SInt32 stopBits, SInt32 handshake)
{
    CSerialPortConfig config;
    config.SetBaudRate(rate);
    config.SetDataBits(CSerialPortConfig::TDataBits(dataBits));
    config.SetParity(CSerialPortConfig::TParity(parity));
    config.SetStopBits(CSerialPortConfig::TStopBits(stopBits));
    config.SetHandshake(CSerialPortConfig::THandshake(handshake));
    return config;
}

class PtyPair {
public:
    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            ADD_FAILURE() << "openpty: " << errno;
        path = name;
        // The device side reads its bytes as they come.
        termios raw {};
        ::tcgetattr(master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master, TCSANOW, &raw);
    }
    ~PtyPair()
    {
        CloseMaster();
        if (slave >= 0)
            ::close(slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    void CloseMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // What the terminal side is set to now.
    termios Settings() const
    {
        termios settings {};
        ::tcgetattr(slave, &settings);
        return settings;
    }

    void Send(const std::string& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += size_t(n);
            else if (errno != EINTR && errno != EAGAIN)
                break;
        }
    }

    // Reads until count bytes came or the time ran out.
    std::string Receive(size_t count, int milliseconds = 2000) const
    {
        std::string bytes;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (bytes.size() < count && std::chrono::steady_clock::now() < until) {
            pollfd line = { master, POLLIN, 0 };
            if (::poll(&line, 1, 10) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n <= 0)
                break;
            bytes.append(chunk, size_t(n));
        }
        return bytes;
    }

    int master = -1;
    int slave = -1;
    std::string path;
};

} // namespace serial_test
