#!/usr/bin/env bash
# Checks the house's layering over every include of every C++ file: each
# folder may include only the folders its row names (includes point down),
# and the few headers that tie code to one platform or to the driver's
# protocol appear only where their row allows. Tests, benchmarks, tools
# and the fuzzer stand on top of everything and are not checked.
# Prints every offending include and exits 1 if there is one.
set -u
cd "$(dirname "$0")/.."

core="app looks draw game video pads assets audio platform services"

# folder: the folders its files may include, bottom of the house first.
folders=$(
    cat <<EOF
platform:          platform
services:          services platform
audio:             audio platform
assets:            assets audio platform services
draw:              draw services
video:             video platform services
game:              game assets audio platform services
pads:              pads assets
looks:             looks draw game video pads assets audio platform services
app:               $core
backends/posix:    backends/posix platform
backends/headless: backends/headless backends/posix audio platform services
backends/sdl:      backends/sdl backends/posix draw assets audio platform services
backends/web:      backends/web draw audio platform services
frontends/sdl:     frontends/sdl backends/sdl backends/posix $core
frontends/web:     frontends/web backends/web $core
sim:               sim frontends/sdl backends/headless backends/posix $core
EOF
)

# header (an extended regex after "#include <"): the files or folders that may include it.
headers=$(
    cat <<'EOF'
SDL:         backends/sdl frontends/sdl
mpv/:        backends/sdl frontends/sdl
emscripten:  backends/web frontends/web sim/web
nlohmann/:   assets/artwork.cpp sim
EOF
)

status=0
fail() {
    echo "layering: $*"
    status=1
}

# The folder a file or an include path belongs to: backends/X and frontends/X, else the first folder.
folder_of() {
    case "$1" in
    backends/* | frontends/*) echo "$1" | cut -d/ -f1-2 ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
    esac
}

# Whether a path lies in one of the places named (folders or files).
within() {
    local path=$1 place
    shift
    for place in "$@"; do
        case "$path" in
        "$place" | "$place"/*) return 0 ;;
        esac
    done
    return 1
}

checked=$(echo "$folders" | cut -d: -f1)
files=$(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##')
for file in $files; do
    from=$(folder_of "$file")
    grep -qxF "$from" <<<"$checked" || continue
    allowed=$(echo "$folders" | grep "^$from:" | cut -d: -f2-)
    # Project includes: "folder/file.h".
    while IFS=: read -r line include; do
        [ -n "$include" ] || continue
        to=$(folder_of "$include")
        [ -n "$to" ] || continue
        # shellcheck disable=SC2086
        within "$to" $allowed || fail "$file:$line: $from/ may not include $include"
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
    # Platform and protocol headers: <header...>.
    while IFS=: read -r header places; do
        hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($header)" "$file" | cut -d: -f1 | paste -sd,)
        # shellcheck disable=SC2086
        [ -z "$hits" ] || within "$file" $places || fail "$file:$hits: <$header...> only in" $places
    done <<<"$headers"
done

# Every C++ folder of the product has a row: a new folder must say where it stands.
for dir in $(git ls-files '*.h' '*.cpp' | xargs -n1 dirname | sort -u); do
    case "$dir" in tests* | bench* | tools* | fuzz*) continue ;; esac
    top=$(folder_of "$dir/x")
    grep -qxF "$top" <<<"$checked" || fail "$dir/ has no row in the layering table"
done

[ $status -eq 0 ] && echo "layering: ok"
exit $status
