// The kirvo program: the interactive study when started without arguments.
#include "driver/exit_status.h"

int main() { return kirvo::kExitNormal; }
