// Views of a few bytes for the model's tests, each a block of its own.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"

// Each view a block of its own, as a mapped view is: reads past it do not
// find the next bytes by chance. Records what is made and given up. With
// `at` the bytes lie from that offset on (a far part of a large whole), and
// what lies below it reads as 'x', no line end.
struct Copies {
  using ViewCache = pell::viewer::ViewCache;
  using FileOffset = pell::viewer::FileOffset;
  ViewCache cache;
  const uint8_t* whole;
  FileOffset at;
  std::vector<std::pair<FileOffset, uint32_t>> made;  // base, size
  uint32_t live = 0, mostLive = 0;
  Copies(const std::string& b, uint32_t viewSize, uint32_t grain, FileOffset from = 0)
      : whole(reinterpret_cast<const uint8_t*>(b.data())), at(from) {
    cache.size = from + b.size();
    cache.viewSize = viewSize;
    cache.grain = grain;
    cache.context = this;
    cache.make = [](void* c, FileOffset base, uint32_t n) -> const uint8_t* {
      auto& self = *static_cast<Copies*>(c);
      auto* v = new uint8_t[n];
      for (uint32_t i = 0; i < n; ++i) v[i] = base + i < self.at ? uint8_t('x') : self.whole[base + i - self.at];
      self.made.push_back({base, n});
      if (++self.live > self.mostLive) self.mostLive = self.live;
      return v;
    };
    cache.drop = [](void* c, const uint8_t* v, uint32_t) {
      --static_cast<Copies*>(c)->live;
      delete[] v;
    };
  }
  ~Copies() { DropViews(cache); }
};
