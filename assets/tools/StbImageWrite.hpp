#pragma once
// The one place that includes stb_image_write; its implementation is compiled in
// StbImageWrite.cpp without our warnings.

#include <stb/stb_image_write.h>
