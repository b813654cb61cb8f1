// ITU-T G.711 A-law and mu-law conversion between 16-bit linear PCM and 8-bit codes.
#pragma once

#include <cstdint>

struct G711State {
    char law = 'a';                   // 'a' A-law, 'u' mu-law; set before initialising
    const int16_t* expand = nullptr;  // decoding table of the law, set by the initialisation
    bool alaw = false;
};

// Prepare the state for its law; -1 when the law letter is neither 'a' nor 'u'.
int G711InitDecoder(G711State* state);
int G711InitEncoder(G711State* state);

// One 16-bit sample per byte; *sampleCount receives byteCount. -1 for an unprepared state.
int G711Decode(const G711State* state, const uint8_t* bytes, uint16_t byteCount, int16_t* samples,
               uint16_t* sampleCount);
// One byte per 16-bit sample; *byteCount receives sampleCount. -1 for an unprepared state.
int G711Encode(const G711State* state, const int16_t* samples, uint16_t sampleCount, uint8_t* bytes,
               uint16_t* byteCount);
