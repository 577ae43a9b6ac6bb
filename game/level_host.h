#pragma once

#include <string_view>

class CatchLevel;
class Container;

// The game as the app shell sees it: a level screen creates its level, and
// leaving that screen ends it. Levels run their per-frame pass on every
// display frame.
class LevelHost {
public:
    virtual ~LevelHost() = default;
    // Gets the level of that id ready to start soon (its song read ahead from the disk); never waits.
    virtual void prepareLevel(std::string_view levelId) = 0;
    // Creates the level of that id, starts it and shows it above everything.
    virtual void createLevel(std::string_view levelId) = 0;
    // Ends every running level: timers, per-frame pass, own sounds, pictures.
    virtual void endLevels() = 0;
    // One display frame: the per-frame pass of every running level.
    virtual void frame() = 0;
    // Whether a level's picture changes from frame to frame (it plays, or its last feedback still fades).
    virtual bool running() const = 0;
    // The running level a container of the stage shows, or nullptr (for its drawn feedback).
    virtual const CatchLevel* levelIn(const Container& container) const = 0;
};
