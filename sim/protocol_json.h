#pragma once

#include <nlohmann/json.hpp>

#include "app/lesson_play_along.h"
#include "game/game.h"
#include "services/scheduler.h"
#include "sim/mic_feed.h"
#include "video/video_players.h"

// The test driver's JSON views of the running game and the shown video
// player, built only from what the game and the players let anyone read.
// Field names and order are part of the driver's protocol.

// The running levels as the "levels" array of a state answer.
nlohmann::ordered_json levelsJson(const Game& game, const Scheduler& scheduler);
// The shown player as the "video" object of a state answer (null: none shown).
nlohmann::ordered_json videoJson(const VideoPlayers& players);
// The shown lesson's play along and its judged passes as the "playAlong" object of a state answer (null: off).
nlohmann::ordered_json playAlongJson(const VideoPlayers& players, const LessonPlayAlong& along, const MicFeed& mic);
