#!/usr/bin/env bash
# The converter as the image corpus's checker runs it (INPUT -o OUTPUT), storing every size
# anew as one entry: that checker reads 32-bit and PNG entries only, one square entry per
# side, while an icon's own entries (palettes, variants, odd shapes) are otherwise written
# back as they were. GLIMMERDRAW_ICO names the converter.
exec "$GLIMMERDRAW_ICO" "$@" --storage auto
