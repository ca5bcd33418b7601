#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsciiCase.h"

namespace kolv2 {

// The names of one folder, found again without regard to ASCII letter case. Flat: one block
// of letters and one open-addressing table, so a folder of tens of thousands of names costs a
// few allocations rather than several per name. The table is built on the first lookup: a
// listing that nobody looks anything up in costs no hashing.
class NameIndex {
 public:
  // Adds a name; AddOnce skips a name already there with exactly these letters.
  void Add(std::string_view name) {
    if (slots_.empty() || placed_ != starts_.size()) {
      Append(name);  // placed by the next lookup
    } else {
      Insert(name, Hash(name));
    }
  }
  void AddOnce(std::string_view name) {
    PlaceAll();
    const std::uint64_t hash = Hash(name);
    bool there = false;
    auto exact = [&](std::string_view found) { there = there || found == name; };
    Visit(name, hash, exact);
    if (!there) Insert(name, hash);
  }

  // Variants, then AddOnce, in one walk of the table: the name is placed where the walk ended.
  template <typename Visitor>
  void VariantsThenAdd(std::string_view name, Visitor visit) {
    PlaceAll();
    const std::uint64_t hash = Hash(name);
    bool there = false;
    auto both = [&](std::string_view found) {
      there = there || found == name;
      visit(found);
    };
    Visit(name, hash, both);
    if (!there) Insert(name, hash);
  }

  // Calls `visit` with every name that equals `name` without regard to case, as a view whose
  // data() ends in a NUL, valid until the next Add.
  template <typename Visitor>
  void Variants(std::string_view name, Visitor visit) {
    PlaceAll();
    Visit(name, Hash(name), visit);
  }

  // How many names were added.
  size_t Size() const { return starts_.size(); }

 private:
  struct Slot {
    std::uint32_t tag;   // the hash's upper half
    std::uint32_t name;  // index + 1 into starts_; 0 for an empty slot
  };

  // FNV-1a over the lower-cased letters.
  static std::uint64_t Hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
    return hash;
  }
  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  std::string_view Name(std::uint32_t index) const {
    const size_t start = starts_[index];
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : letters_.size();
    return std::string_view(letters_.data() + start, end - start - 1);  // without its NUL
  }

  template <typename Visitor>
  void Visit(std::string_view name, std::uint64_t hash, Visitor& visit) const {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask; slots_[at].name != 0; at = (at + 1) & mask) {
      if (slots_[at].tag != Tag(hash)) continue;
      const std::string_view found = Name(slots_[at].name - 1);
      if (EqualsIgnoringCase(found, name)) visit(found);
    }
  }

  // Only while every name is placed: the table then grows with the names.
  void Insert(std::string_view name, std::uint64_t hash) {
    if ((starts_.size() + 1) * 2 > slots_.size()) Grow(starts_.size() + 1);
    Append(name);
    Place(hash, static_cast<std::uint32_t>(starts_.size()));
    placed_ = starts_.size();
  }

  void Append(std::string_view name) {
    starts_.push_back(static_cast<std::uint32_t>(letters_.size()));
    letters_.append(name);
    letters_.push_back('\0');
  }

  // Places the names appended since the table was last built. A table built for a listing has
  // room for as many names again: a switch renames most of what it listed, and every rename
  // adds its new name, which would otherwise rebuild the table half-way.
  void PlaceAll() {
    if (placed_ == starts_.size()) return;
    if (starts_.size() * 2 > slots_.size()) {
      Grow(starts_.size() * 2);
    } else {
      for (size_t i = placed_; i < starts_.size(); ++i)
        Place(Hash(Name(static_cast<std::uint32_t>(i))), static_cast<std::uint32_t>(i + 1));
    }
    placed_ = starts_.size();
  }

  void Place(std::uint64_t hash, std::uint32_t name) {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(hash) & mask;
    while (slots_[at].name != 0) at = (at + 1) & mask;
    slots_[at] = Slot{Tag(hash), name};
  }

  // A table for at least `names` names, holding every name there is.
  void Grow(size_t names) {
    size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    while (names * 2 > size) size *= 2;
    slots_.assign(size, Slot{0, 0});
    for (std::uint32_t i = 0; i < starts_.size(); ++i) Place(Hash(Name(i)), i + 1);
  }

  std::string letters_;                // every name followed by a NUL
  std::vector<std::uint32_t> starts_;  // where each name begins in letters_
  std::vector<Slot> slots_;            // a power of two in size, at most half full
  size_t placed_ = 0;                  // the names entered in slots_, from the first
};

}  // namespace kolv2
