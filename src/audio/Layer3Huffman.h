// Layer3Huffman: lookup tables built once from the standard's Huffman codes, so that a
// big-values pair or a count1 quadruple is found with one or two table reads.
#pragma once

class Layer3Huffman {
public:
    struct Entry {
        unsigned short payload; // leaf: x << 4 | y (count1: vwxy); link: first entry of the subtable
        unsigned char bits;     // leaf: code bits used at this level; link: subtable index bits
        unsigned char kind;     // LEAF, LINK or INVALID
    };
    enum EntryKind { LEAF = 0, LINK = 1, INVALID = 2 };

    static const Layer3Huffman& tables(); // constant tables shared by every decoder, built on first use
    int rootBits(int table) const;        // index bits of a table's first level; 0 = no codes
    const Entry* root(int table) const;   // first level of a table: 0..31, 32 = count1 A, 33 = count1 B
    const Entry* entries() const;         // all levels; links index into this array
    int linbits(int table) const;         // escape bits of a big-values table

    struct Quad {           // a count1 quadruple with its sign bits
        signed char v[4];   // values v, w, x, y: -1, 0 or 1
        unsigned char bits; // code + sign bits used
    };
    static const int QUAD_BITS = 10;     // longest count1 code (6) + 4 sign bits
    const Quad* quads(int select) const; // 1024 entries indexed by the next 10 bits; select 0 = A, 1 = B

private:
    Layer3Huffman();
    int build(int first, int count, int prefixBits, unsigned prefix, int maxBits); // returns subtable start
    void buildQuads();                                                             // the count1 tables with sign bits
    int sameCodesAs(int table) const; // an earlier table with the same codes, or -1

    static const int POOL_SIZE = 16384; // entries of all tables and subtables
    Entry pool[POOL_SIZE];
    int used; // entries in pool
    int rootStart[34];
    int rootWidth[34];
    Quad quadTable[2][1 << QUAD_BITS];
};
