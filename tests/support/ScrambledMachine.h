#pragma once

#include "Machine.h"

// A machine as no reset or load leaves it, for the tests and fuzz targets
// that must see every field that an operation changes or keeps: each field
// holds a value of the seed's own, within the machine's limits. The four
// flags m_Halted, m_ExtendedMode, m_Redraw and m_WaitingForKey are the seed's
// bits 0 to 3; the pause flag keeps its value. Two seeds from 0 to 15 give
// machines that differ in every other field, so 5 and 10 give two that
// differ in all of them, 15 one whose every field is nonzero.
CMachine ScrambledMachine(int seed);
