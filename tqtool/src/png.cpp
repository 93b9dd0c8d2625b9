#include "tqtool/src/png.hpp"

#include <fmt/format.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>

#include "tqdata/src/files.hpp"

namespace png {

namespace {

// What the libpng callbacks share with the encoder. libpng leaves its
// functions by longjmp on error, so its message is kept in a plain buffer.
struct Sink {
  Bytes* bytes = nullptr;
  char message[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  // Outside the handler: png_error does not return.
  if (!appended) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// No object with a destructor may live in this frame, since libpng leaves
// it by longjmp. The up filter alone suits pixel art well at the fast level
// and costs a fraction of trying every filter on every row.
bool encode_rows(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
                 const std::uint8_t* rgba) {
  if (setjmp(png_jmpbuf(png))) return false;
  // libpng refuses pictures wider or taller than a million pixels unless
  // told otherwise; the format itself allows 2^31 - 1.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + stride * y);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

ErrorResult<Bytes> encode(std::uint32_t width, std::uint32_t height, ByteView rgba) {
  // The format has no empty pictures; libpng would only say "Invalid IHDR data".
  if (width == 0 || height == 0) {
    return fail(Error(
        fmt::format("picture {}x{} is empty; a PNG needs at least one pixel", width, height)));
  }
  Bytes bytes;
  Sink sink;
  sink.bytes = &bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (png == nullptr) return fail(Error("cannot start the PNG encoder"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail(Error("cannot start the PNG encoder"));
  }
  png_set_write_fn(png, &sink, on_write, on_flush);
  const bool ok = encode_rows(png, info, width, height, rgba.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) return fail(Error(sink.message));
  return bytes;
}

}  // namespace png

namespace cli {

ErrorResult<Unit> write_png(const std::string& path, std::uint32_t width, std::uint32_t height,
                            Bytes rgba, std::ostream& out) {
  // Two 32-bit factors fit 64 bits; only the last factor of 4 can overflow.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > UINT64_MAX / 4 || rgba.size() < pixels * 4) return fail(Error("bad buffer"));
  auto encoded = png::encode(width, height, rgba);
  if (!encoded) return fail(std::move(encoded).error());
  Bytes().swap(rgba);  // the pixels are done with before the file is written
  if (auto written = files::replace(path, *encoded); !written)
    return fail(std::move(written).error());
  out << fmt::format("wrote {} ({}x{})\n", path, width, height);
  return Unit{};
}

}  // namespace cli
