// PNG files of frames: written as RGB without time stamps or text chunks, so the same pixels
// always give the same bytes; read back as RGBA for image comparisons.
#include <png.h>

#include <cstring>

#include "platform/gfx.h"

namespace gfx {

bool WritePng(const char* path, const uint8_t* rgba, int w, int h)
{
  if (!path || !rgba || w <= 0 || h <= 0) return false;
  // The back buffer's alpha is not part of the picture on screen.
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  for (size_t i = 0, n = (size_t)w * h; i < n; i++) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)w;
  image.height = (png_uint_32)h;
  image.format = PNG_FORMAT_RGB;
  int ok = png_image_write_to_file(&image, path, 0, rgb.data(), w * 3, nullptr);
  png_image_free(&image);
  return ok != 0;
}

bool ReadPng(const char* path, std::vector<uint8_t>* rgba, int* w, int* h)
{
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *w = (int)image.width;
  *h = (int)image.height;
  return true;
}

}  // namespace gfx
