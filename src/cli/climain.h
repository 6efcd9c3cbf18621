#pragma once

// The run of bendario-cli once its application object stands: picks the command, runs it, and checks
// that what it wrote reached its output. Returns the exit code.
int RunCli();
