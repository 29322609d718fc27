# Word frequencies in awk, the way an awk user would count them: fields split
# at Lexitally's word delimiters (TAB, CR, space, ASCII punctuation but "!";
# LF ends the record), ASCII letters lowered, "count word" per distinct word.
BEGIN { FS = "[\t\r \"#$%&'()*+,./:;<=>?@^_`{|}~[\\]\\\\-]+" }
{
    for (i = 1; i <= NF; i++)
        if ($i != "")
            count[tolower($i)]++
}
END {
    for (word in count)
        print count[word], word
}
