#!/usr/bin/env bash
# What a screen reader sees of the text box, over AT-SPI, in a real window:
# starts the program under Xvfb with an accessibility bus of its own, writes
# "ab cd" through the box's editable-text interface with the caret at the
# end, and asks for the word, sentence, line and character there, as a reader
# does after typing. Not part of the test command (it needs a session bus);
# run it by hand after changing the box's accessibility:
#
#   bash tests/ui/reader/check.sh build/app/lexitally
#
# Needs Debian's xvfb, dbus, at-spi2-core and python3-pyatspi.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
display=:97
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display dbus-run-session -- bash -c "
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 '$program' >/dev/null 2>&1 &
  app=\$!
  sleep 3
  timeout 60 /usr/bin/python3 '$here/check.py'
  kill \$app
"
