#!/usr/bin/env bash
# wine-fonts.sh PREFIX: puts the fonts that the dialog templates ask for into
# the Wine prefix's Fonts folder, from Debian's fonts-wine: Tahoma (Wine's
# substitute for "MS Shell Dlg") and Wine's raster Fixedsys, vgafix.fon. This
# Wine reads no fonts of its own from /usr/share/wine/fonts, only those of
# fontconfig's folders (no Tahoma, no Fixedsys) and of the prefix; of Wine's
# Fixedsys files it skips fixedsys.ttf (a bitmap-only TrueType font), so it is
# the .fon. Copies only what is missing, each file whole (a Wine program may
# be starting in the prefix).
set -euo pipefail

prefix=$1
source=/usr/share/wine/fonts
fonts=$prefix/drive_c/windows/Fonts
for font in tahoma.ttf tahomabd.ttf vgafix.fon; do
    [ -f "$fonts/$font" ] && continue
    if [ ! -f "$source/$font" ]; then
        echo "wine-fonts.sh: $source/$font is missing (the package fonts-wine: ./install.sh)" >&2
        exit 1
    fi
    mkdir -p "$fonts"
    cp "$source/$font" "$prefix/.$font.$$"
    mv -f "$prefix/.$font.$$" "$fonts/$font"
done
