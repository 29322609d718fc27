#!/usr/bin/env bash
# Where lexitally-rank's time goes, phase by phase, on each corpus: perf
# samples the whole process (call stacks included), and each sample counts for
# the phase that the outermost function of its stack that names one belongs to.
#
#   bash bench/phases.sh [CORPUS...]      default: all of bench/make-corpora.sh
#
# Per corpus: the median wall time of RUNS (default 15) runs, `wc -w`'s
# beside it, and the CPU milliseconds per run that each phase took. Phases:
#   start-up   the dynamic loader, static set-up and the end of the process
#   heap       readying the heap for the text (PrepareHeapForText)
#   ICU        loading ICU and opening its collator, when the text needs them
#   reading    reading the files (read(2), the blocks)
#   checking   checking UTF-8 or decoding another encoding
#   counting   finding the words and counting their spellings
#   ordering   merging spellings into words and ordering them (on the
#              main thread; `2nd thread` is any work on another one, which
#              builds before 22ecc8d did when they made sort keys)
#   table      filling the results table
#   writing    writing the results
#   unknown    samples whose call stack perf could not follow back to a phase
# Environment: LEXITALLY_RANK (default build/cli/lexitally-rank, a build with
# debugging information), CORPORA (default bench/corpora), RUNS.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
corpora="${CORPORA:-$here/corpora}"
rank="${LEXITALLY_RANK:-$root/build/cli/lexitally-rank}"
runs="${RUNS:-15}"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(en-1mb en-1.8mb en-5mb ru brown nlp)

bash "$root/scripts/install-deps.sh" linux-perf python3
[ -x "$rank" ] || { echo "No lexitally-rank at $rank: build it first, or set LEXITALLY_RANK." >&2; exit 1; }
for name in "${names[@]}"; do
  [ -f "$corpora/$name.txt" ] || bash "$here/make-corpora.sh" "$corpora"
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

export LC_ALL=C.UTF-8
for name in "${names[@]}"; do
  text="$corpora/$name.txt"
  perf record -q --call-graph dwarf,16384 -F 4000 -e cpu-clock -o "$scratch/$name.data" -- \
    sh -c 'for i in $(seq "$1"); do "$2" "$3" > /dev/null; done' sh "$runs" "$rank" "$text" 2> /dev/null
  perf script -i "$scratch/$name.data" -F comm,pid,tid,ip,sym 2> /dev/null > "$scratch/$name.stacks"
done

python3 - "$rank" "$corpora" "$scratch" "$runs" "${names[@]}" <<'EOF'
import os, statistics, subprocess, sys, time

rank, corpora, scratch, runs, names = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5:]
RATE = 4000  # samples per second of CPU time, as recorded

# (phase, function names that mark it); the innermost frame that one of them
# names decides: ICU loaded while counting is ICU, the rows made while
# ranking are the table.
MARKS = [
    ("heap", ["PrepareHeapForText", "madvise"]),
    ("ICU", ["IcuLibrary", "Collator::Icu"]),
    ("writing", ["WriteResults", "ResultsWriter"]),
    ("table", ["AppendRankedRow", "WriteCaptions"]),
    ("ordering", ["PiecewiseRanking::Finish", "RankWords", "RankPhrases"]),
    ("counting", ["PiecewiseRanking::Add", "PiecewiseRanking::EndOfFile", "PiecewiseRanking::Record"]),
    ("checking", ["Utf8Validator", "TextDecoder", "TextDecoding"]),
    ("reading", ["JoinedInput", "libc_read"]),
]
PHASES = ["start-up", "heap", "ICU", "reading", "checking", "counting", "ordering", "2nd thread", "table", "writing",
          "unknown"]

def samples(path):
    head, frames = None, []
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        if not line.strip():
            if head:
                yield head, frames
            head, frames = None, []
        elif head is None:
            head = line.split()
        else:
            frames.append(line.strip().split(" ", 1)[-1])
    if head:
        yield head, frames

def phase(head, frames):
    comm, pid_tid = head[0], head[1]
    pid, tid = pid_tid.split("/") if "/" in pid_tid else (pid_tid, pid_tid)
    if comm != os.path.basename(rank)[:15]:  # the kernel keeps 15 characters of a name
        return None
    if pid != tid:
        return "2nd thread"
    # A system call's stack may end in the C library, short of main.
    for f in frames:
        for name, marks in MARKS:
            if any(m in f for m in marks):
                return name
    # What runs before main or after it returns, and loading the program.
    if any(m in f for f in frames for m in ("_start", "_dl_", "execve", "exit", "main")):
        return "start-up"
    return "unknown"

def wall(cmd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

print(f"{rank}, {runs} runs per corpus; CPU ms per run by phase, from perf samples")
print("| text | wall ms | wc -w ms | " + " | ".join(PHASES) + " |")
print("|---" * (len(PHASES) + 3) + "|")
for name in names:
    text = f"{corpora}/{name}.txt"
    counts = dict.fromkeys(PHASES, 0)
    for head, frames in samples(f"{scratch}/{name}.stacks"):
        p = phase(head, frames)
        if p:
            counts[p] += 1
    cells = [f"{counts[p] / RATE * 1000 / runs:.1f}" for p in PHASES]
    print(f"| {name} | {wall([rank, text]):.1f} | {wall(['wc', '-w', text]):.1f} | " + " | ".join(cells) + " |")
EOF
