#pragma once

// Hears what a collaborator broadcasts, for tests of devices and their managers.

#include "foundation/CCollaborator.h"

#include <algorithm>
#include <vector>

namespace quorvex_test {

class BroadcastWatcher : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void*) override { heard.push_back(reason); }
    long Count(long reason) const { return long(std::count(heard.begin(), heard.end(), reason)); }
    std::vector<long> heard;
};

} // namespace quorvex_test
