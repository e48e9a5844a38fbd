#!/usr/bin/env bash
# Checks the message catalogs: the template holds exactly the texts that the
# sources translate, and every language's catalog translates all of them.
# Usage: catalog_check.sh SOURCE-DIR SOURCE-FILE...
set -euo pipefail
cd "$1"
shift

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

xgettext --from-code=UTF-8 --language=C++ --keyword=_ --keyword=wxTRANSLATE -o "$scratch/current.pot" "$@"
template=resources/po/Quarvel.pot
msgcmp --use-untranslated "$template" "$scratch/current.pot" ||
  { echo "FAIL: $template lacks texts of the sources: cmake --build build --target pot" >&2; exit 1; }
msgcmp --use-untranslated "$scratch/current.pot" "$template" ||
  { echo "FAIL: $template holds texts the sources no longer have: cmake --build build --target pot" >&2; exit 1; }

for catalog in resources/po/*.po; do
  msgcmp "$catalog" "$template" || { echo "FAIL: $catalog does not translate everything" >&2; exit 1; }
done
echo "PASS: catalogs"
