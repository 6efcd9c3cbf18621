#pragma once

// bendario-cli links Qt Core only; a command that writes a PDF is carried out by bendario-cli-pdf, which
// this process becomes, with the same command line, once the line has been found right.

// The command line as main received it.
void KeepArgumentsForHandOff(char** argv);
