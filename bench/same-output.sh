#!/usr/bin/env bash
# Whether two builds of lexitally-rank write the same bytes: each corpus of
# bench/make-corpora.sh in each locale, standard output and --words.
#
#   bash bench/same-output.sh OTHER_RANK [THIS_RANK]
#
# THIS_RANK defaults to build/cli/lexitally-rank. CORPORA names the folder of
# the texts (default bench/corpora), LOCALES the locales to try, OPTION_SETS
# further options to run each text with, sets separated by ';' (default: none),
# e.g. OPTION_SETS='--ngrams=2;--ngrams=3'. Prints one line per difference;
# exits 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
other="${1:?usage: same-output.sh OTHER_RANK [THIS_RANK]}"
this="${2:-$here/../build/cli/lexitally-rank}"
corpora="${CORPORA:-$here/corpora}"
read -r -a locales <<<"${LOCALES:-C.UTF-8 de_DE.UTF-8 tr_TR.UTF-8 sv_SE.UTF-8 ja_JP.UTF-8}"
IFS=';' read -r -a optionSets <<<"${OPTION_SETS:-}"
[ "${#optionSets[@]}" -gt 0 ] || optionSets=("")
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

differences=0
for name in en-1mb en-1.8mb en-5mb ru brown nlp; do
  file="$corpora/$name.txt"
  for locale in "${locales[@]}"; do
    for optionSet in "${optionSets[@]}"; do
      read -r -a options <<<"$optionSet"
      for build in other this; do
        rank="$other"
        [ "$build" = other ] || rank="$this"
        LC_ALL="$locale" "$rank" --words ${options[@]+"${options[@]}"} "$file" >"$scratch/$build.out" 2>"$scratch/$build.err"
      done
      for stream in out err; do
        if ! cmp -s "$scratch/other.$stream" "$scratch/this.$stream"; then
          echo "$name, LC_ALL=$locale${optionSet:+, $optionSet}: std$stream differs"
          differences=$((differences + 1))
        fi
      done
    done
  done
done
echo "$differences differences"
[ "$differences" -eq 0 ]
