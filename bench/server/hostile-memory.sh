#!/bin/sh
# Server peak RSS per hostile playlist at the default caps (1,000,000 entries,
# 512 MB download): each shape alone, then two at once.
# Usage: bench/server/hostile-memory.sh [BENCH_BINARY]
set -e
bench=${1:-build/default/bench/server/solvane-server-bench}
entries=${ENTRIES:-1000000}
server=${SERVER:+--server $SERVER}
for shape in names groups series; do
    for parallel in 1 2; do
        printf '%s x%s: ' "$shape" "$parallel"
        "$bench" --import-phase-only --entries "$entries" --hostile "$shape" --parallel "$parallel" $server |
            sed -n 's/.*\(server peak RSS [0-9]* MB\).*; \(.*\)/\1; \2/p'
    done
done
# A guide whose one title inflates from under 1 MB of gzip to 700 MB.
printf 'guide text bomb: '
"$(dirname "$bench")/solvane-guide-bench" --channels 200 --days 2 --gzip --huge-text 700 2>/dev/null |
    grep 'server peak RSS'
