#pragma once

// The names of the keys of a German keyboard by scan code (Windows-1252), as
// the key buttons of the options dialog show them; "" where a scan code has none.
extern const char g_KeyNames[256][23];
