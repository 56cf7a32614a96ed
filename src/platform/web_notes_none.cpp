// The page's notes to its tests: nothing. A file of its own, so that the test
// page links its own definitions instead (web_notes.h).
#include "platform/web_notes.h"

void webNoteButtons(ButtonSet) {}
void webNoteFrameDone() {}
