// The program's entry: the machine is switched on and the shell runs on it.
#include "app/boot.h"
#include "startup/dispatcher.h"

int main(int argc, char** argv) { return BootMachine(argc, argv, RunShell); }
