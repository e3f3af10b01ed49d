#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace wrenfold::fake {

// Files in memory, keyed by path. Reads and writes can be made to fail per path.
class FakeFileSystem final : public IFileSystem {
 public:
  [[nodiscard]] ReadResult ReadFile(const std::string& path, std::size_t limit) override;
  [[nodiscard]] bool ReplaceContents(const std::string& path, std::string_view contents,
                                     Durability durability) override;
  [[nodiscard]] bool AppendContents(const std::string& path, std::string_view text) override;
  [[nodiscard]] std::optional<std::int64_t> FileSize(const std::string& path) override;

  std::map<std::string, std::string> files;
  std::set<std::string> failReads;
  std::set<std::string> failWrites;
  std::set<std::string> failAppends;  // appends that fail after writing half of their text
  int writes = 0;   // whole files replaced
  int appends = 0;
  std::map<std::string, Durability> durability;  // of each path's last write
};

}  // namespace wrenfold::fake
