// The handheld's launcher passes nothing worth reading, and the tests drive
// the game by script: these flavours ignore their command line.
#include "platform/platform.h"

int handleCommandLine(int /*argc*/, char** /*argv*/) { return continueProgram; }
