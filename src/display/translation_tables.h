// The receive and send translation tables: 256 bytes each, entry i replacing
// byte i (identity at start-up). The pump and the kanji decoder apply the
// receive table, the kanji encoder the send table; rtrans/strans edit them.
#pragma once
#include <array>
#include <cstdint>

namespace tw {

struct TranslationTables {
  static constexpr int kSize = 256;
  using Table = std::array<uint8_t, kSize>;

  static constexpr Table identity() {
    Table t{};
    for (int i = 0; i < kSize; ++i) t[i] = static_cast<uint8_t>(i);
    return t;
  }

  Table rtrans = identity();
  Table strans = identity();
};

}  // namespace tw
