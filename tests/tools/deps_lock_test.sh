#!/usr/bin/env bash
# tools/deps.sh with apt-get and dpkg-query stood in for: a lock held for two
# tries is waited for (said once) and the install goes on; a lock held past the
# bounded wait ends with an error saying so; any other apt failure ends at once.
set -uo pipefail
deps="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Not root: sudo runs the command as it is.
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
# Every package is missing.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
# apt-get: the lock message on its first two tries (on every try with held-forever); with
# broken, another failure.
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
n=\$(cat "$work/tries" 2>/dev/null || echo 0); n=\$((n + 1)); echo \$n > "$work/tries"
echo "apt-get \$*" >> "$work/calls"
if [ -e "$work/broken" ]; then echo "E: Unable to locate package nope" >&2; exit 100; fi
if [ -e "$work/held-forever" ] || [ \$n -le 2 ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 42 (unattended-upgr)" >&2
  exit 100
fi
exit 0
STUB
chmod +x "$work/bin/"*
run() { PATH="$work/bin:$PATH" MISSION_DEPS_RETRY=0.1 MISSION_DEPS_LOCK_WAIT="$1" bash "$deps" > "$work/out" 2> "$work/err"; }
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$work/err"; echo "--- calls:"; cat "$work/calls" 2>/dev/null; exit 1; }

run 30; rc=$?
[ $rc -eq 0 ] || fail "a lock held for two tries: exit $rc"
[ "$(grep -c 'waiting up to 30 s' "$work/err")" -eq 1 ] || fail "the wait is not said once"
grep -q "apt-get -o DPkg::Lock::Timeout=0 install" "$work/calls" || fail "no install after the wait"

rm -f "$work/tries" "$work/calls"; touch "$work/held-forever"
run 1; rc=$?
[ $rc -ne 0 ] || fail "a lock held for ever: exit 0"
grep -q "still holds the lock after 1 s" "$work/err" || fail "the give-up is not said"

rm -f "$work/tries" "$work/calls" "$work/held-forever"; touch "$work/broken"
run 30; rc=$?
[ $rc -ne 0 ] || fail "a broken apt: exit 0"
[ "$(wc -l < "$work/calls")" -eq 1 ] || fail "a failure other than the lock is retried"
grep -q "Unable to locate package" "$work/err" || fail "apt's own error is not shown"
echo "ok"
