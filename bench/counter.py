#!/usr/bin/env python3
"""Ranks the words of a file with collections.Counter: the program a Python
user would write instead of Lexitally, by Lexitally's word rule.

A word is a run of characters none of which is TAB, LF, CR, space or ASCII
punctuation other than "!"; words are matched after str.lower(). Prints word,
count and rank per line, most frequent first, as Lexitally's results file.
"""
import re
import sys
from collections import Counter

# The word delimiters: TAB, LF, CR, space, then " to /, : to @, [ to `, { to ~.
WORD = re.compile(r'[^\t\n\r "-/:-@\[-`{-~]+')


def main() -> None:
    with open(sys.argv[1], 'rb') as file:
        text = file.read().decode('utf-8', 'surrogateescape').lower()
    counts = Counter(WORD.findall(text))
    lines = [f'{word}\t\t{count}\t\t{rank}\r\n'
             for rank, (word, count) in enumerate(counts.most_common(), 1)]
    sys.stdout.buffer.write(('Word\t\tFrequency\t\tRank\r\n' + ''.join(lines))
                            .encode('utf-8', 'surrogateescape'))


if __name__ == '__main__':
    main()
