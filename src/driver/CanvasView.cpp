// CanvasView: the frame turned into the canvas's byte order and drawn from the player's memory.
#include "driver/CanvasView.h"

#include <emscripten.h>

#include "driver/FrameScaler.h"

void CanvasView::show(const unsigned int* frame, int width, int height) {
    const std::size_t bytes = (std::size_t)width * (std::size_t)height * 4;
    if (rgba.size() != bytes)
        rgba.assign(bytes, 0);
    FrameScaler::copySwapped(frame, width, height, 1, rgba.data(), (std::size_t)width * 4);
    // The view of the memory is made anew each frame: it is cheap, and memory growth replaces the buffer.
    // A shared memory (threads) cannot back an ImageData: its bytes go into one kept on the canvas element.
    EM_ASM(
        {
            var canvas = Module.canvas; // one name per statement: the macro splits its text at bare commas
            var bytes = $0;
            var width = $1;
            var height = $2;
            var size = width * height * 4;
            var view = HEAPU8.subarray(bytes, bytes + size);
            if (canvas.width !== width || canvas.height !== height) { // a benchmark's canvas is never set up
                canvas.width = width;
                canvas.height = height;
            }
            var image;
            if (typeof SharedArrayBuffer !== 'undefined' && view.buffer instanceof SharedArrayBuffer) {
                image = canvas.demoplayImage;
                if (!image || image.width !== width || image.height !== height)
                    image = canvas.demoplayImage = new ImageData(width, height);
                image.data.set(view);
            } else {
                image = new ImageData(new Uint8ClampedArray(view.buffer, bytes, size), width, height);
            }
            canvas.getContext('2d').putImageData(image, 0, 0);
        },
        rgba.data(), width, height);
}
