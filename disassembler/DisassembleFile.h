#pragma once

#include <cstddef>

// The console program's work apart from its command line: the paths it was
// given and the run that turns the input image into the output text.

constexpr size_t PATH_SIZE = 1024;

extern char g_InputPath[PATH_SIZE];
extern char g_OutputPath[PATH_SIZE];

// Reads the whole input image, then writes one line per opcode to the output.
// Every failure ends the run silently.
void DisassembleFile();
