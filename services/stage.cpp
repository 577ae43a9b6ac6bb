/*
 * Edits the display lists by pointer identity; erasing something that is not listed changes
 * nothing.
 */
#include "services/stage.h"

#include <algorithm>

void Container::raise(const std::shared_ptr<Node>& node)
{
    // Erasing first keeps a node listed at most once when it is raised again.
    remove(node.get());
    children_.push_back(node);
}

void Container::remove(const Node* node)
{
    std::erase_if(children_, [node](const auto& c) { return c.get() == node; });
}

bool Container::shows(const Node* node) const
{
    return std::any_of(children_.begin(), children_.end(), [node](const auto& c) { return c.get() == node; });
}

void Stage::removeContainer(const Container* c)
{
    std::erase_if(containers_, [c](const auto& p) { return p.get() == c; });
}
