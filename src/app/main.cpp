/*
 * Asks handleCommandLine what to do, then verifies or watches the recording file named by argv[2],
 * ends with the status it returned, or runs the program.
 */
#include "app/startup.h"
#include "platform/platform.h"
#include "recording/playback.h"

int main(int argc, char** argv)
{
    const int status = handleCommandLine(argc, argv);
    if (status == verifyAsked) return verifyRecordingFile(argv[2]);
    if (status == watchAsked) return watchRecording(argv[2]);
    if (status != continueProgram) return status;
    return runProgram();
}
