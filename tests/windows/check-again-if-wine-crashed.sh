#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-again-if-wine-crashed.sh: again-if-wine-crashed.sh runs a suite a
# second time only where Wine died of SIGSEGV, once, and ends as the last
# run ended: with its status, or by its signal.
set -uo pipefail
again="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/again-if-wine-crashed.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# A stand-in for Wine: each run takes the next of the given endings
# (a number is an exit status, a name a signal it dies of) and counts
# itself in the file "runs".
cat >"$work/suite.sh" <<'SUITE'
#!/usr/bin/env bash
echo run >>runs
ending="$(sed -n "$(wc -l <runs)p" endings)"
case "$ending" in
    [0-9]*) exit "$ending" ;;
    *) kill -s "$ending" $$ ;;
esac
SUITE
chmod +x "$work/suite.sh"

# name | endings of the runs | runs | how the script ends | lines in the log
while IFS='|' read -r name endings runs ends logged; do
    rm -f "$work/runs" "$work/log"
    tr ' ' '\n' <<<"$endings" >"$work/endings"
    # Python tells an end by a signal (a negative number) from an exit
    # status, which the shell does not.
    status="$(cd "$work" && python3 -c 'import subprocess, sys; print(subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL).returncode)' \
        "$again" "$work/log" "$work/suite.sh" tst_something.exe)"
    case "$ends" in
        [0-9]*) expected="$ends" ;;
        *) expected="-$(kill -l "$ends")" ;;
    esac
    seen_runs="$(wc -l <"$work/runs")"
    seen_logged="$( [ -f "$work/log" ] && grep -c 'tst_something.exe' "$work/log" || echo 0)"
    if [ "$status" != "$expected" ] || [ "$seen_runs" != "$runs" ] || [ "$seen_logged" != "$logged" ]; then
        echo "FAIL $name: status $status (not $expected), $seen_runs runs (not $runs), $seen_logged lines logged (not $logged)"
        failed=1
    else
        echo "PASS $name"
    fi
done <<'CASES'
passes|0|1|0|0
fails|3|1|3|0
crashes, then passes|SEGV 0|2|0|1
crashes, then fails|SEGV 3|2|3|1
crashes twice|SEGV SEGV|2|SEGV|1
killed|KILL|1|KILL|0
aborts|ABRT|1|ABRT|0
CASES
exit "$failed"
