#!/bin/sh
# Runs an xboard engine with the increment of every level command set to 0, so that a
# self-play match can weigh a budget that uses the increment against one that ignores it.
# The engine's name in the PGN is this script's, telling the two sides apart.
#
# xboard interrupts an engine with SIGINT before passing on a move; the engine ignores it,
# and so must this shell and the filter, which inherit the ignored signal.
trap '' INT
sed -u -E 's/^level +([^ ]+) +([^ ]+) +[^ ]+ *$/level \1 \2 0/' | exec "$@"
