// The BMP loader (placeholder until the real one lands).
#pragma once

struct RgbImage;

RgbImage* load_bmp(const char* file_name);
