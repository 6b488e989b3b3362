#!/usr/bin/env bash
# Builds and caches a second document collection: one document per English
# manual page installed on this machine (/usr/share/man/man*/, symbolic links
# and ".so" redirections left out), one document per line.  Roff requests
# and font escapes are stripped so that the terms are the page's words.
# Usage: fetch_manpages.sh [CACHE_DIR]   prints CACHE_DIR; the collection is
# CACHE_DIR/manpages.docs.
set -euo pipefail
dir="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/cilt/man}"
mkdir -p "$dir"
out="$dir/manpages.docs"
if [[ -s "$out" ]]; then
  echo "$dir"
  exit 0
fi
python3 - "$out.part" <<'PY'
import glob, gzip, os, re, sys

escape = re.compile(r'\\(f[A-Z1-4]|f\[[^]]*\]|\([a-zA-Z-]{2}|\*\(..|\*.|s[-+]?\d|.)')
pages = sorted(p for p in glob.glob('/usr/share/man/man*/*') if os.path.isfile(p) and not os.path.islink(p))
written = 0
with open(sys.argv[1], 'w') as out:
    for path in pages:
        opener = gzip.open if path.endswith('.gz') else open
        try:
            with opener(path, 'rt', errors='replace') as f:
                text = f.read()
        except OSError:
            continue
        if text.lstrip().startswith('.so '):
            continue
        words, in_macro = [], False
        for line in text.splitlines():
            if in_macro:
                in_macro = not line.startswith('..')
                continue
            if line.startswith(('.', "'")):
                # Macros of the man and mdoc packages (capitalised: SH, TP,
                # BR, Nm, Fl) carry the page's words; lower-case roff
                # requests (ds, nr, if, de) and comments carry none.
                request = line[1:].lstrip().split(None, 1)
                in_macro = bool(request) and request[0] in ('de', 'de1', 'am', 'ig')
                if not request or not request[0][:1].isupper() or len(request) < 2:
                    continue
                line = request[1]
            words.append(escape.sub(' ', line))
        doc = ' '.join(' '.join(words).split())
        if doc:
            out.write(doc + '\n')
            written += 1
print(written, 'pages', file=sys.stderr)
PY
mv "$out.part" "$out"
echo "$dir"
