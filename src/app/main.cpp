/*
 * Hands the command line to RunZorvane and exits with its result.
 */
#include "Run.h"

int main(int argc, char* argv[]) { return RunZorvane(argc, argv); }
