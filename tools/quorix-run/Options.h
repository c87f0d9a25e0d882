#pragma once

#include <cstdint>
#include <vector>

#include "DisplayPicture.h"
#include "KeyScript.h"
#include "QuirkChoice.h"

struct Poke {
    int address;
    uint8_t value;
};

// The command line of quorix-run.
struct Options {
    const char* rom = nullptr;
    long ticks = 600;
    long opcodesPerTick = 15;
    bool opcodesPerTickGiven = false;
    // --platform (no set named: auto) and each --quirk, as the machine reads
    // them from quorix.ini.
    QuirkChoice quirks = NO_QUIRK_CHOICE;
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
    CellPalette palette = {};  // of --colors, planes 2 and both completed
    const char* expectPng = nullptr;
    const char* diffPng = nullptr;
    const char* trace = nullptr;
    bool compat = false;
};

// The colours of the pictures without --colors: the settings table's
// defaults (quorix-run reads no quorix.ini), planes 2 and both completed.
CellPalette DefaultPalette();

// Planes 2 and both of a palette whose background and plane 1 are set: the
// first two colours of a fixed list that differ from those two.
void CompletePalette(CellPalette& palette);

// Ends the tool with exit code 2 and the usage on a bad argument, and with 0
// after printing the help for --help.
Options ParseOptions(int argc, char** argv);
