#!/usr/bin/env bash
# What a user waits for when typing into the text box of a large text: runs
# text_box_bench --keystrokes once per text, each in a process of its own so
# that its peak memory is that text's, and prints one table.
#
#   bash bench/keystrokes.sh BUILD_DIR [TEXT...]
#
# TEXT: lines-5mb lines-50mb short-lines-30m paragraph-5mb paragraph-50mb short-lines-100m
# (the default: all, the largest last). The empty text and lines-5mb always
# run too: the empty one's peak is taken off every peak, so that what is left
# is the box's own, and lines-5mb is the baseline of the ratios (paragraph-5mb
# that of paragraph-50mb, when it runs: a text of the same kind at 5 MB).
#
# Per text and place (the start, the middle, the end of the text), the median
# and the slowest of 31 keystrokes "x", Ctrl+Z after a keystroke and
# Backspace, each from the key event until the viewport is repainted, and each
# as a multiple of the same figure for lines-5mb at the same place; a * marks
# one past 2x. Then the box's peak memory against 60 MB + 3x the text.
# Without a DISPLAY the bench runs under xvfb-run -a.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [TEXT...]" >&2; exit 2; }
bench="$1/bench/text_box_bench"
shift
[ -x "$bench" ] || { echo "No text_box_bench in $bench: build it first." >&2; exit 1; }
texts=("$@")
[ ${#texts[@]} -gt 0 ] || texts=(lines-5mb lines-50mb short-lines-30m paragraph-5mb paragraph-50mb short-lines-100m)
runs=(empty lines-5mb)
for text in "${texts[@]}"; do
  [[ " ${runs[*]} " == *" $text "* ]] || runs+=("$text")
done
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for text in "${runs[@]}"; do
  echo "running $text" >&2
  if ! "${display[@]}" "$bench" --keystrokes "$text" > "$scratch/$text.out" 2> "$scratch/$text.err"; then
    cat "$scratch/$text.out" "$scratch/$text.err" >&2
    echo "text_box_bench --keystrokes $text failed" >&2
    exit 1
  fi
  grep '^text' "$scratch/$text.out" | cut -f2- | tr '\t' ' ' >&2
done

for text in "${runs[@]}"; do
  sed "s/^/$text\t/" "$scratch/$text.out"
done | awk -F'\t' -v order="${runs[*]}" '
  $2 == "time" { median[$1, $3, $4] = $5; slowest[$1, $3, $4] = $6 }
  $2 == "memory" { own[$1] = $3; size[$1] = $4 }
  function ratio(value, base,    r) {
    if (base <= 0) return sprintf("%8s", "-")
    r = value / base
    return sprintf("%7.1f%s", r, r > 2 ? "*" : " ")
  }
  END {
    n = split(order, texts, " ")
    split("start middle end", places, " ")
    split("keystroke ctrl+z backspace", actions, " ")
    base = "lines-5mb"
    printf "Until repainted, ms: median and slowest of 31; x5mb = the same figure for the text of its kind at 5 MB (lines-5mb, or paragraph-5mb for paragraph-50mb when it ran) at the same place (* past 2x)\n"
    printf "%-18s %-7s %-10s %9s %8s %9s %8s\n", "text", "place", "key", "median", "x5mb", "slowest", "x5mb"
    for (t = 2; t <= n; ++t)
      for (p = 1; p <= 3; ++p)
        for (a = 1; a <= 3; ++a) {
          k = texts[t] SUBSEP places[p] SUBSEP actions[a]
          kind = (texts[t] == "paragraph-50mb" && (("paragraph-5mb", places[p], actions[a]) in median)) ? "paragraph-5mb" : base
          b = kind SUBSEP places[p] SUBSEP actions[a]
          printf "%-18s %-7s %-10s %9.1f %s %9.1f %s\n", texts[t], places[p], actions[a],
                 median[k], ratio(median[k], median[b]), slowest[k], ratio(slowest[k], slowest[b])
        }
    printf "\nPeak memory, MB: the box own (the peak less that of the empty text) against 60 MB + 3x the text (* past it)\n"
    printf "%-18s %9s %9s %9s %9s %8s\n", "text", "text", "box", "bound", "box/bound", "x5mb"
    for (t = 2; t <= n; ++t) {
      box = own[texts[t]] - own["empty"]
      bound = 60 + 3 * size[texts[t]]
      printf "%-18s %9.1f %9.1f %9.1f %8.2f%s %8.1f\n", texts[t], size[texts[t]], box, bound, box / bound,
             (box > bound ? "*" : " "), box / (own[base] - own["empty"])
    }
  }'
