#!/usr/bin/env bash
# Installs a build into a fresh prefix and runs the installed game's start-up from another folder, with no --assets:
# it must find the assets installed beside it (PREFIX/share/shooter/assets), not the source tree's.
# Usage: installed-game.sh CMAKE BUILD_DIR
set -euo pipefail
if [ $# -ne 2 ]; then echo "usage: installed-game.sh CMAKE BUILD_DIR"; exit 2; fi
cmake="$1"
build="$2"
work="$(cd "$(mktemp -d)" && pwd -P)"  # the game names its folders by their real paths
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "installed-game: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the install failed"; }
for program in game relay; do
  [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program"
done
assets="$prefix/share/shooter/assets"
[ -d "$assets/Resources" ] && [ -d "$assets/Scenes" ] || fail "no Resources/ and Scenes/ in $assets"

mkdir "$work/elsewhere" "$work/data"
cd "$work/elsewhere"
if ! "$prefix/bin/game" --job boot --log-level warning --data "$work/data" > "$work/boot.log" 2>&1; then
  cat "$work/boot.log"
  fail "the installed game's start-up failed"
fi
# Each usage is read whole before it is searched: grep -q stops at its first match, and the program still writing
# would end on a broken pipe, failing the pipeline under pipefail.
"$prefix/bin/relay" --help > "$work/relay-help.txt"
grep -q '^Usage: relay' "$work/relay-help.txt" || fail "the installed relay prints no usage"
# Its usage gives the asset folder it reads by default: the installed one.
"$prefix/bin/game" --help > "$work/game-help.txt"
grep -qF "(default: the installed assets, $assets)" "$work/game-help.txt" ||
  { cat "$work/game-help.txt"; fail "the installed game's --help does not give $assets as the --assets default"; }

# The installed game reads the installed copy: without its scenes it refuses that folder by name (a game that read
# the source tree's assets would still boot).
mv "$assets/Scenes" "$work/Scenes.aside"
rc=0
"$prefix/bin/game" --job boot --log-level warning --data "$work/data" > "$work/refused.log" 2>&1 || rc=$?
[ "$rc" = 2 ] || { cat "$work/refused.log"; fail "without its scenes the installed game exited $rc, not 2"; }
grep -qF "$assets" "$work/refused.log" || { cat "$work/refused.log"; fail "the refusal does not name $assets"; }
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into the folder it was run from: $(ls -A "$work/elsewhere")"
echo "installed-game: the installed game boots from $prefix with the assets beside it"
