#pragma once

// A serial line's port assignment stored as the serial page stores it, for a program or a serial server started
// afterwards: the 'serl' record of one assignment, written by the serial server's own record script.

#include "foundation/Preferences.h"
#include "support/ExternalTools.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvex_test {

// fields: signature, index, quoted name, the line's codes (baud, parity, stop, data, handshake) and the port's
// path, or "-" for none.
inline void StoreSerialAssignment(const std::string& fields)
{
    const std::string file = TestHome().MakeFolder("serl") + "/record";
    CommandOutput("QUORVEX_TEST_SUPPORT='" QUORVEX_TEST_SUPPORT_DIR "' /usr/bin/python3 '" QUORVEX_TEST_SUPPORT_DIR
                  "/../../plugins/serial-ports/tests/serl_record.py' encode '"
        + file + "' 0 " + fields);
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    Handle data = NewHandle(Size(bytes.size()));
    std::memcpy(*data, bytes.data(), bytes.size());
    ASSERT_EQ(UpdateOrAddPrefResource('serl', 12500, data, kMachinePrefLevel), 0);
}

} // namespace quorvex_test
