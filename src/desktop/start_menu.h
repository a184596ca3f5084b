#pragma once
#include "shared/screens.h"

// Opens (or redraws) the start menu above the Start button; it stays open
// for the rest of the run.
Screen OpenStartMenu();
