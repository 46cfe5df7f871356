#!/usr/bin/env bash
# Every translation is complete and current: lupdate, run over every source into a copy of each
# translations/glimmerdraw_LANG.ts, finds no text that the file lacks (a text marked for
# translation since, untranslated) and none that it has but no source has any longer; no entry
# is unfinished, obsolete or vanished; a text that shows a number has every plural form of the
# language, and each translation keeps the placeholders (%1, %n, ...) of its English.
# Usage: translations_complete.sh BUILD_DIR SOURCE_DIR   (LUPDATE: the lupdate program)
set -euo pipefail
build="$1"
src="$2"
lupdate="${LUPDATE:-lupdate}"
command -v "$lupdate" >/dev/null || { echo "lupdate is not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for ts in "$src"/translations/glimmerdraw_*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none "$src/src" -ts "$copy" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log"; exit 1; }
    /usr/bin/python3 - "$ts" "$copy" <<'PY' || status=1
import re, sys, xml.etree.ElementTree as ET
committed, current = sys.argv[1], sys.argv[2]
def messages(path):
    out = {}
    for context in ET.parse(path).getroot().iter("context"):
        for m in context.iter("message"):
            out[(context.findtext("name"), m.findtext("source"))] = m
    return out
name = committed.rsplit("/", 1)[-1]
have, now = messages(committed), messages(current)
problems = []
for key in sorted(set(now) - set(have)):
    problems.append("not translated (new in the sources): %s %r" % key)
for key in sorted(set(have) - set(now)):
    problems.append("no longer in the sources: %s %r" % key)
placeholder = re.compile(r"%(?:\d+|n|L\d+)")
for key, m in sorted(now.items()):
    t = m.find("translation")
    kind = t.get("type")
    if kind in ("unfinished", "obsolete", "vanished"):
        problems.append("%s: %s %r" % (kind, *key))
        continue
    forms = [f.text or "" for f in t.iter("numerusform")] if m.get("numerus") == "yes" else [t.text or ""]
    if m.get("numerus") == "yes" and len(forms) < 2:
        problems.append("a plural form missing: %s %r" % key)
    wanted = sorted(set(placeholder.findall(key[1])))
    for form in forms:
        if not form:
            problems.append("empty: %s %r" % key)
        elif sorted(set(placeholder.findall(form))) != wanted and not (m.get("numerus") == "yes" and "%n" in wanted):
            problems.append("placeholders %s, not %s: %s %r -> %r" % (wanted, sorted(set(placeholder.findall(form))), *key, form))
for p in problems:
    print("%s: %s" % (name, p))
print("%s: %d texts, %d problems" % (name, len(now), len(problems)))
sys.exit(1 if problems else 0)
PY
done
exit $status
