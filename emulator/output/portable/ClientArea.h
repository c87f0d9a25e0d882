#pragma once

// The client area of the main window, in pixels, and the projection that
// Render draws into, in units: 640 x 480.
constexpr int CLIENT_WIDTH = 640;
constexpr int CLIENT_HEIGHT = 480;
