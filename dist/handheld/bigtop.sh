#!/bin/sh
# Starts Big Top Bounce in its own folder, so score.dat is kept beside it.
cd "$(dirname "$0")" || exit 1
exec ./bigtop
