// WebP through libwebp: lossy (VP8), lossless (VP8L), alpha, and the first frame of an animation, drawn
// at its offset on a transparent canvas (the animation's background colour is only a hint, and libwebp's
// own animation decoder ignores it too). libwebp crops while it decodes, so only the part of the frame
// under the box is decoded.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>

#include "picture/ByteReader.h"
#include "picture/Limits.h"
#include "picture/Picture.h"
#include "picture/Signature.h"

namespace picture {
namespace {

struct DemuxDelete {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

struct FrameRelease {
  WebPIterator* it;
  ~FrameRelease() { WebPDemuxReleaseIterator(it); }
};

Error ErrorFromStatus(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA: return Error::Truncated;
    case VP8_STATUS_OUT_OF_MEMORY: return Error::TooLarge;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return Error::Unsupported;
    case VP8_STATUS_BITSTREAM_ERROR: return Error::Corrupt;
    default: return Error::BadHeader;
  }
}

}  // namespace

Error DecodeWebp(const Byte* data, size_t size, const Limits& limits, Image& out) {
  out = Image{};
  if (!data || size == 0) return Error::Empty;
  if (!HasSignature(Format::Webp, data, size)) return Error::UnknownFormat;

  WebPData whole{data, size};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemuxPartial(&whole, &state));
  if (!demux || state == WEBP_DEMUX_PARSE_ERROR) return demux ? Error::Corrupt : Error::BadHeader;
  const uint32_t canvasWidth = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const uint32_t canvasHeight = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (canvasWidth == 0 || canvasHeight == 0) return state == WEBP_DEMUX_DONE ? Error::BadHeader : Error::Truncated;
  if (static_cast<uint64_t>(canvasWidth) * canvasHeight > kMaxPixels) return Error::TooLarge;
  out.width = static_cast<int>(canvasWidth);
  out.height = static_cast<int>(canvasHeight);
  const int shownWidth = ShownSpan(out.width, limits.maxWidth);
  const int shownHeight = ShownSpan(out.height, limits.maxHeight);
  if (shownWidth == 0 || shownHeight == 0) return Error::Ok;

  WebPIterator frame{};
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return state == WEBP_DEMUX_DONE ? Error::BadHeader : Error::Truncated;
  FrameRelease release{&frame};
  if (!frame.complete) return Error::Truncated;

  // The part of the frame under the box, from the frame's own top-left corner.
  const int fx = frame.x_offset, fy = frame.y_offset;
  if (fx < 0 || fy < 0 || frame.width <= 0 || frame.height <= 0 ||
      static_cast<int64_t>(fx) + frame.width > out.width || static_cast<int64_t>(fy) + frame.height > out.height)
    return Error::BadHeader;
  out.pixels.assign(static_cast<size_t>(shownWidth) * shownHeight, Pixel{});
  out.shownWidth = shownWidth;
  out.shownHeight = shownHeight;
  if (fx >= shownWidth || fy >= shownHeight) return Error::Ok;  // the first frame lies outside the box
  const int usedWidth = std::min(frame.width, shownWidth - fx);
  const int usedHeight = std::min(frame.height, shownHeight - fy);

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return Error::Unsupported;
  const VP8StatusCode features = WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &config.input);
  if (features != VP8_STATUS_OK) return ErrorFromStatus(features);
  if (config.input.width != frame.width || config.input.height != frame.height) return Error::BadHeader;
  // One column and one row more than is used where the frame has them: lossy chroma is upsampled
  // against the next pixel, which must be in the crop for the last shown one to come out as uncropped.
  const int cropWidth = std::min(usedWidth + 1, frame.width);
  const int cropHeight = std::min(usedHeight + 1, frame.height);
  config.options.use_cropping = 1;
  config.options.crop_left = 0;
  config.options.crop_top = 0;
  config.options.crop_width = cropWidth;
  config.options.crop_height = cropHeight;
  std::vector<Byte> rgba(static_cast<size_t>(cropWidth) * cropHeight * 4);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba.data();
  config.output.u.RGBA.stride = cropWidth * 4;
  config.output.u.RGBA.size = rgba.size();
  const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    out.shownWidth = out.shownHeight = 0;
    out.pixels.clear();
    return ErrorFromStatus(status);
  }
  for (int y = 0; y < usedHeight; ++y) {
    const Byte* in = &rgba[static_cast<size_t>(y) * cropWidth * 4];
    Pixel* row = &out.pixels[static_cast<size_t>(fy + y) * shownWidth + fx];
    for (int x = 0; x < usedWidth; ++x, in += 4) row[x] = Pixel{in[0], in[1], in[2], in[3]};
  }
  return Error::Ok;
}

}  // namespace picture
