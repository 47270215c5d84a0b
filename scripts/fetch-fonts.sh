#!/usr/bin/env bash
# Fetches the editor's four typefaces from npm and writes the embedded copies to resources/.
#
# Usage: scripts/fetch-fonts.sh [TEXT_FILE...]
#
# The Japanese faces are cut down to printable ASCII plus every non-ASCII character found in
# ui/*.cpp, ui/*.h, plugin/*.cpp and any TEXT_FILE given. Re-run it whenever the editor's texts
# change and commit resources/. Characters left out still draw through the framework's fallback.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/resources"
NOTO_PACKAGE="@expo-google-fonts/noto-sans-jp@0.4.3"
GROTESK_PACKAGE="@expo-google-fonts/space-grotesk@0.4.1"
# fontTools lives in Debian's own interpreter, whatever python3 comes first on PATH.
PYTHON=/usr/bin/python3
# fontTools stamps fonts with this time instead of now: the same texts give byte-identical files.
export SOURCE_DATE_EPOCH=0

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

need() {
    local command="$1" package="$2"
    command -v "$command" >/dev/null 2>&1 && return 0
    echo "installing $package" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package"
}

need npm npm
need pyftsubset fonttools

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

(cd "$WORK" && npm pack --silent "$NOTO_PACKAGE" "$GROTESK_PACKAGE" >/dev/null)
mkdir "$WORK/noto" "$WORK/grotesk"
tar -xzf "$WORK"/expo-google-fonts-noto-sans-jp-*.tgz -C "$WORK/noto" --strip-components=1
tar -xzf "$WORK"/expo-google-fonts-space-grotesk-*.tgz -C "$WORK/grotesk" --strip-components=1

# Every non-ASCII character of the editor's source texts, as a pyftsubset code point list.
shopt -s nullglob
SOURCES=("$ROOT"/ui/*.cpp "$ROOT"/ui/*.h "$ROOT"/plugin/*.cpp "$@")
"$PYTHON" - "$WORK/wanted.txt" "${SOURCES[@]}" <<'PY'
import pathlib, sys
chars = set()
for path in sys.argv[2:]:
    chars.update(c for c in pathlib.Path(path).read_text(encoding="utf-8") if ord(c) > 0x7F)
points = ["U+0020-007E"] + ["U+%04X" % ord(c) for c in sorted(chars)]
pathlib.Path(sys.argv[1]).write_text(",".join(points))
print("keeping printable ASCII and %d other characters" % len(chars))
PY

mkdir -p "$OUT"
for weight in 400Regular:Regular 700Bold:Bold; do
    pyftsubset "$WORK/noto/${weight%%:*}/NotoSansJP_${weight%%:*}.ttf" \
        --unicodes="$(cat "$WORK/wanted.txt")" --no-hinting \
        --output-file="$OUT/NotoSansJP-${weight##*:}.ttf"
done
for weight in 500Medium:Medium 700Bold:Bold; do
    cp "$WORK/grotesk/${weight%%:*}/SpaceGrotesk_${weight%%:*}.ttf" "$OUT/SpaceGrotesk-${weight##*:}.ttf"
done

# Report characters the Japanese faces do not have at all: those always come from the fallback.
"$PYTHON" - "$WORK/wanted.txt" "$OUT/NotoSansJP-Regular.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
cmap = TTFont(sys.argv[2]).getBestCmap()
wanted = [int(p[2:], 16) for p in open(sys.argv[1]).read().split(",")[1:]]
missing = "".join(chr(p) for p in wanted if p not in cmap)
if missing:
    print("not in Noto Sans JP, drawn by the fallback: " + missing)
PY

# Both families come under the SIL Open Font License 1.1. Each face carries its family's notice
# and the whole licence text in its own licence fields (name IDs 13 and 14), so the licence
# travels inside every copy of the face, the plug-in's embedded ones included.
"$PYTHON" - "$OUT" "$WORK/noto/LICENSE_FONT" "$WORK/grotesk/LICENSE_FONT" <<'PY'
import pathlib, sys
from fontTools.ttLib import TTFont
out = pathlib.Path(sys.argv[1])
licences = {"NotoSansJP": sys.argv[2], "SpaceGrotesk": sys.argv[3]}
for face in sorted(out.glob("*.ttf")):
    text = pathlib.Path(licences[face.stem.split("-")[0]]).read_text(encoding="utf-8").strip()
    font = TTFont(face)
    names = font["name"]
    names.setName(text, 13, 3, 1, 0x409)
    names.setName("https://openfontlicense.org", 14, 3, 1, 0x409)
    font.save(face)
PY
rm -f "$OUT/OFL.txt"

ls -l "$OUT"
