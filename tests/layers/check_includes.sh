#!/usr/bin/env bash
# The include arrows point one way:
# window -> app -> view -> store/search/output/advert -> platform.
set -uo pipefail
src="$1/src"
fail=0
forbid() {   # folder, pattern of includes it must not have
  local hits
  hits=$(grep -rnE "^#\s*include\s+\"($2)/" "$src/$1" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "src/$1 must not include $2:"
    echo "$hits"
    fail=1
  fi
}
forbid platform 'window|app|view|store|search|output|advert'
for lower in store search output advert; do
  [ -d "$src/$lower" ] && forbid "$lower" 'window|app|view'
done
forbid view 'window|app'
forbid app window
[ $fail -eq 0 ] && echo "include arrows point one way"
exit $fail
