#!/bin/sh
# Runs an xboard engine with the "computer" command removed from its input. Debian's
# fairymax 5.0b does not know the word and now and then crashes on it when it arrives
# before the first move, which xboard does in every engine-against-engine game.
#
# xboard interrupts an engine with SIGINT before passing on a move; the engine ignores it,
# and so must this shell and the filter, which inherit the ignored signal.
trap '' INT
grep --line-buffered -v -x computer | exec "$@"
