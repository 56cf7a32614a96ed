// What the page's game tells its test build: every button snapshot it read
// and every frame it presented. The game does nothing here
// (web_notes_none.cpp); the test page links tests/web/probe.cpp's definitions
// instead, which keep the snapshots and count the frames for its tests.
#pragma once

#include "platform/platform.h"

void webNoteButtons(ButtonSet held);
void webNoteFrameDone();
