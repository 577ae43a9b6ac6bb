/*
 * Drives a Scheduler with hand-picked times, so no test waits on a clock. Timers go in with a due
 * time, a callback and an owner pointer; runNextDue(now) is then called until it returns false,
 * and what the callbacks recorded is compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/scheduler.h"

namespace {

TEST(Scheduler, FiresInDueOrderAndTiesInSchedulingOrder)
{
    Scheduler s;
    std::vector<std::string> fired;
    int owner = 0;
    s.schedule(
        30, [&] { fired.push_back("c"); }, &owner);
    s.schedule(
        10, [&] { fired.push_back("a"); }, &owner);
    s.schedule(
        30, [&] { fired.push_back("d"); }, &owner);
    s.schedule(
        20, [&] { fired.push_back("b"); }, &owner);
    while (s.runNextDue(100)) {
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(Scheduler, RunsOnlyWhatIsDue)
{
    Scheduler s;
    int n = 0;
    s.schedule(
        500, [&] { ++n; }, nullptr);
    // The due time is inclusive: 499.999 is too early for a timer at 500, while exactly 500 runs
    // it.
    EXPECT_FALSE(s.runNextDue(499.999));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(s.runNextDue(500));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(s.nextDue().has_value());
}

TEST(Scheduler, CancelOneAndCancelByOwner)
{
    Scheduler s;
    int a = 0, b = 0;
    int ownerA = 0, ownerB = 0;
    const TimerId first = s.schedule(
        10, [&] { ++a; }, &ownerA);
    s.schedule(
        20, [&] { ++a; }, &ownerA);
    s.schedule(
        30, [&] { ++b; }, &ownerB);
    EXPECT_TRUE(s.cancel(first));
    EXPECT_FALSE(s.cancel(first));
    // The timer at 10 is already cancelled, so the one at 20 is what cancelOwner has left to drop.
    EXPECT_EQ(s.pendingFor(&ownerA), 1);
    s.cancelOwner(&ownerA);
    EXPECT_EQ(s.pendingFor(&ownerA), 0);
    EXPECT_EQ(s.pendingFor(&ownerB), 1);
    while (s.runNextDue(1000)) {
    }
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(Scheduler, ATimerMayScheduleAndCancelWhileRunning)
{
    Scheduler s;
    std::vector<int> fired;
    // Captured by reference: the real id is stored after the callback is scheduled but before the
    // loop runs it.
    TimerId later = 0;
    s.schedule(
        10,
        [&] {
            fired.push_back(1);
            s.schedule(
                15, [&] { fired.push_back(2); }, nullptr);
            s.cancel(later);
        },
        nullptr);
    later = s.schedule(
        12, [&] { fired.push_back(3); }, nullptr);
    while (s.runNextDue(100)) {
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

}  // namespace
