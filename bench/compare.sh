#!/usr/bin/env bash
# lexitally-rank against the tools a user would otherwise pick, side by side
# in one run: whole-process medians from hyperfine, ratios to `wc -w`, and
# peak memory (maximum resident set of the largest process, GNU time %M).
#
#   bash bench/compare.sh [CORPUS...]     default: en-5mb ru brown nlp
#   bash bench/compare.sh --vs OTHER_RANK [CORPUS...]
#
# --vs: this lexitally-rank against another build of it, OTHER_RANK (a
# lexitally-rank built from another commit, say), whole processes taking
# turns: PAIRS (default 21) runs of each, one of this then one of the other,
# on a one-word text and each corpus (default: all of bench/make-corpora.sh);
# per pair the ratio this/other, and its median. Nothing else is measured.
#
# Environment: ROUNDS (default 5) and RUNS (timed runs per command and round,
# default 3); LEXITALLY_RANK, a lexitally-rank to measure instead of building
# one into build-bench/; CORPORA, the folder of the texts (default bench/corpora).
#
# The machines are shared and noisy, and hyperfine times one command after
# the other. So the commands take turns in rounds, one hyperfine run each,
# and a median is taken over all runs of all rounds: load that comes and goes
# then falls on every command alike.
#
# Everything runs with LC_ALL=C.UTF-8, the locale lexitally-rank, wc -w,
# sort, python3 and mawk then share; the tr pipeline sets LC_ALL=C for its
# first tr itself, as written. The peers:
#   wc -w         counts words only: the floor for any tool that reads the text
#   tr | sort     LC_ALL=C tr -cs 'A-Za-z0-9!' '\n' < F | tr A-Z a-z | sort | uniq -c | sort -rn
#   python3       bench/counter.py: collections.Counter by Lexitally's word rule
#   mawk          bench/wordfreq.awk (Debian's mawk) | sort -rn
# Then lexitally-rank's options on en-5mb against its plain run: the other
# formats, --top, and --stop-words with bench/stop-words-500.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
corpora="${CORPORA:-$here/corpora}"
rounds="${ROUNDS:-5}"
runs="${RUNS:-3}"
other=""
if [ "${1:-}" = --vs ]; then
  other="${2:?--vs needs the other lexitally-rank}"
  shift 2
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=(en-5mb ru brown nlp)
  [ -z "$other" ] || names=(en-1mb en-1.8mb en-5mb ru brown nlp)
fi

bash "$root/scripts/install-deps.sh" hyperfine time mawk python3

for name in "${names[@]}" en-1mb en-1.8mb en-5mb; do
  if [ ! -f "$corpora/$name.txt" ]; then
    bash "$here/make-corpora.sh" "$corpora"
    break
  fi
done

rank="${LEXITALLY_RANK:-}"
if [ -z "$rank" ]; then
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLEXITALLY_GUI=OFF -DLEXITALLY_TESTS=OFF -DLEXITALLY_BENCH=OFF >/dev/null
  cmake --build "$root/build-bench" --target lexitally-rank >/dev/null
  rank="$root/build-bench/cli/lexitally-rank"
fi

export LC_ALL=C.UTF-8
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# measure TAG [hyperfine options] -n LABEL COMMAND ...: ROUNDS hyperfine runs
# into $scratch/TAG-*.json.
measure() {
  local tag="$1"
  shift
  for round in $(seq "$rounds"); do
    # Warnings about very short commands would drown the table; a failing
    # command still stops the script, with hyperfine's message.
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$scratch/$tag-$round.json" "$@" \
      >/dev/null 2>"$scratch/hyperfine.log" || { cat "$scratch/hyperfine.log" >&2; exit 1; }
  done
}

# Median of three peak-memory readings of one command, in KiB.
peak_kib() {
  local readings=()
  for _ in 1 2 3; do
    readings+=("$(/usr/bin/time -f %M sh -c "$1" 2>&1 >/dev/null | tail -n 1)")
  done
  printf '%s\n' "${readings[@]}" | sort -n | sed -n 2p
}

echo "lexitally-rank: $rank"
echo "locale: LC_ALL=$LC_ALL; awk: $(mawk -W version 2>&1 | head -n 1); $(python3 --version)"
echo "$rounds rounds of $runs runs per command; hyperfine $(hyperfine --version | cut -d' ' -f2)"

labels=(lexitally-rank "wc -w" "tr | sort | uniq" "python3 Counter" "mawk | sort")
# The commands, each on `file`.
set_commands() {
  local file=$1
  commands=(
    "'$rank' '$file'"
    "wc -w '$file'"
    "LC_ALL=C tr -cs 'A-Za-z0-9!' '\\n' < '$file' | tr A-Z a-z | sort | uniq -c | sort -rn"
    "python3 '$here/counter.py' '$file'"
    "mawk -f '$here/wordfreq.awk' '$file' | sort -rn"
  )
}
if [ -n "$other" ]; then
  pairs="${PAIRS:-21}"
  printf 'word' > "$scratch/one-word.txt"
  echo "this: $rank"
  echo "other: $other"
  echo "$pairs pairs, this then other; wall time medians and the median of the pair ratios"
  printf '  %-12s%12s%12s%14s\n' text "this ms" "other ms" "this/other"
  for name in one-word "${names[@]}"; do
    file="$corpora/$name.txt"
    [ "$name" != one-word ] || file="$scratch/one-word.txt"
    for pair in $(seq "$pairs"); do
      # One run each per call, so that the two alternate; no shell, whose
      # start-up hyperfine would take off a run of a few milliseconds.
      hyperfine -N --style none --runs 1 --export-json "$scratch/vs-$pair.json" \
        -n this "'$rank' '$file'" -n other "'$other' '$file'" >/dev/null 2>"$scratch/hyperfine.log" ||
        { cat "$scratch/hyperfine.log" >&2; exit 1; }
    done
    python3 - "$scratch" "$name" <<'PY'
import glob, json, statistics, sys
this, other = [], []
for path in glob.glob(f"{sys.argv[1]}/vs-*.json"):
    results = {r["command"]: r["times"][0] for r in json.load(open(path))["results"]}
    this.append(results["this"])
    other.append(results["other"])
ratio = statistics.median(a / b for a, b in zip(this, other))
print(f"  {sys.argv[2]:<12}{statistics.median(this) * 1000:>12.1f}{statistics.median(other) * 1000:>12.1f}{ratio:>14.3f}")
PY
    rm -f "$scratch"/vs-*.json
  done
  exit 0
fi

# What each command takes for a one-word text: its program, libraries and
# interpreter, whatever the text. The last column is the peak above that.
printf 'word' > "$scratch/one-word.txt"
set_commands "$scratch/one-word.txt"
base=()
for command in "${commands[@]}"; do
  base+=("$(peak_kib "$command")")
done
# lexitally-rank loads ICU only for a text that needs it, which one word never
# does; for a text that does, its start is that of two words that need ICU.
loads_icu() { LC_ALL=C.UTF-8 LD_DEBUG=files "$rank" "$1" 2>&1 >/dev/null | grep libicui18n >/dev/null; }
printf '\xc3\xa9 e' > "$scratch/icu-words.txt"
loads_icu "$scratch/icu-words.txt" || { echo "lexitally-rank did not load ICU for two words that need it" >&2; exit 1; }
rank_base_icu=$(peak_kib "'$rank' '$scratch/icu-words.txt'")
rank_base=${base[0]}
for name in "${names[@]}"; do
  file="$corpora/$name.txt"
  set_commands "$file"
  args=()
  for i in "${!commands[@]}"; do
    args+=(-n "${labels[$i]}" "${commands[$i]}")
  done
  measure "$name" "${args[@]}"
  base[0]=$rank_base
  ! loads_icu "$file" || base[0]=$rank_base_icu
  memory=()
  for command in "${commands[@]}"; do
    memory+=("$(peak_kib "$command")")
  done
  python3 - "$scratch" "$name" "$(stat -L -c %s "$file")" "${memory[@]}" "${base[@]}" <<'PY'
import glob, json, statistics, sys
folder, name, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
readings = [int(m) for m in sys.argv[4:]]
memory, base = readings[: len(readings) // 2], readings[len(readings) // 2 :]
times = {}
for path in sorted(glob.glob(f"{folder}/{name}-*.json")):
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) for command, values in times.items()}
floor = median["wc -w"]
print(f"\n{name}.txt, {size:,} bytes")
print(f"  {'command':<18}{'median ms':>10}{'x wc -w':>9}{'peak MB':>9}{'x input':>9}{'above 1 word':>14}")
for (command, seconds), kib, start in zip(median.items(), memory, base):
    above = (kib - start) * 1024 / size
    print(f"  {command:<18}{seconds * 1000:>10.1f}{seconds / floor:>9.2f}{kib / 1024:>9.1f}{kib * 1024 / size:>9.2f}"
          f"{above:>13.2f}x")
PY
done

# Linearity: 1.8 times the bytes should cost at most twice the time. Whole
# processes include a fixed start-up, which flatters the ratio, so it is also
# given with the time for a one-word text taken off both.
small="$corpora/en-1mb.txt"
large="$corpora/en-1.8mb.txt"
measure linear -N \
  -n "lexitally-rank en-1mb" "'$rank' '$small'" -n "lexitally-rank en-1.8mb" "'$rank' '$large'" \
  -n "lexitally-rank start" "'$rank' '$scratch/one-word.txt'" \
  -n "wc -w en-1mb" "wc -w '$small'" -n "wc -w en-1.8mb" "wc -w '$large'" \
  -n "wc -w start" "wc -w '$scratch/one-word.txt'"
python3 - "$scratch" "$(stat -L -c %s "$small")" "$(stat -L -c %s "$large")" <<'PY'
import glob, json, statistics, sys
times = {}
for path in sorted(glob.glob(f"{sys.argv[1]}/linear-*.json")):
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) for command, values in times.items()}
bytes_ratio = int(sys.argv[3]) / int(sys.argv[2])
print(f"\nlinearity, en-1.8mb against en-1mb ({bytes_ratio:.2f}x the bytes)")
for tool in ("lexitally-rank", "wc -w"):
    small, large, start = (median[f"{tool} {case}"] for case in ("en-1mb", "en-1.8mb", "start"))
    print(f"  {tool:<16}{small * 1000:>7.1f} ms -> {large * 1000:>5.1f} ms: {large / small:.2f}x the time;"
          f" less the {start * 1000:.1f} ms of a one-word text: {(large - start) / (small - start):.2f}x")
PY

# The options against the plain run, on en-5mb, each command's median and its
# ratio to the plain run's.
file="$corpora/en-5mb.txt"
stoplist="$here/stop-words-500.txt"
measure options -N \
  -n "plain" "'$rank' '$file'" \
  -n "format=tsv" "'$rank' --format=tsv '$file'" \
  -n "format=csv" "'$rank' --format=csv '$file'" \
  -n "format=json" "'$rank' --format=json '$file'" \
  -n "top=100" "'$rank' --top=100 '$file'" \
  -n "stop-words (500)" "'$rank' --stop-words='$stoplist' '$file'" \
  -n "stop-words, json, top=100" "'$rank' --stop-words='$stoplist' --format=json --top=100 '$file'"
python3 - "$scratch" <<'PY'
import glob, json, statistics, sys
times = {}
for path in sorted(glob.glob(f"{sys.argv[1]}/options-*.json")):
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) for command, values in times.items()}
print("\nlexitally-rank's options on en-5mb, against the plain run")
print(f"  {'options':<38}{'median ms':>10}{'x plain':>9}")
for command, seconds in median.items():
    print(f"  {command:<38}{seconds * 1000:>10.1f}{seconds / median['plain']:>9.3f}")
PY
