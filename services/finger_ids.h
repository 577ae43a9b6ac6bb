#pragma once

#include <cstdint>
#include <map>
#include <optional>

// The app's finger ids for the pointers a platform reports under ids of
// its own (SDL's finger ids, a browser's pointer ids). The mouse is finger
// 0 and is not kept here; every touch that goes down gets a new id from 1
// on, kept until it goes up, so that a finger's moves and its release
// reach the app under the id its touch began with.
class FingerIds {
public:
    // A new id for a pointer that went down (a pointer already down keeps its id).
    int down(std::int64_t pointer);
    // The id of a pointer that is down, or none.
    std::optional<int> find(std::int64_t pointer) const;
    // The id of a pointer that went up (forgotten afterwards), or none if it was not down.
    std::optional<int> up(std::int64_t pointer);
    // Pointers down now.
    std::size_t size() const { return ids_.size(); }

private:
    std::map<std::int64_t, int> ids_;
    int next_ = 1;
};
