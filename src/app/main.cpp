#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    const int status = handleCommandLine(argc, argv);
    if (status != continueProgram) return status;
    return runProgram();
}
