// JPEG through libjpeg-turbo: baseline, progressive, arithmetic, grey, RGB, YCbCr, CMYK and YCCK, shown
// upright as its EXIF orientation says.
// Only the box's top-left corner of the upright picture is decoded: the stored rectangle that becomes that
// corner (the bottom-left one for a photo turned a quarter clockwise) is cut out with jpeg_crop_scanline
// and jpeg_skip_scanlines, only its rows are read, and the decoder is then dropped.
// libjpeg reports errors by calling error_exit, which longjmps back to the frame that called setjmp
// (StartDecode, then ReadRegion). Neither those frames nor libjpeg's hold anything with a destructor, so
// the jump skips no C++ clean-up, and nothing in them throws: the pixel buffer is allocated between the
// two, by their caller, so that a std::bad_alloc never leaves a frame that called setjmp (64-bit Windows
// unwinds such a frame with its own machinery, which a longjmp later trips over). The decompressor is owned
// by that caller (Decoder), where no jump lands: its destructor releases libjpeg's memory on every way out,
// an exception included.
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

#include "picture/Exif.h"
#include "picture/Limits.h"
#include "picture/Picture.h"
#include "picture/Signature.h"

namespace picture {
namespace {

// Progressive and multi-scan files keep the coefficients of the whole picture; beyond this libjpeg
// stops with an error rather than eat the process's memory.
constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
// Real progressive files have a dozen scans; a file with hundreds only makes libjpeg walk the whole
// coefficient buffer again and again (libjpeg-turbo's own tools stop at 500 too).
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer to it is a pointer to the whole
  jmp_buf jump;
  bool dataEnded = false;   // the data ran out: libjpeg padded the rest
  bool damaged = false;     // libjpeg met bad entropy data and resynchronised
  JDIMENSION endedAtRow = 0;
  bool endedWhileReadingRows = false;
  bool readingRows = false;
  bool tooManyScans = false;
};

struct ProgressWatch {
  jpeg_progress_mgr pub;
  ErrorManager* errors;
};

void OnProgress(j_common_ptr info) {
  auto* watch = reinterpret_cast<ProgressWatch*>(info->progress);
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    watch->errors->tooManyScans = true;
    longjmp(watch->errors->jump, 1);
  }
}

[[noreturn]] void OnError(j_common_ptr info) {
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  errors->pub.num_warnings++;
  switch (errors->pub.msg_code) {
    case JWRN_JPEG_EOF:
      if (!errors->dataEnded) {
        errors->dataEnded = true;
        errors->endedWhileReadingRows = errors->readingRows;
        errors->endedAtRow = reinterpret_cast<j_decompress_ptr>(info)->output_scanline;
      }
      break;
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
      errors->damaged = true;
      break;
    default:
      break;  // stray bytes before a marker and the like: the picture is whole
  }
}

void OnOutput(j_common_ptr) {}

Error ErrorFromCode(int code, bool dataEnded, bool pastHeader) {
  switch (code) {
    case JERR_BAD_PRECISION:  // 12-bit samples: this build decodes 8-bit ones
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
      return Error::Unsupported;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
      return Error::TooLarge;
    default:
      break;
  }
  if (dataEnded) return Error::Truncated;
  return pastHeader ? Error::Corrupt : Error::BadHeader;
}

// Adobe applications store CMYK inverted (0 = full ink) and say so with an APP14 marker; files without
// it are taken as plain CMYK. Rounding as libjpeg-turbo's own tools do.
inline uint8_t InkTimesBlack(unsigned ink, unsigned black) {
  return static_cast<uint8_t>((2 * ink * black + 255) / 510);
}

// The stored pixels decoded: rows y0.., columns x0.. of the stored (or DCT-scaled) picture.
struct Region {
  int storedWidth = 0, storedHeight = 0;  // the whole (scaled) stored picture
  int x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<Pixel> pixels;
};

// Clears the region's rows from stored row `row` on.
void ClearRowsFrom(Region& region, int row) {
  const int first = row > region.y0 ? row - region.y0 : 0;
  for (size_t i = static_cast<size_t>(first) * region.width; i < region.pixels.size(); ++i) region.pixels[i] = Pixel{};
}

struct Request {
  Limits limits;
  int scaleEighths = 8;
};

// The decompressor and the managers it points to, destroyed at the end of the scope whatever ends it:
// a return, an error libjpeg reported, or std::bad_alloc from the pixel buffer. The struct starts
// zeroed, so destroying it is safe even when jpeg_create_decompress never ran.
struct Decoder {
  jpeg_decompress_struct info = {};
  ErrorManager errors;
  ProgressWatch watch = {};
  // How StartDecode set the rows up for ReadRegion.
  int skipColumns = 0;  // columns decoded left of the region
  bool cmyk = false, inverted = false;

  Decoder() = default;
  ~Decoder() { jpeg_destroy_decompress(&info); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

// Everything in this frame is plain data: see the note at the top of the file. What libjpeg changes
// between setjmp and longjmp lives in the caller's Decoder, not in this frame. Reads the header and starts
// decompressing; sets the region's place and size (no pixels yet), or leaves it empty when nothing is shown.
Error StartDecode(Decoder& decoder, const Byte* data, size_t size, const Request& request, int orientation,
                  Image& out, Region& region) {
  jpeg_decompress_struct& info = decoder.info;
  ErrorManager& errors = decoder.errors;
  ProgressWatch& watch = decoder.watch;
  volatile bool pastHeader = false;

  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = OnError;
  errors.pub.emit_message = OnMessage;
  errors.pub.output_message = OnOutput;

  if (setjmp(errors.jump)) {
    region = Region{};
    if (errors.tooManyScans) return Error::Corrupt;
    return ErrorFromCode(errors.pub.msg_code, errors.dataEnded, pastHeader);
  }

  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxJpegMemory;
  watch.pub.progress_monitor = OnProgress;
  watch.errors = &errors;
  info.progress = &watch.pub;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);

  if (static_cast<uint64_t>(info.image_width) * info.image_height > kMaxPixels) return Error::TooLarge;
  const Oriented natural = OrientedSize(orientation, static_cast<int>(info.image_width),
                                        static_cast<int>(info.image_height));
  out.width = natural.width;
  out.height = natural.height;
  if (request.scaleEighths != 8) {
    info.scale_num = static_cast<unsigned>(request.scaleEighths);
    info.scale_denom = 8;
  }
  jpeg_calc_output_dimensions(&info);
  const int storedWidth = static_cast<int>(info.output_width), storedHeight = static_cast<int>(info.output_height);
  const Oriented upright = OrientedSize(orientation, storedWidth, storedHeight);
  const int shownWidth = ShownSpan(upright.width, request.limits.maxWidth);
  const int shownHeight = ShownSpan(upright.height, request.limits.maxHeight);
  if (shownWidth == 0 || shownHeight == 0) return Error::Ok;

  // The stored rectangle under the shown corner: the images of two opposite corners bound it.
  int ax = 0, ay = 0, bx = 0, by = 0;
  UprightToStored(orientation, storedWidth, storedHeight, 0, 0, ax, ay);
  UprightToStored(orientation, storedWidth, storedHeight, shownWidth - 1, shownHeight - 1, bx, by);
  const int x0 = ax < bx ? ax : bx, x1 = (ax < bx ? bx : ax) + 1;
  const int y0 = ay < by ? ay : by, y1 = (ay < by ? by : ay) + 1;

  decoder.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  decoder.inverted = info.saw_Adobe_marker;
  info.out_color_space = decoder.cmyk ? JCS_CMYK : JCS_EXT_RGBA;

  pastHeader = true;
  jpeg_start_decompress(&info);  // a progressive file is read whole here

  // Ask for a column more on either side than is shown: with subsampled chroma the edge columns of a
  // cropped row are smoothed against their neighbours, which must therefore be decoded too.
  JDIMENSION xOffset = static_cast<JDIMENSION>(x0 > 0 ? x0 - 1 : 0);
  JDIMENSION cropWidth = static_cast<JDIMENSION>(x1) + 1 - xOffset;
  if (xOffset + cropWidth > info.output_width) cropWidth = info.output_width - xOffset;
  if (cropWidth < info.output_width) jpeg_crop_scanline(&info, &xOffset, &cropWidth);
  decoder.skipColumns = x0 - static_cast<int>(xOffset);

  region.storedWidth = storedWidth;
  region.storedHeight = storedHeight;
  region.x0 = x0;
  region.y0 = y0;
  region.width = x1 - x0;
  region.height = y1 - y0;
  return Error::Ok;
}

// Reads the region's rows into its pixels, which the caller has allocated. Plain data only, as above.
Error ReadRegion(Decoder& decoder, Region& region) {
  jpeg_decompress_struct& info = decoder.info;
  ErrorManager& errors = decoder.errors;
  volatile int rowsDone = 0;
  const int y1 = region.y0 + region.height;

  if (setjmp(errors.jump)) {
    const int code = errors.pub.msg_code;
    int goodRows = rowsDone;
    if (errors.endedWhileReadingRows && static_cast<int>(errors.endedAtRow) < goodRows)
      goodRows = static_cast<int>(errors.endedAtRow);
    if (goodRows > region.y0) {
      ClearRowsFrom(region, goodRows);  // the rows read before the data ran out or broke are shown
    } else {
      region = Region{};
    }
    if (errors.tooManyScans) return Error::Corrupt;
    return ErrorFromCode(code, errors.dataEnded, true);
  }

  JSAMPARRAY rowBuffer = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                    info.output_width * info.output_components, 1);
  errors.readingRows = true;
  if (region.y0 > 0) {
    jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(region.y0));
    rowsDone = static_cast<int>(info.output_scanline);
  }
  while (info.output_scanline < static_cast<JDIMENSION>(y1)) {
    const JDIMENSION y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rowBuffer, 1) != 1) break;
    const JSAMPLE* in = rowBuffer[0] + static_cast<size_t>(decoder.skipColumns) * 4;
    Pixel* row = region.pixels.data() + static_cast<size_t>(static_cast<int>(y) - region.y0) * region.width;
    if (decoder.cmyk) {
      for (int x = 0; x < region.width; ++x, in += 4) {
        unsigned c = in[0], m = in[1], yel = in[2], k = in[3];
        if (!decoder.inverted) c = 255 - c, m = 255 - m, yel = 255 - yel, k = 255 - k;
        row[x] = Pixel{InkTimesBlack(c, k), InkTimesBlack(m, k), InkTimesBlack(yel, k), 255};
      }
    } else {
      for (int x = 0; x < region.width; ++x, in += 4) row[x] = Pixel{in[0], in[1], in[2], 255};
    }
    rowsDone = static_cast<int>(y) + 1;
  }
  // The rows below the region are not needed: the decoder is dropped without jpeg_finish_decompress,
  // which skips their entropy decoding too.

  if (errors.dataEnded) {
    // Rows libjpeg made up after the data ended are not shown. A file read whole before the first
    // row (progressive) keeps what its complete scans give.
    if (errors.endedWhileReadingRows) ClearRowsFrom(region, static_cast<int>(errors.endedAtRow));
    return Error::Truncated;
  }
  if (rowsDone < y1) {
    ClearRowsFrom(region, rowsDone);
    return Error::Truncated;
  }
  return errors.damaged ? Error::Corrupt : Error::Ok;
}

// Puts the decoded stored region upright into the image: its shown corner, or the whole picture.
void PutUpright(Region& region, int orientation, Image& out) {
  if (region.pixels.empty()) return;
  const Oriented size = OrientedSize(orientation, region.width, region.height);
  out.shownWidth = size.width;
  out.shownHeight = size.height;
  if (orientation == 1) {
    out.pixels = std::move(region.pixels);
    return;
  }
  out.pixels.assign(static_cast<size_t>(size.width) * size.height, Pixel{});
  for (int v = 0; v < size.height; ++v) {
    Pixel* row = out.pixels.data() + static_cast<size_t>(v) * size.width;
    for (int u = 0; u < size.width; ++u) {
      int x = 0, y = 0;
      UprightToStored(orientation, region.storedWidth, region.storedHeight, u, v, x, y);
      row[u] = region.pixels[static_cast<size_t>(y - region.y0) * region.width + (x - region.x0)];
    }
  }
}

Error DecodeOriented(const Byte* data, size_t size, const Request& request, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  if (!HasSignature(Format::Jpeg, data, size)) return Error::UnknownFormat;
  const int orientation = ReadExifOrientation(data, size);
  Region region;
  Error e;
  {
    Decoder decoder;
    e = StartDecode(decoder, data, size, request, orientation, out, region);
    if (e == Error::Ok && region.width > 0) {
      // Here, outside both setjmp frames: should the allocation throw, the image shows nothing.
      region.pixels.assign(static_cast<size_t>(region.width) * region.height, Pixel{});
      e = ReadRegion(decoder, region);
    }
  }
  PutUpright(region, orientation, out);
  return e;
}

}  // namespace

Error DecodeJpeg(const Byte* data, size_t size, const Limits& limits, Image& out) {
  return DecodeOriented(data, size, Request{limits, 8}, out);
}

Error DecodeJpegScaled(const Byte* data, size_t size, int scaleEighths, Image& out) {
  if (scaleEighths < 1 || scaleEighths > 8) scaleEighths = 8;
  return DecodeOriented(data, size, Request{Limits{kMaxDibSide, kMaxDibSide}, scaleEighths}, out);
}

}  // namespace picture
