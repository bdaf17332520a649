// A libspng context with its owner: the PNG reader and the PNG writer free it the same way.
#pragma once

#include <spng.h>

#include <memory>

namespace picture {

struct SpngContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;

}  // namespace picture
