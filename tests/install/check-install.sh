#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR) and checks what a user then has: the renderer
# on the PATH, `man skyfold-render` found through that PATH, bash completion loaded on demand by
# bash-completion from the prefix, the QC schema and both plug-in bundles.
# usage: check-install.sh BUILD_DIR
set -euo pipefail

build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
prefix="$root/usr/local"
export PATH="$prefix/bin:/usr/bin:/bin"
unset MANPATH

[ "$(command -v skyfold-render)" = "$prefix/bin/skyfold-render" ] || fail "skyfold-render is not on the PATH"
skyfold-render --version | grep -q '^skyfold-render [0-9]' || fail "the installed renderer does not run"

page="$(man -w skyfold-render)" || fail "man does not find skyfold-render"
[ "$page" = "$prefix/share/man/man1/skyfold-render.1" ] || fail "man found $page"
# Every option of the help text is in the manual page, which man renders without a warning.
text="$(MANWIDTH=100 man -P cat skyfold-render 2>"$root/man-errors")"
[ ! -s "$root/man-errors" ] || fail "man warned: $(cat "$root/man-errors")"
for option in $(skyfold-render --help | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
    grep -qF -- "$option" <<<"$text" || fail "the manual page lacks $option"
done

# bash-completion looks in $XDG_DATA_DIRS, /usr/local/share:/usr/share unless set: here the
# scratch root stands in for /usr/local.
completions="$(XDG_DATA_HOME="$root/none" XDG_DATA_DIRS="$prefix/share" bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion skyfold-render || exit 3
    for words in "skyfold-render --bed 5." "skyfold-render --preset Wide" "skyfold-render --merge"; do
        read -ra COMP_WORDS <<<"$words"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _skyfold_render
        echo "${COMPREPLY[*]}"
    done')" || fail "bash-completion did not load skyfold-render's completion"
expected=$'5.1.4 5.1.2 5.1 5.0\nWide Cinematic\n--merge-summaries'
[ "$completions" = "$expected" ] || fail "completions were: $completions"

[ -f "$prefix/share/skyfold/qc-report.schema.json" ] || fail "the QC schema was not installed"
# Below the prefix, or where ./skyfold install pointed the build (~/.vst3 and ~/.lv2).
for bundle in "Quillmoor Skyfold.vst3" "Quillmoor Skyfold.lv2"; do
    [ -n "$(find "$root" -type d -name "$bundle")" ] || fail "$bundle was not installed"
done
echo "installed and working below $prefix"
