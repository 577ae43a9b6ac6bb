#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

using TimerId = std::uint64_t;

// One-shot millisecond timers that fire on the app's thread. Timers are
// ordered by due time, and timers due at the same time fire in the order
// they were scheduled. Every timer has an owner so that everything one
// owner scheduled can be cancelled together (a level that ends).
class Scheduler {
public:
    // Schedules fn to run once at dueMs (app clock); returns its id.
    TimerId schedule(double dueMs, std::function<void()> fn, const void* owner);
    // Cancels one pending timer; false if it already fired or never was.
    bool cancel(TimerId id);
    // Cancels every pending timer of the owner.
    void cancelOwner(const void* owner);
    // Due time of the earliest pending timer, if any.
    std::optional<double> nextDue() const;
    // Runs the earliest pending timer if it is due at or before upToMs.
    bool runNextDue(double upToMs);
    // Number of pending timers of the owner.
    int pendingFor(const void* owner) const;
    // Number of pending timers in all.
    int pending() const { return static_cast<int>(timers_.size()); }

private:
    struct Timer {
        TimerId id;
        const void* owner;
        std::function<void()> fn;
    };
    using Key = std::pair<double, std::uint64_t>;
    std::map<Key, Timer> timers_;
    std::map<TimerId, Key> keys_;
    std::uint64_t next_ = 1;
};
