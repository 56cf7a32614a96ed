// The art and sound files of assets/, compiled into the program by the build
// (pointers, not arrays: each file sits at an offset that aligns its pixels).
#pragma once

#include <cstddef>

extern const unsigned char* const sheetBmp;
extern const size_t sheetBmpSize;
extern const unsigned char* const fontBmp;
extern const size_t fontBmpSize;
extern const unsigned char* const tickWav;
extern const size_t tickWavSize;
extern const unsigned char* const bounceWav;
extern const size_t bounceWavSize;
extern const unsigned char* const alarmWav;
extern const size_t alarmWavSize;
extern const unsigned char* const jingleWav;
extern const size_t jingleWavSize;
