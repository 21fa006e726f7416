#!/bin/sh
# Draws the program's pictures into resources/images/:
#   IM0.jpg      - the logo at the top of every built-in page, 275 x 134;
#   APPICON.png  - the application icon, 140 x 134, 256-colour palette;
#   logo_*.bmp   - the word-marks of the thirteen service buttons, 24-bit BMP
#                  on white, each of the size its button expects;
#   *@2x.*       - the same pictures drawn again at twice the size, for
#                  screens scaled to 200 %.
# Everything is drawn here from shapes and the Liberation Sans font, so the
# output is the same on every run. Needs ImageMagick (convert) and
# fonts-liberation. Run from anywhere: sh resources/make_images.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out="$here/images"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

SANS=Liberation-Sans
BOLD=Liberation-Sans-Bold

# The program's palette.
PALE='#C0DFF1'
SKY='#68B3DF'
BLUE='#50A6DA'
DEEP='#257AAD'

# No dates or other run-dependent chunks in the files.
STRIP="-strip -define png:exclude-chunks=date,time"

# The motif: a bookmark ribbon with a quill laid across it. Drawn in a
# 70 x 112 box; the callers move and scale it with translate/scale.
motif() {
  printf '%s' "
    stroke '$DEEP' stroke-width 2 fill '$BLUE'
    path 'M 4,2 L 46,2 L 46,98 L 25,80 L 4,98 Z'
    stroke none fill '$SKY'
    path 'M 8,6 L 42,6 L 42,14 L 8,14 Z'
    stroke '$DEEP' stroke-width 1.5 fill white
    path 'M 16,100 C 20,70 38,32 68,4 C 66,36 50,70 24,96 Z'
    stroke '$DEEP' stroke-width 2 fill none
    path 'M 10,110 C 26,80 44,42 66,8'
    stroke '$DEEP' stroke-width 1 fill none
    path 'M 30,70 L 46,62 M 36,56 L 52,48 M 42,42 L 58,34 M 48,30 L 62,22'
  "
}

# ---- IM0: logo for the pages -------------------------------------------------
convert -size 275x134 gradient:white-"$PALE" \
  -draw "translate 14,10 $(motif)" \
  -font "$BOLD" -pointsize 42 -fill "$DEEP" -annotate +92+72 'Quillbay' \
  -font "$SANS" -pointsize 14 -fill "$BLUE" -annotate +94+96 'умный помощник блоггера' \
  -fill "$SKY" -draw 'rectangle 92,106 260,108' \
  -fill "$DEEP" -draw 'rectangle 92,106 128,108' \
  $STRIP -quality 92 -sampling-factor 1x1 "$out/IM0.jpg"

# ---- APPICON: application icon ------------------------------------------------
convert -size 140x134 xc:none \
  -fill "$PALE" -stroke "$DEEP" -strokewidth 3 -draw 'roundrectangle 3,3 136,130 22,22' \
  -stroke none -fill "$SKY" -draw 'roundrectangle 10,106 129,123 8,8' \
  -draw "translate 34,8 scale 1.05,1.05 $(motif)" \
  -background white -alpha remove -alpha off \
  -colors 256 $STRIP PNG8:"$out/APPICON.png"

# ---- Service word-marks -----------------------------------------------------------
# logo FILE WIDTH HEIGHT TEXT TEXT-COLOUR MARK-COLOUR
# A small square in MARK-COLOUR at the left, then TEXT in bold, as large as
# fits into the rest of the picture with a pixel of white around it.
logo() {
  file=$1; w=$2; h=$3; text=$4; ink=$5; mark=$6
  side=$((h / 2))
  [ "$side" -lt 7 ] && side=7
  top=$(((h - side) / 2))
  tx=$((side + 5))
  tw=$((w - tx - 1))
  th=$((h - 2))
  size=$h
  while :; do
    convert -background white -fill "$ink" -font "$BOLD" -pointsize "$size" \
      label:"$text" -trim +repage "$tmp/text.png"
    iw=$(identify -format '%w' "$tmp/text.png")
    ih=$(identify -format '%h' "$tmp/text.png")
    if [ "$iw" -le "$tw" ] && [ "$ih" -le "$th" ]; then break; fi
    size=$((size - 1))
  done
  convert -size "${w}x${h}" xc:white \
    -fill "$mark" -draw "rectangle 2,$top $((side + 1)),$((top + side - 1))" \
    "$tmp/text.png" -gravity west -geometry "+${tx}+0" -composite \
    -type TrueColor -alpha off $STRIP BMP3:"$out/$file"
}

logo logo_memori.bmp      87 22 'memori.ru'        '#2F6FB0' '#F28C28'
logo logo_moemesto.bmp   103 19 'МоёМесто'         '#3A8A3A' '#E0452B'
logo logo_toodoo.bmp      68 14 'toodoo'           '#D9572A' '#6BAA2E'
logo logo_myscoop.bmp     79 21 'myscoop'          '#7A3FA0' '#F2B705'
logo logo_ruspace.bmp     76 22 'RuSpace'          '#1F5FA8' '#D8302C'
logo logo_yandex.bmp     139 18 'Яндекс.Закладки'  '#222222' '#E8322B'
logo logo_bobrdobr.bmp    82 19 'БобрДобр'         '#8A5A2B' '#3C8DC5'
logo logo_misterwong.bmp 115 22 'Mister Wong'      '#C0392B' '#333333'
logo logo_webmarks.bmp    90 20 'webmarks'         '#2A7F8F' '#F39C12'
logo logo_vaau.bmp        54 16 'vaau'             '#E0701B' '#2E86C1'
logo logo_myelect.bmp     68 20 'MyElect'          '#1E8449' '#8E44AD'
logo logo_lopas.bmp       77 20 'Lopas'            '#B03A2E' '#17A589'
logo logo_news2.bmp       81 17 'News2'            '#2C3E50' '#E74C3C'

# ---- Double density (200 % scaling) -------------------------------------------
# The same pictures drawn again from their shapes at twice the size, not
# enlarged from the 96-dpi ones: the program picks them when the screen's
# scale factor is 2. Coordinates, pen widths and point sizes are the ones
# above times two.
convert -size 550x268 gradient:white-"$PALE" \
  -draw "translate 28,20 scale 2,2 $(motif)" \
  -font "$BOLD" -pointsize 84 -fill "$DEEP" -annotate +184+144 'Quillbay' \
  -font "$SANS" -pointsize 28 -fill "$BLUE" -annotate +188+192 'умный помощник блоггера' \
  -fill "$SKY" -draw 'rectangle 184,212 521,217' \
  -fill "$DEEP" -draw 'rectangle 184,212 257,217' \
  $STRIP -quality 92 -sampling-factor 1x1 "$out/IM0@2x.jpg"

convert -size 280x268 xc:none \
  -fill "$PALE" -stroke "$DEEP" -strokewidth 6 -draw 'roundrectangle 6,6 273,261 44,44' \
  -stroke none -fill "$SKY" -draw 'roundrectangle 20,212 259,247 16,16' \
  -draw "translate 68,16 scale 2.1,2.1 $(motif)" \
  -background white -alpha remove -alpha off \
  -colors 256 $STRIP PNG8:"$out/APPICON@2x.png"

logo logo_memori@2x.bmp     174 44 'memori.ru'        '#2F6FB0' '#F28C28'
logo logo_moemesto@2x.bmp   206 38 'МоёМесто'         '#3A8A3A' '#E0452B'
logo logo_toodoo@2x.bmp     136 28 'toodoo'           '#D9572A' '#6BAA2E'
logo logo_myscoop@2x.bmp    158 42 'myscoop'          '#7A3FA0' '#F2B705'
logo logo_ruspace@2x.bmp    152 44 'RuSpace'          '#1F5FA8' '#D8302C'
logo logo_yandex@2x.bmp     278 36 'Яндекс.Закладки'  '#222222' '#E8322B'
logo logo_bobrdobr@2x.bmp   164 38 'БобрДобр'         '#8A5A2B' '#3C8DC5'
logo logo_misterwong@2x.bmp 230 44 'Mister Wong'      '#C0392B' '#333333'
logo logo_webmarks@2x.bmp   180 40 'webmarks'         '#2A7F8F' '#F39C12'
logo logo_vaau@2x.bmp       108 32 'vaau'             '#E0701B' '#2E86C1'
logo logo_myelect@2x.bmp    136 40 'MyElect'          '#1E8449' '#8E44AD'
logo logo_lopas@2x.bmp      154 40 'Lopas'            '#B03A2E' '#17A589'
logo logo_news2@2x.bmp      162 34 'News2'            '#2C3E50' '#E74C3C'

# ---- Desktop icons: the square icon of the hicolor theme ------------------------
# The application icon's design on a square tile, for the desktop's menus and
# software centres (the window keeps APPICON). Written as SVG to
# resources/icons/quillbay.svg from the same motif, then rendered from that
# file to quillbay-N.png at each theme size. Not compiled into the program,
# hence outside images/. Needs rsvg-convert (librsvg2-bin) as well.
icons="$here/icons"
mkdir -p "$icons"
# The motif's drawing commands as SVG elements: each "path" takes the stroke
# and fill set before it.
motif_svg() {
  motif | tr -s ' \n' '  ' | sed "s/'//g" | awk '{
    stroke = "none"; width = 1; fill = "none"
    for (i = 1; i <= NF; i++) {
      if ($i == "stroke") stroke = $(++i)
      else if ($i == "stroke-width") width = $(++i)
      else if ($i == "fill") fill = $(++i)
      else if ($i == "path") {
        d = ""
        while (i < NF && $(i + 1) !~ /^(stroke|stroke-width|fill|path)$/) d = d (d == "" ? "" : " ") $(++i)
        printf "    <path d=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%s\"/>\n", d, fill, stroke, width
      }
    }
  }'
}
cat > "$icons/quillbay.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <rect x="3.5" y="3.5" width="121" height="121" rx="20" fill="$PALE" stroke="$DEEP" stroke-width="3"/>
  <rect x="10" y="98" width="108" height="16" rx="7" fill="$SKY"/>
  <g transform="translate(29 7)">
$(motif_svg)
  </g>
</svg>
SVG
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$icons/quillbay.svg" -o "$tmp/icon.png"
  convert "$tmp/icon.png" $STRIP PNG32:"$icons/quillbay-$size.png"
done
