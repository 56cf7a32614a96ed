// The art and sound files of assets/, compiled into the program by the build.
#pragma once

#include <cstddef>

extern const unsigned char sheetBmp[];
extern const size_t sheetBmpSize;
extern const unsigned char fontBmp[];
extern const size_t fontBmpSize;
extern const unsigned char tickWav[];
extern const size_t tickWavSize;
extern const unsigned char bounceWav[];
extern const size_t bounceWavSize;
extern const unsigned char alarmWav[];
extern const size_t alarmWavSize;
extern const unsigned char jingleWav[];
extern const size_t jingleWavSize;
