// Any bytes as a version resource: queries must neither crash nor read outside the block, and a
// value found must lie within it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/Error.h"
#include "verinfo/VerInfo.h"
#include "verinfo/VersionBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wrenfold;
  const std::span<const std::byte> block(reinterpret_cast<const std::byte*>(data), size);
  for (const std::u16string_view path : {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904E4\\FileDescription",
                                         u"\\StringFileInfo\\040904E4", u"\\a\\b\\c\\d"}) {
    const auto value = QueryVersionValue(block, path);
    if (value && (value->data.data() < block.data() || value->data.data() + value->data.size() > block.data() + size)) {
      std::abort();
    }
  }
  try {
    (void)ReadFixedInfo(block);
  } catch (const Error&) {
    // A malformed or missing record is an error, as it should be.
  }
  for (const auto& translation : ReadTranslations(block)) (void)translation;
  (void)ReadVersionString(block, u"040904E4", u"FileDescription");
  return 0;
}
