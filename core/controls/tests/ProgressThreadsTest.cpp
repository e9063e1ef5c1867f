#include "ProgressTestSupport.h"

#include "foundation/CThread.h"

#include <functional>
#include <vector>

namespace {

using namespace progress_test;

// Runs its body once.
class OnceThread : public CThread {
public:
    explicit OnceThread(std::function<void()> body)
        : CThread(0, 0)
        , body(std::move(body))
    {
    }
    void Do() override
    {
        itsDone = true;
        body();
    }
    std::function<void()> body;
};

// The dialog belongs to the thread that holds the events mutex: another thread may open it only while it holds
// the mutex already, and the main thread gets none while another thread holds it.
TEST_F(ProgressTest, AThreadOpensTheDialogOnlyWhileItHoldsTheEventsMutex)
{
    std::vector<long> references;
    long locksWhileOpen = 0;
    OnceThread worker([&] {
        long unlocked = 99;
        PutUpProgressDialog(&unlocked, 100, nullptr, 0);
        references.push_back(unlocked);
        MProcessEventsMutexLock lock;
        long locked = 0;
        PutUpProgressDialog(&locked, 100, nullptr, 0);
        references.push_back(locked);
        locksWhileOpen = EventsMutexLocks();
        CThread::Yield(0); // the main thread tries meanwhile
        TakeDownProgressDialog(locked);
    });
    worker.Start();
    CThread::Yield(0);
    long mainReference = 99;
    EXPECT_EQ(PutUpProgressDialog(&mainReference, 100, nullptr, 0), noErr);
    EXPECT_EQ(mainReference, 0);
    for (int turn = 0; turn < 100 && worker.GetThreadID() != kNoThreadID; ++turn)
        CThread::Yield(0);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0], 0);
    EXPECT_NE(references[1], 0);
    EXPECT_EQ(locksWhileOpen, 2);
}

} // namespace
