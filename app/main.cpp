/*
 * Hands the process's arguments to vokMain and returns its status as the exit status.
 */
#include "app/run.h"

int main(int argc, char** argv) { return vokMain(argc, argv); }
