/*
 * Turns a commented hex text file into the bytes a test wants, throwing on malformed text or a
 * file that cannot be opened.
 */
#pragma once

// Fixtures kept as text: pairs of hex digits, with whitespace anywhere and '#' comments to the line's end.

#include "support/TemporaryHome.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvex_test {

inline std::vector<uint8_t> ParseHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    bool inComment = false;
    for (char c : text) {
        // A newline ends the comment first and is then skipped as whitespace, so the next line is
        // read normally.
        if (c == '\n')
            inComment = false;
        else if (c == '#')
            inComment = true;
        if (inComment || std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::runtime_error(std::string("not a hex digit: ") + c);
        // Digits pair up across skipped characters: "4 1" still gives the single byte 0x41.
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(uint8_t(std::stoi(digits, nullptr, 16)));
            digits.clear();
        }
    }
    // A lone last digit is refused, as dropping it would shorten the fixture silently.
    if (!digits.empty())
        throw std::runtime_error("odd number of hex digits");
    return bytes;
}

inline std::vector<uint8_t> ReadHexFixture(const std::string& relative)
{
    std::ifstream in(TestDataPath(relative));
    if (!in)
        throw std::runtime_error("missing fixture " + relative);
    std::stringstream text;
    text << in.rdbuf();
    return ParseHex(text.str());
}

} // namespace quorvex_test
