#ifndef DEMOPLAY_ASSETS_COLOURBIT_H
#define DEMOPLAY_ASSETS_COLOURBIT_H

// ColourBit: an empty helper object that every texture loaded by name carries.
// It holds no data and offers no operations; it exists so that the texture owns one.
class ColourBit {
public:
    ColourBit();                                                  // nothing to set up
    ~ColourBit();                                                 // nothing to release
};

#endif
