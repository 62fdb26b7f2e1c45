#pragma once

// ScreenHandler: an empty handle the engine creates once and hands to textures, meshes and scenes, which only store it.
class ScreenHandler {
public:
    ScreenHandler();
    ~ScreenHandler();
};
