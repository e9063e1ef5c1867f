#pragma once

// What the dialog tests share: the event-loop application, whose modal loops fail a test that forgets to end them
// instead of hanging.

#include "../../views/tests/EventLoopFixture.h"

#include <stdexcept>

namespace dialog_test {

class DialogApp : public event_loop_test::LoopApp {
public:
    void Process1Event() override
    {
        if (++dialogPasses > kPassLimit)
            throw std::runtime_error("the modal loop did not end");
        CApplication::Process1Event();
    }
    int dialogPasses = 0;
};

} // namespace dialog_test
