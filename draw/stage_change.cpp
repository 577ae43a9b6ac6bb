/*
 * Remembers the last list and output size shown, and tells whether a new frame differs from them.
 */
#include "draw/stage_change.h"

bool StageChange::differs(const DrawList& list, int w, int h, bool otherwise) const
{
    return otherwise || !shownOnce_ || w != w_ || h != h_ || !(list == last_);
}

void StageChange::shown(DrawList list, int w, int h)
{
    last_ = std::move(list);
    w_ = w;
    h_ = h;
    shownOnce_ = true;
}
