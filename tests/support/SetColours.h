#pragma once

#include "Settings.h"

// The colours of the lit pixels and of the background in g_Settings.
inline void SetColours(int pixelR, int pixelG, int pixelB, int backR, int backG, int backB)
{
    g_Settings.pixelColorR = pixelR;
    g_Settings.pixelColorG = pixelG;
    g_Settings.pixelColorB = pixelB;
    g_Settings.backColorR = backR;
    g_Settings.backColorG = backG;
    g_Settings.backColorB = backB;
}
