#pragma once

#include <ostream>

#include "game/level_definition.h"

// How a failed comparison of level records shows them: every field, and the chart's notes.
inline void PrintTo(const LevelDefinition& d, std::ostream* os)
{
    *os << "{" << d.id << " tier " << int(d.tier) << " speed " << d.speed << " song " << d.song << " win " << d.winScore
        << " miss " << d.missPenalty << " catcher " << d.catcherX << "," << d.catcherY << " score size "
        << d.scoreTextSize << " lanes";
    for (const Lane& l : d.lanes)
        *os << " [" << l.symbol << " " << l.typestr << " " << l.x << " " << l.hitSound << "]";
    *os << " chart";
    for (const ChartEntry& e : d.chart)
        *os << " " << e.delayMs << ":" << e.lane;
    *os << "}";
}
