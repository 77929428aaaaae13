#include "render/bmp.h"

#include "render/rgb_image.h"

RgbImage* load_bmp(const char*)
{
    return nullptr;
}
