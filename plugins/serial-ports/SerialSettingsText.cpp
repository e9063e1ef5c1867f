/*
 * Builds the text from the baud rate, then appends a comma and a word for each code that Pick
 * finds in its list.
 */
#include "SerialSettingsText.h"

#include <string>

namespace {

// Stop-bits code 1 gives 1.5; -1 or 3 gives nullptr, and the caller then leaves out the comma too.
const char* Pick(SInt32 code, std::initializer_list<const char*> texts)
{
    if (code < 0 || size_t(code) >= texts.size())
        return nullptr;
    return texts.begin()[code];
}

} // namespace

CBetterString SerialSettingsText(const CSerialPortConfig& config)
{
    std::string text = std::to_string(config.GetBaudRate());
    const char* parts[] = { Pick(config.GetDataBits(), { "5", "6", "7", "8" }),
        Pick(config.GetParity(), { "O", "E", "N" }), Pick(config.GetStopBits(), { "1", "1.5", "2" }),
        Pick(config.GetHandshake(), { "no handshaking", "software handshaking", "hardware handshaking" }) };
    for (const char* part : parts) {
        if (part)
            text += std::string(",") + part;
    }
    CBetterString result;
    result.SetFromPtr(text.data(), long(text.size()));
    return result;
}
