#pragma once

// A focus drive and a filter wheel that note what the acquisition asks of them.

#include "CFilterwheel.h"
#include "CFocusDrive.h"

#include <utility>
#include <vector>

namespace acquisition_test {

class FakeFocusDrive : public CFocusDrive {
public:
    long GetZUpperLimit() const override { return upper; }
    long GetZLowerLimit() const override { return lower; }
    void MoveToZPos(long position, bool noWait) override { moves.emplace_back(position, noWait); }
    CBetterString GetName() const override { return "Test drive"; }
    long lower = 0;
    long upper = 100;
    std::vector<std::pair<long, bool>> moves;
};

class FakeWheel : public CFilterwheel {
public:
    void SetFilterPosition(short position, long mode) override { positions.emplace_back(position, mode); }
    std::vector<std::pair<short, long>> positions;
};

} // namespace acquisition_test
