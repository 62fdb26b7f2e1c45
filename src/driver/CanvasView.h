// CanvasView: a frame put on the page's canvas in one step, past SDL's screen surface (browser build only).
#pragma once

#include <vector>

// SDL's unlock copies the surface into the canvas's pixels element by element (a signed-to-unsigned typed
// array copy, about 3 ms a frame at 1280 x 960) before drawing them. Here the frame is turned into R, G, B,
// A bytes in the player's own memory, and the canvas draws them from there: in a single-threaded page
// without any copy, in a threaded one (whose memory the canvas may not read) with one plain byte copy.
class CanvasView {
public:
    void show(const unsigned int* frame, int width, int height); // 0x00RRGGBB words; the canvas takes their size

private:
    std::vector<unsigned char> rgba; // the last frame as the canvas stores it
};
