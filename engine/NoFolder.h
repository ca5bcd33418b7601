#pragma once

#include "FileSystem.h"

namespace kolv2 {

// A game folder that could not be found: nothing exists in it and every change fails.
class NoFolder : public FileSystem {
 public:
  bool ExistsAsFile(const RelPath&) override { return false; }
  bool Exists(const RelPath&) override { return false; }
  bool Enumerate(const RelPath&, std::string_view, std::vector<std::string>& names) override {
    names.clear();
    return false;
  }
  bool Rename(const RelPath&, const RelPath&) override { return false; }
  bool Remove(const RelPath&) override { return false; }
  bool Copy(const RelPath&, const RelPath&) override { return false; }
  bool Length(const RelPath&, std::uint64_t&) override { return false; }
  FileFailure LastFailure() override { return {FailureCause::Missing, {}}; }
  std::string FullPath(const RelPath& path) override {
    std::string full;
    for (const std::string& part : path.parts) full += "\\" + part;
    return full;
  }
};

}  // namespace kolv2
