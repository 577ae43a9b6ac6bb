/*
 * Keeps pending timers in a map sorted by due time and then id, with a second map from id to that
 * sort key, so a cancel by id needs no scan of the timers. Each change has to update both maps
 * together.
 */
#include "services/scheduler.h"

TimerId Scheduler::schedule(double dueMs, std::function<void()> fn, const void* owner)
{
    const TimerId id = next_++;
    const Key key{dueMs, id};
    timers_.emplace(key, Timer{id, owner, std::move(fn)});
    keys_.emplace(id, key);
    return id;
}

bool Scheduler::cancel(TimerId id)
{
    auto it = keys_.find(id);
    if (it == keys_.end())
        return false;
    timers_.erase(it->second);
    keys_.erase(it);
    return true;
}

void Scheduler::cancelOwner(const void* owner)
{
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->second.owner == owner) {
            keys_.erase(it->second.id);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<double> Scheduler::nextDue() const
{
    if (timers_.empty())
        return std::nullopt;
    return timers_.begin()->first.first;
}

bool Scheduler::runNextDue(double upToMs)
{
    if (timers_.empty() || timers_.begin()->first.first > upToMs)
        return false;
    // Extracting the node keeps the callback alive in this function while neither map holds the
    // timer, so a callback that cancels its own id just gets false.
    auto node = timers_.extract(timers_.begin());
    keys_.erase(node.mapped().id);
    // The timer is gone before it runs, so it may schedule or cancel freely.
    node.mapped().fn();
    return true;
}

int Scheduler::pendingFor(const void* owner) const
{
    int n = 0;
    for (const auto& [key, timer] : timers_)
        if (timer.owner == owner)
            ++n;
    return n;
}
