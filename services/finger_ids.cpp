/*
 * Hands out ids from a counter that only rises, so a pointer that lifts and lands again gets a new
 * id, such as 2 after 1.
 */
#include "services/finger_ids.h"

int FingerIds::down(std::int64_t pointer)
{
    auto it = ids_.find(pointer);
    if (it == ids_.end())
        it = ids_.emplace(pointer, next_++).first;
    return it->second;
}

std::optional<int> FingerIds::find(std::int64_t pointer) const
{
    auto it = ids_.find(pointer);
    if (it == ids_.end())
        return std::nullopt;
    return it->second;
}

std::optional<int> FingerIds::up(std::int64_t pointer)
{
    auto it = ids_.find(pointer);
    if (it == ids_.end())
        return std::nullopt;
    // Copied first, since erasing invalidates the iterator.
    const int id = it->second;
    ids_.erase(it);
    return id;
}
