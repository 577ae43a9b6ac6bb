#!/usr/bin/env bash
# Checks the core's layering by its includes: the game, pads, video players
# and assets never reach into the app shell; nothing in the product but the
# artwork reader uses the JSON library (the test driver's protocol lives in
# sim/); the SDL platform never includes the driver; SDL and libmpv appear
# only under platform/sdl/, Emscripten's headers only under platform/web/.
# Prints every offending line.
set -u
cd "$(dirname "$0")/.."
status=0
# rule: folders, forbidden include pattern (extended regex), what it means
check() {
    local what=$1 pattern=$2
    shift 2
    local hits
    hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" --include='*.h' --include='*.cpp' || true)
    if [ -n "$hits" ]; then
        echo "layering: $what"
        echo "$hits"
        status=1
    fi
}
check "game/, pads/, video/ and assets/ must not include the app shell" 'app/' game pads video assets
check "the product keeps no JSON of the driver's protocol" 'nlohmann/' app game pads video platform scene
check "platform/sdl must not include the test driver" 'sim/' platform/sdl
check "SDL and libmpv only under platform/sdl" 'SDL|mpv/' app game pads video assets scene platform/headless platform/*.h platform/*.cpp sim
check "Emscripten only under platform/web" 'emscripten' app game pads video assets scene platform/headless platform/sdl platform/*.h platform/*.cpp
# The artwork reader is the one user of the JSON library outside sim/.
json_users=$(grep -rlE '#include <nlohmann/' assets --include='*.cpp' --include='*.h' | grep -v '^assets/artwork.cpp$' || true)
if [ -n "$json_users" ]; then
    echo "layering: only assets/artwork.cpp may read JSON in assets/: $json_users"
    status=1
fi
[ $status -eq 0 ] && echo "layering: ok"
exit $status
