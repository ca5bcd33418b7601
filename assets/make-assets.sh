#!/usr/bin/env bash
# Redraws every picture of the launcher into this folder: the two window backgrounds, the gold
# highlight images, the status labels, the pointing-hand cursor and the window icon.
# Needs ImageMagick 6 (convert, identify), python3 and the Debian font packages fonts-urw-base35 and
# fonts-comic-neue; no network. Prints nothing but errors. Usage: assets/make-assets.sh
set -euo pipefail

out=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'echo "make-assets: a command failed at line $LINENO" >&2' ERR

# One thread keeps the seeded noise and every resampling identical from run to run.
export MAGICK_THREAD_LIMIT=1
export MAGICK_TMPDIR="$tmp"

urw=/usr/share/fonts/opentype/urw-base35
kSans="$urw/NimbusSans-Bold.otf"
kNarrow="$urw/NimbusSansNarrow-Bold.otf"
kRoman="$urw/NimbusRoman-Bold.otf"
kItalic="$urw/NimbusSans-BoldItalic.otf"
kComic=/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf

die() { echo "make-assets: $*" >&2; exit 1; }

for f in "$kSans" "$kNarrow" "$kRoman" "$kItalic" "$kComic"; do
  [ -r "$f" ] || die "font missing: $f (install fonts-urw-base35 and fonts-comic-neue)"
done
for tool in convert identify python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (packages imagemagick, python3)"
done

# PNGs carry no time stamps, so a rerun writes the same bytes.
kPngOpts=(-define "png:exclude-chunks=date,time" -define png:compression-level=9)

dims() { identify -format '%w %h\n' "$1"; }

# mask NAME FONT PX TEXT [convert options...]: the text's coverage, white on black, trimmed to its ink.
mask() {
  local name=$1 font=$2 px=$3 text=$4
  shift 4
  convert -background black -fill white -font "$font" -pointsize "$px" "$@" label:"$text" \
    -trim +repage -colorspace gray "$tmp/$name.m.png"
}

# grad W H COLOUR...: a vertical gradient through the colours, evenly spaced, top to bottom.
grad() {
  local w=$1 h=$2
  shift 2
  local args=("$@") n=$# i
  local segs=()
  for ((i = 0; i < n - 1; i++)); do
    segs+=(\( -size "1x$(( h * 4 ))" "gradient:${args[$i]}-${args[$((i + 1))]}" \))
  done
  convert "${segs[@]}" -append -resize "${w}x${h}!" "$tmp/grad.png"
}

# paint NAME OUT COLOUR...: the mask NAME filled with a vertical gradient, transparent elsewhere.
paint() {
  local name=$1 dest=$2
  shift 2
  read -r w h < <(dims "$tmp/$name.m.png")
  grad "$w" "$h" "$@"
  convert "$tmp/grad.png" "$tmp/$name.m.png" -alpha off -compose CopyOpacity -composite "$dest"
}

# solid NAME OUT COLOUR: the mask NAME in one colour, transparent elsewhere.
solid() {
  read -r w h < <(dims "$tmp/$1.m.png")
  convert -size "${w}x${h}" "xc:$3" "$tmp/$1.m.png" -alpha off -compose CopyOpacity -composite "$2"
}

# check FILE W H: fails unless FILE has exactly that size.
check() {
  local got
  got=$(identify -format '%wx%h' "$1") || die "unreadable: $1"
  [ "$got" = "$2x$3" ] || die "$(basename "$1") is $got, must be $2x$3"
}

# ---------------------------------------------------------------------------------------------
# Main window: 425 x 280. The background layer holds everything but the five hover words, so the
# highlight images can cut their backgrounds out of it and blend in seamlessly.
# ---------------------------------------------------------------------------------------------
W=425 H=280

# Dark steel base: a soft light behind the buttons, fine horizontal brushing, darker edges.
convert -size ${W}x${H} -define gradient:center=212,138 -define gradient:radii=250,160 \
  radial-gradient:'#262b33'-'#08090b' "$tmp/base.png"
convert -size ${W}x${H} xc:gray50 -seed 11 -attenuate 0.6 +noise Gaussian \
  -motion-blur 0x18+0 -colorspace gray -level 30%,70% "$tmp/brush.png"
convert "$tmp/base.png" "$tmp/brush.png" -compose softlight -define compose:args=40 -composite "$tmp/base2.png"

# A faint red dawn rising behind the logo and the bottom edge, the modification's colour.
convert -size ${W}x${H} xc:black -fill '#6a100c' -draw "ellipse 330,8 150,48 0,360" \
  -fill '#3c0907' -draw "ellipse 60,292 170,48 0,360" -blur 0x28 "$tmp/dawn.png"
convert "$tmp/base2.png" "$tmp/dawn.png" -compose screen -composite "$tmp/base3.png"

# Hairlines: a silver rule under the top band and one above the option row, fading at both ends.
rule() { # rule X Y W: a 1 px light line with a dark line below it
  local x=$1 y=$2 w=$3
  convert \( -size "$((w / 2))x1" -define gradient:direction=east gradient:'#00000000'-'#a8b0bcc0' \) \
    \( -size "$((w - w / 2))x1" -define gradient:direction=east gradient:'#a8b0bcc0'-'#00000000' \) +append \
    \( -size "$((w / 2))x1" -define gradient:direction=east gradient:'#00000000'-'#000000a0' \) \
    \( -size "$((w - w / 2))x1" -define gradient:direction=east gradient:'#000000a0'-'#00000000' \) +append \
    -append "$tmp/rule.png"
  convert "$tmp/layer.png" "$tmp/rule.png" -geometry "+$x+$y" -compose over -composite "$tmp/layer.png"
}
cp "$tmp/base3.png" "$tmp/layer.png"
rule 20 104 385
rule 20 226 385

# The two button plates: rounded, slightly lighter than the page, with a thin bevelled edge.
plate() { # plate X0 Y0 X1 Y1
  convert "$tmp/layer.png" \
    -fill '#ffffff0a' -stroke '#00000090' -strokewidth 1 -draw "roundrectangle $1,$2 $3,$4 6,6" \
    -fill none -stroke '#c0c8d440' -draw "roundrectangle $(($1 + 1)),$(($2 + 1)) $(($3 - 1)),$(($4 - 1)) 5,5" \
    "$tmp/layer.png"
}
plate 34 114 184 175
plate 201 114 392 175

# Square 2.0 emblem (x 44..88): dark red steel with a bevel and white figures.
convert -size 47x47 xc:none -fill '#000000' -draw "roundrectangle 0,0 46,46 5,5" "$tmp/sq_shadow.png"
grad 45 45 '#d8dde4' '#8a919c' '#4a5058' '#b8bec8'
convert "$tmp/grad.png" \( -size 45x45 xc:none -fill white -draw "roundrectangle 0,0 44,44 5,5" \) \
  -compose CopyOpacity -composite "$tmp/sq_frame.png"
grad 39 39 '#b3231b' '#7a0f0b' '#4a0604'
convert "$tmp/grad.png" \( -size 39x39 xc:none -fill white -draw "roundrectangle 0,0 38,38 3,3" \) \
  -compose CopyOpacity -composite "$tmp/sq_face.png"
mask sq20 "$kItalic" 21 "2.0"
paint sq20 "$tmp/sq20.png" '#ffffff' '#ffffff' '#d6d9de'
read -r w h < <(dims "$tmp/sq20.png")
convert "$tmp/layer.png" \
  \( "$tmp/sq_shadow.png" -background none -shadow 80x2+1+2 \) -geometry +41+119 -compose over -composite \
  "$tmp/sq_frame.png" -geometry +44+121 -compose over -composite \
  "$tmp/sq_face.png" -geometry +47+124 -compose over -composite \
  \( "$tmp/sq20.png" -background black -shadow 90x1+1+1 \) -geometry +$((66 - w / 2 - 2))+$((143 - h / 2 - 2)) -compose over -composite \
  "$tmp/sq20.png" -geometry +$((66 - w / 2))+$((143 - h / 2)) -compose over -composite \
  "$tmp/layer.png"

# Round star emblem (x 210..255): a silver ring around a deep blue disc with a white star.
star() { # star CX CY R: the points of a five-pointed star, point up
  python3 - "$@" <<'EOF'
import math, sys
cx, cy, r = map(float, sys.argv[1:4])
pts = []
for i in range(10):
    rad = r if i % 2 == 0 else r * 0.382
    a = -math.pi / 2 + i * math.pi / 5
    pts.append("%.2f,%.2f" % (cx + rad * math.cos(a), cy + rad * math.sin(a)))
print(" ".join(pts))
EOF
}
grad 46 46 '#e4e8ee' '#8c939e' '#40464e' '#c4cad2'
convert "$tmp/grad.png" \( -size 46x46 xc:black -fill white -draw "circle 22.5,22.5 22.5,0.3" \) \
  -alpha off -compose CopyOpacity -composite "$tmp/ring.png"
grad 38 38 '#2f4f8c' '#17305e' '#0b1a38'
convert "$tmp/grad.png" \( -size 38x38 xc:black -fill white -draw "circle 18.5,18.5 18.5,0.3" \) \
  -alpha off -compose CopyOpacity -composite "$tmp/disc.png"
convert -size 38x38 xc:none -fill '#f4f6f8' -stroke '#ffffff' -strokewidth 0.5 \
  -draw "polygon $(star 18.5 19.5 15)" "$tmp/star.png"
convert "$tmp/layer.png" \
  \( "$tmp/ring.png" -background black -shadow 80x2+1+2 \) -geometry +206+119 -compose over -composite \
  "$tmp/ring.png" -geometry +210+121 -compose over -composite \
  "$tmp/disc.png" -geometry +214+125 -compose over -composite \
  \( "$tmp/star.png" -background black -shadow 70x1+1+1 \) -geometry +212+123 -compose over -composite \
  "$tmp/star.png" -geometry +214+125 -compose over -composite \
  "$tmp/layer.png"

# The check box square at 138,241 (the real check box is drawn over it).
convert "$tmp/layer.png" -fill '#0b0d10' -stroke '#c4cad2' -strokewidth 1 \
  -draw "rectangle 138.5,241.5 151.5,255.5" "$tmp/layer.png"

# The logo at the top right: VARROWMERE in steel capitals, the 2.0 mark in red below its end.
mask logo "$kRoman" 33 "VARROWMERE" -kerning 2
paint logo "$tmp/logo.png" '#ffffff' '#e8ecf0' '#9aa3ae' '#dfe4ea' '#7c8590'
solid logo "$tmp/logo.hi.png" '#ffffffb0'
read -r lw lh < <(dims "$tmp/logo.png")
lx=$((414 - lw)) ly=16
mask mark "$kItalic" 40 "2.0"
paint mark "$tmp/mark.png" '#ffe0b0' '#ff7a40' '#f0301c' '#a80e08'
read -r mw mh < <(dims "$tmp/mark.png")
mx=$((412 - mw)) my=$((ly + lh + 8))
mask tag "$kSans" 9 "TOTAL CONVERSION" -kerning 1.6
paint tag "$tmp/tag.png" '#b8c0ca' '#8a929e'
read -r tw th < <(dims "$tmp/tag.png")
convert "$tmp/layer.png" \
  \( "$tmp/logo.png" -background black -shadow 90x2+2+2 \) -geometry +$((lx - 4))+$((ly - 4)) -compose over -composite \
  "$tmp/logo.hi.png" -geometry +$lx+$((ly - 1)) -compose over -composite \
  "$tmp/logo.png" -geometry +$lx+$ly -compose over -composite \
  \( "$tmp/mark.png" -background '#ff2a10' -shadow 60x3+0+0 \) -geometry +$((mx - 6))+$((my - 6)) -compose screen -composite \
  \( "$tmp/mark.png" -background black -shadow 90x1+1+1 \) -geometry +$((mx - 2))+$((my - 2)) -compose over -composite \
  "$tmp/mark.png" -geometry +$mx+$my -compose over -composite \
  "$tmp/tag.png" -geometry +$((mx - tw - 10))+$((my + mh - th)) -compose over -composite \
  "$tmp/layer.png"

# Soft vignette over the whole page.
convert "$tmp/layer.png" \
  \( -size ${W}x${H} -define gradient:center=212,140 -define gradient:radii=300,200 \
     radial-gradient:white-'#5a5a5a' \) -compose multiply -composite "$tmp/bg.png"

# The hover words: NAME TEXT FONT PX  highlight X Y W H  hotspot X Y W H.
words=(
  "EX|Exit|$kSans|16|5 5 35 21|8 8 33 21"
  "INf|Info|$kSans|16|4 35 36 19|8 40 33 17"
  "MP|Mod Play|$kSans|16|96 133 80 21|40 120 137 49"
  "SP|Standard Play|$kSans|16|257 131 127 23|208 120 177 49"
  "AcT|Disable launch, only activate selected game|$kSans|12|157 236 261 22|128 240 297 17"
)
cp "$tmp/bg.png" "$tmp/modl.png"
for entry in "${words[@]}"; do
  IFS='|' read -r name text font px hl hs <<<"$entry"
  read -r hx hy hw hh <<<"$hl"
  read -r sx sy sw sh <<<"$hs"
  mask "$name" "$font" "$px" "$text"
  read -r w h < <(dims "$tmp/$name.m.png")
  # Centre the ink in the highlight, then pull it inside the hotspot where the two differ.
  x=$((hx + (hw - w) / 2)) y=$((hy + (hh - h) / 2))
  ((x >= sx)) || x=$sx
  ((y >= sy)) || y=$sy
  ((x + w <= sx + sw)) || x=$((sx + sw - w))
  ((y + h <= sy + sh)) || y=$((sy + sh - h))
  # The word and its one-pixel shadow must lie inside the highlight so gold hides all of it.
  ((x >= hx && y >= hy && x + w + 1 <= hx + hw && y + h + 1 <= hy + hh)) \
    || die "$name: the word ($w x $h at $x,$y) does not fit its highlight"
  solid "$name" "$tmp/$name.shadow.png" '#000000c0'
  paint "$name" "$tmp/$name.silver.png" '#ffffff' '#f0f2f5' '#b9bfc8'
  paint "$name" "$tmp/$name.gold.png" '#fff6c8' '#ffd766' '#e8a92a' '#a8690e'
  convert "$tmp/modl.png" \
    "$tmp/$name.shadow.png" -geometry +$((x + 1))+$((y + 1)) -compose over -composite \
    "$tmp/$name.silver.png" -geometry "+$x+$y" -compose over -composite "$tmp/modl.png"
  # The highlight: the page's own background there, a warm glow that fades out before the
  # image's edge (so no seam shows), and the same word in gold.
  convert -size "${hw}x${hh}" xc:black "$tmp/$name.m.png" -geometry +$((x - hx))+$((y - hy)) \
    -compose over -composite +geometry -blur 0x1.6 -evaluate multiply 0.7 \
    \( -size "${hw}x${hh}" xc:black -fill white -draw "rectangle 2,2 $((hw - 3)),$((hh - 3))" -blur 0x1 \) \
    -compose multiply -composite "$tmp/$name.glowa.png"
  convert -size "${hw}x${hh}" xc:'#ff9a20' "$tmp/$name.glowa.png" -alpha off -compose CopyOpacity -composite \
    "$tmp/$name.glow.png"
  convert "$tmp/bg.png" -crop "${hw}x${hh}+${hx}+${hy}" +repage \
    "$tmp/$name.glow.png" -compose screen -composite \
    "$tmp/$name.shadow.png" -geometry +$((x - hx + 1))+$((y - hy + 1)) -compose over -composite \
    "$tmp/$name.gold.png" -geometry +$((x - hx))+$((y - hy)) -compose over -composite \
    -alpha off "${kPngOpts[@]}" "PNG24:$out/$name.png"
  check "$out/$name.png" "$hw" "$hh"
done
convert "$tmp/modl.png" -alpha off -strip -sampling-factor 1x1 -quality 90 "$out/modl.jpg"
check "$out/modl.jpg" 425 280

# ---------------------------------------------------------------------------------------------
# Labels the Linux front end draws as pictures: transparent, anti-aliased, left-aligned text.
# ---------------------------------------------------------------------------------------------
# label OUT W H FONT PX COLOUR BASELINE TEXT [convert options...]
label() {
  local dest=$1 w=$2 h=$3 font=$4 px=$5 colour=$6 base=$7 text=$8
  shift 8
  convert -size "${w}x${h}" xc:none -font "$font" -pointsize "$px" -fill "$colour" "$@" \
    -annotate "+1+$base" "$text" "${kPngOpts[@]}" "PNG32:$dest"
  check "$dest" "$w" "$h"
  # The ink must not touch the right or bottom edge, or the text was cut off.
  local ink
  ink=$(convert "$dest" -alpha extract -trim -format '%X %Y %w %h' info: | tr -d '+')
  read -r ix iy iw ih <<<"$ink"
  ((ix + iw < w && iy + ih < h)) || die "$(basename "$dest"): text does not fit"
}
label "$out/A_activated.png" 56 17 "$kComic" 13 'rgb(192,192,192)' 12 "Activated"
label "$out/A_notice.png" 209 17 "$kComic" 13 'rgb(192,192,192)' 12 "Resetting intro movies, please wait!"
# The information window's version line is no picture: the launcher draws it from its version.

# ---------------------------------------------------------------------------------------------
# Info window: 500 x 600, of which 499 x 597 show. Help text in white over a dark page with red
# sun rays rising from the bottom edge.
# ---------------------------------------------------------------------------------------------
IW=500 IH=600

# The rays: alternate wedges around a sun just below the bottom edge, fading out upwards.
rays=$(python3 - <<'EOF'
import math
cx, cy, r, n = 250.0, 640.0, 900.0, 36
out = []
for i in range(n):
    if i % 2:
        continue
    a0 = math.pi + i * math.pi / n
    a1 = math.pi + (i + 1) * math.pi / n
    pts = [(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)), (cx + r * math.cos(a1), cy + r * math.sin(a1))]
    out.append("polygon " + " ".join("%.1f,%.1f" % p for p in pts))
print(" ".join(out))
EOF
)
convert -size ${IW}x${IH} xc:black -fill white -draw "$rays" -blur 0x1.2 "$tmp/raymask.png"
# Strength of the rays by height: none in the upper third, strongest at the bottom edge.
convert -size ${IW}x${IH} gradient:black-white -level 35%,100% -evaluate pow 1.6 "$tmp/rayfade.png"
convert "$tmp/raymask.png" "$tmp/rayfade.png" -compose multiply -composite -evaluate multiply 0.85 \
  "$tmp/rayalpha.png"
convert -size ${IW}x${IH} -define gradient:center=250,640 -define gradient:radii=420,420 \
  radial-gradient:'#c81e0c'-'#5a0804' "$tmp/raycol.png"
convert "$tmp/raycol.png" "$tmp/rayalpha.png" -alpha off -compose CopyOpacity -composite "$tmp/rays.png"
# The sun's glow behind the rays.
convert -size ${IW}x${IH} xc:black -fill '#7a1206' -draw "ellipse 250,640 260,150 0,360" -blur 0x45 "$tmp/sun.png"
convert -size ${IW}x${IH} -define gradient:center=250,260 -define gradient:radii=420,420 \
  radial-gradient:'#15171c'-'#060608' \
  "$tmp/sun.png" -compose screen -composite \
  "$tmp/rays.png" -compose over -composite \
  "$tmp/ipage.png"
# The bottom left corner stays dark for the version line the program draws there.
convert "$tmp/ipage.png" \
  \( -size ${IW}x${IH} xc:white -fill '#0c0c0c' -draw "ellipse 70,600 140,44 0,360" -blur 0x16 \) \
  -compose multiply -composite "$tmp/ipage.png"

kBody=13 kLead=18 kGap=9 kLeft=12 kMaxWidth=476
# One line per line; an empty line ends a paragraph.
cat >"$tmp/help.txt" <<'EOF'
This launcher lets you play Varrowmere 2.0 without interference from other
custom files in the main folder of Medal of Honor Allied Assault, and it lets
you play the original game without interference from the modification.

Mod Play starts Varrowmere 2.0.
Standard Play starts the original Medal of Honor Allied Assault.

How it works: while you play the modification, every other custom archive in
the main folder gets the extension .hpa, so the game does not load it. While
you play the original game, the archives of the modification get the .hpa
extension instead, and your other custom archives come back.

So any .hpa file in your main folder is a parked .pk3 file. Leave it there:
the launcher gives it its old name back when it is needed again.

After switching, the launcher starts the chosen game by itself. It only works
from the game's own folder, so keep it beside mohaa.exe.

Tick "Disable launch, only activate selected game" to prepare the main
folder for the selected game without starting it. This is what you want when
you work with the level editor or run a server that you start separately.

Keep the launcher running in the background while you use such tools, and
leave it with Exit when you are done.

Warning: if another program holds one of the archives open (a running
game, a server, an editor or an archive tool), the renaming fails and the
launcher shows an error message. Close that program and try again.
EOF

# The heading, centred.
mask ititle "$kRoman" 22 "VARROWMERE 2.0 LAUNCHER" -kerning 1.5
paint ititle "$tmp/ititle.png" '#ffffff' '#ffffff' '#c9ced6'
read -r tw th < <(dims "$tmp/ititle.png")
convert -size ${IW}x${IH} xc:none "$tmp/ititle.png" -geometry +$(((IW - 1 - tw) / 2))+14 -compose over -composite \
  "$tmp/itext.png"
# A red hairline under the heading, fading out at both ends.
convert "$tmp/ipage.png" \
  \( \( -size 180x1 -define gradient:direction=east gradient:'#00000000'-'#e03018' \) \
     \( -size 180x1 -define gradient:direction=east gradient:'#e03018'-'#00000000' \) +append \) \
  -geometry +$(((IW - 1) / 2 - 180))+$((14 + th + 8)) -compose over -composite "$tmp/ipage.png"

draws=()
base=$((14 + th + 26))
while IFS= read -r line; do
  if [ -z "$line" ]; then
    base=$((base + kGap))
    continue
  fi
  w=$(convert -font "$kSans" -pointsize $kBody label:"$line" -format '%w' info:)
  [ "$w" -le $kMaxWidth ] || die "info text line too wide ($w px): $line"
  draws+=(-annotate "+$kLeft+$base" "$line")
  base=$((base + kLead))
done <"$tmp/help.txt"
[ $base -le 530 ] || die "info text runs too far down (baseline $base)"
convert "$tmp/itext.png" -font "$kSans" -pointsize $kBody -fill white "${draws[@]}" "$tmp/itext.png"

# The closing lines, each placed over its click target: the ink centred between X0 and X1 (the
# target's edges, a little inside them), the baseline given. A line whose ink would reach past
# its target is an error: a click on its first or last letters would do nothing.
# centred TEXT FONT PX X0 X1 BASELINE
centred() {
  local left width x
  # Where the ink lies when drawn at x = 100: measured, as the drawing itself will place it.
  read -r left width < <(convert -size ${IW}x${IH} xc:none -font "$2" -pointsize "$3" -fill white \
    -annotate "+100+$6" "$1" -trim -format '%X %w\n' info: | tr -d '+')
  x=$(( ($4 + $5 - width) / 2 - (left - 100) ))
  if [ $((x + left - 100)) -lt "$4" ] || [ $((x + left - 100 + width)) -gt "$5" ]; then
    die "\"$1\" is $width px wide: it does not fit between x = $4 and $5"
  fi
  convert "$tmp/itext.png" -font "$2" -pointsize "$3" -fill white -annotate "+$x+$6" "$1" "$tmp/itext.png"
}
centred "For more information, news and updates visit the web sites" "$kSans" $kBody 0 499 530
# The addresses over Label1 (192..305) and Label2 (160..337), both in one size: the size at
# which the longer one still fits its target with two pixels to spare on either side.
centred "mohaa-modding.example" "$kNarrow" 10.5 194 303 557
centred "or" "$kSans" 11 192 305 572
centred "varrowmere.example" "$kNarrow" 10.5 162 335 589
centred "Exit" "$kSans" 15 456 497 592

# A dark halo under every letter keeps the text readable over the rays.
convert "$tmp/ipage.png" \
  \( "$tmp/itext.png" -alpha extract -morphology dilate disk:1.5 -blur 0x1.2 \
     \( +clone -fill black -colorize 100 \) +swap -alpha off -compose CopyOpacity -composite \) \
  -compose over -composite \
  "$tmp/itext.png" -compose over -composite \
  -alpha off -strip -sampling-factor 1x1 -quality 90 "$out/info.jpg"
check "$out/info.jpg" 500 600

# ---------------------------------------------------------------------------------------------
# The pointing hand: 32 x 32, the sixteen VGA colours only, hot spot at the finger tip (12,1).
# Python writes both the PNG (through a PAM) and the Windows cursor with its hot spot.
# ---------------------------------------------------------------------------------------------
python3 - "$tmp/hand.pam" "$out/hand.cur" <<'EOF'
import struct, sys

ART = """
................................
...........KKKK.................
..........KWWWWK................
..........KWWWWK................
..........KWWWWK................
..........KWWWWK................
..........KWWWWK................
..........KWWWWKKKK.............
..........KWWWWKWWWKKKK.........
..........KWWWWKWWWKWWWK........
..........KWWWWKWWWKWWWKKK......
..........KWWWWKWWWKWWWKWWK.....
..........KWWWWKWWWKWWWKWWK.....
...KKK....KWWWWWWWWWWWWWWWK.....
..KWWWK...KWWWWWWWWWWWWWWWK.....
..KWWWWK..KWWWWWWWWWWWWWWWK.....
...KWWWWK.KWWWWWWWWWWWWWWWK.....
....KWWWWKKWWWWWWWWWWWWWWGK.....
.....KWWWWWWWWWWWWWWWWWWWGK.....
......KWWWWWWWWWWWWWWWWWWGK.....
.......KWWWWWWWWWWWWWWWWWGK.....
........KWWWWWWWWWWWWWWWGK......
.........KWWWWWWWWWWWWWWGK......
..........KWWWWWWWWWWWWGK.......
..........KWWWWWWWWWWWWGK.......
..........KKKKKKKKKKKKKKK.......
..........KBBBBBBBBBBBBNK.......
..........KBBBBBBBBBBBBNK.......
..........KNNNNNNNNNNNNNK.......
..........KKKKKKKKKKKKKKK.......
................................
................................
""".split()
HOT = (12, 1)
# The standard sixteen-colour palette; the art uses black, white, silver, blue and navy.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
INDEX = {"K": 0, "W": 15, "G": 7, "B": 12, "N": 4}

assert len(ART) == 32 and all(len(row) == 32 for row in ART), "hand art must be 32 x 32"
assert ART[HOT[1]][HOT[0]] == "K" and ART[HOT[1] - 1][HOT[0]] == ".", "hot spot must be the tip"

pam, cur = sys.argv[1], sys.argv[2]
with open(pam, "wb") as f:
    f.write(b"P7\nWIDTH 32\nHEIGHT 32\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
    for row in ART:
        for c in row:
            f.write(bytes(VGA[INDEX[c]]) + b"\xff" if c != "." else b"\0\0\0\0")

# A .cur is an .ico whose directory has type 2 and keeps the hot spot where an icon keeps its
# planes and bit count. The image is a 4-bit DIB of double height: colours, then the AND mask.
xor = bytearray()
mask = bytearray()
for row in reversed(ART):
    nibbles = [INDEX.get(c, 0) for c in row]
    xor += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, 32, 2))
    bits = 0
    for c in row:
        bits = (bits << 1) | (1 if c == "." else 0)
    mask += struct.pack(">I", bits)
palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
dib = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
image = dib + palette + bytes(xor) + bytes(mask)
with open(cur, "wb") as f:
    f.write(struct.pack("<HHH", 0, 2, 1))
    f.write(struct.pack("<BBBBHHII", 32, 32, 16, 0, HOT[0], HOT[1], len(image), 6 + 16))
    f.write(image)
EOF
convert "$tmp/hand.pam" "${kPngOpts[@]}" "PNG32:$out/hand.png"
check "$out/hand.png" 32 32
check "$out/hand.cur" 32 32

# ---------------------------------------------------------------------------------------------
# Window icon: white figures 2.0 on a red and black burst; 48 x 48, with 32 and 16 for Windows.
# Drawn at four times the size and scaled down, so the edges are smooth.
# ---------------------------------------------------------------------------------------------
burst=$(python3 - <<'EOF'
import math
c, n = 95.5, 16
outer, inner = 95.0, 72.0
pts = []
for i in range(2 * n):
    r = outer if i % 2 == 0 else inner
    a = -math.pi / 2 + i * math.pi / n
    pts.append("%.1f,%.1f" % (c + r * math.cos(a), c + r * math.sin(a)))
wedges = []
for i in range(0, 2 * n, 2):
    a0 = -math.pi / 2 + (i - 0.5) * math.pi / n
    a1 = -math.pi / 2 + (i + 0.5) * math.pi / n
    wedges.append("polygon %.1f,%.1f %.1f,%.1f %.1f,%.1f" % (
        c, c, c + 140 * math.cos(a0), c + 140 * math.sin(a0), c + 140 * math.cos(a1), c + 140 * math.sin(a1)))
print("polygon " + " ".join(pts) + "|" + " ".join(wedges))
EOF
)
burstShape=${burst%%|*} burstWedges=${burst#*|}
convert -size 192x192 -define gradient:center=95.5,95.5 -define gradient:radii=96,96 \
  radial-gradient:'#ff4a24'-'#9a0c06' \
  \( -size 192x192 xc:black -fill white -draw "$burstWedges" -blur 0x1 \
     -fill black -draw "circle 95.5,95.5 95.5,70" -blur 0x3 \) \
  -compose multiply -composite "$tmp/burstfill.png"
convert "$tmp/burstfill.png" \( -size 192x192 xc:black -fill white -draw "$burstShape" \) \
  -alpha off -compose CopyOpacity -composite \
  -fill none -stroke '#200000' -strokewidth 4 -draw "$burstShape" "$tmp/burst.png"
mask icon20 "$kSans" 88 "2.0" -kerning -4
convert "$tmp/icon20.m.png" -resize 128x128 "$tmp/icon20.m.png"
solid icon20 "$tmp/icon20.png" white
read -r w h < <(dims "$tmp/icon20.png")
convert "$tmp/burst.png" \
  \( "$tmp/icon20.png" -alpha extract -morphology dilate disk:7 \
     \( +clone -fill black -colorize 100 \) +swap -alpha off -compose CopyOpacity -composite \) \
  -geometry +$(((192 - w) / 2 - 7))+$(((192 - h) / 2 - 7)) -compose over -composite \
  "$tmp/icon20.png" -geometry +$(((192 - w) / 2))+$(((192 - h) / 2)) -compose over -composite \
  "$tmp/icon192.png"
for s in 48 32 16; do
  convert "$tmp/icon192.png" -filter Lanczos -resize ${s}x${s} "$tmp/icon$s.png"
done
convert "$tmp/icon48.png" "${kPngOpts[@]}" "PNG32:$out/icon.png"
check "$out/icon.png" 48 48
convert "$tmp/icon48.png" "$tmp/icon32.png" "$tmp/icon16.png" "$tmp/icon-true.ico"

# The same 48 x 48 picture in 256 colours, for a display that shows no more: its own colours
# over black, with a one-bit mask where the picture is transparent. Added to the three
# true-colour images, which modern systems take.
convert "$tmp/icon48.png" -alpha extract -threshold 50% -depth 8 "$tmp/icon48-mask.pgm"
convert "$tmp/icon48.png" -background black -alpha remove -alpha off +dither -colors 256 -depth 8 \
  "$tmp/icon48-256.ppm"
python3 - "$tmp/icon-true.ico" "$tmp/icon48-256.ppm" "$tmp/icon48-mask.pgm" "$out/icon.ico" <<'EOF'
import struct
import sys

def netpbm(path, magic):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum; no comments are written
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == magic and fields[3] == b"255", path
    return int(fields[1]), int(fields[2]), data[at + 1:]

true_ico, colours_path, mask_path, out = sys.argv[1:]
w, h, rgb = netpbm(colours_path, b"P6")
mw, mh, alpha = netpbm(mask_path, b"P5")
assert (w, h) == (48, 48) == (mw, mh)

pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
palette = sorted(set(pixels))
assert len(palette) <= 256, "more than 256 colours"
index = {colour: i for i, colour in enumerate(palette)}

# A DIB of double height: the colour indices, then the AND mask, both bottom row first, each
# row padded to four bytes. A set mask bit lets the screen through.
rows = bytearray()
mask = bytearray()
for y in reversed(range(h)):
    rows += bytes(index[pixels[y * w + x]] for x in range(w))
    bits = 0
    for x in range(w):
        bits = (bits << 1) | (1 if alpha[y * w + x] < 128 else 0)
    mask += (bits << (64 - w)).to_bytes(8, "big")
table = b"".join(bytes((c[2], c[1], c[0], 0)) for c in palette) + bytes(4 * (256 - len(palette)))
header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, len(rows) + len(mask), 0, 0, 256, 0)
indexed = header + table + bytes(rows) + bytes(mask)

ico = open(true_ico, "rb").read()
_, kind, count = struct.unpack_from("<HHH", ico, 0)
assert kind == 1
entries = []
for i in range(count):
    bw, bh, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
    entries.append(((bw, bh, colours, planes, bits), ico[offset:offset + size]))
entries.append(((48, 48, 0, 1, 8), indexed))  # a colour count of 0 means 256

with open(out, "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for (bw, bh, colours, planes, bits), image in entries:
        f.write(struct.pack("<BBBBHHII", bw, bh, colours, 0, planes, bits, len(image), offset))
        offset += len(image)
    for _, image in entries:
        f.write(image)
EOF
[ "$(identify -format '%wx%h ' "$out/icon.ico")" = "48x48 32x32 16x16 48x48 " ] ||
  die "icon.ico must hold 48, 32 and 16 in true colour and 48 in 256 colours"
