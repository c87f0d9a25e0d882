#pragma once

#include <cstdint>
#include <vector>

#include "DisplayPicture.h"
#include "KeyScript.h"

struct Poke {
    int address;
    uint8_t value;
};

// The command line of quorix-run.
struct Options {
    const char* rom = nullptr;
    long ticks = 600;
    long opcodesPerTick = 15;
    const char* keys = nullptr;
    Keymap keymap = Keymap::HEX;
    bool keymapGiven = false;
    std::vector<Poke> pokes;
    bool restart = false;
    bool seeded = false;
    long long seed = 0;
    const char* load = nullptr;
    const char* state = nullptr;
    const char* png = nullptr;
    const char* gif = nullptr;
    const char* colors = nullptr;
    Rgb background = {};
    Rgb pixel = {};
    const char* expectPng = nullptr;
    const char* diffPng = nullptr;
    const char* trace = nullptr;
    bool compat = false;
};

// Ends the tool with exit code 2 and the usage on a bad argument, and with 0
// after printing the help for --help.
Options ParseOptions(int argc, char** argv);
