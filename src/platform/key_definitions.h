// The console key definitions of MS-DOS for the PC-9801 (INT DCh CL=0Ch/0Dh):
// 56 console keys, each a byte string; function keys hold 15 bytes, the
// editing keys 5. A definition that begins with 0FEh carries a 5-byte label.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class KeyDefinitions {
 public:
  static constexpr int kKeys = 56;
  static constexpr int kBlockSize = 386;  // keys 1-20 as 16-byte records, 21-31 as 6-byte records
  static constexpr int kRecord = 16;
  static constexpr int kEditRecord = 6;
  using Block = std::array<uint8_t, kBlockSize>;

  KeyDefinitions() { install_dos_defaults(); }

  // Capacity of a key's definition in bytes (15 or 5); 0 for a number outside 1-56.
  static int capacity(int key);
  static bool valid(int key) { return key >= 1 && key <= kKeys; }

  // INT DCh CL=0Ch with AX = key: the definition (up to the first NUL).
  std::string get(int key) const;
  // INT DCh CL=0Ch with AX = 0: keys 1-31 as the 386-byte block.
  void get_block(Block& out) const;
  // INT DCh CL=0Dh with AX = key: the definition, cut to the key's capacity.
  void set(int key, std::string_view def);
  // INT DCh CL=0Dh with AX = 0: keys 1-31 from the 386-byte block.
  void set_block(const Block& in);

  // The record of a key as MS-DOS keeps it (16 bytes, NUL padded; editing
  // keys use their first 6). Labels are read from here.
  const std::array<uint8_t, kRecord>& record(int key) const { return rec_[key - 1]; }

  // Console key number for a physical key with the shift state held, 0 if the
  // key is not a definable one.
  static int key_for_scan(uint8_t scan, uint8_t shift);

  // The bytes a console key types: the definition without its label.
  std::string typed_bytes(int key) const;

  // Bumped at every change, so MS-DOS's own label line can follow.
  uint32_t generation() const { return generation_; }

  void install_dos_defaults();

 private:
  std::array<std::array<uint8_t, kRecord>, kKeys> rec_{};
  uint32_t generation_ = 0;
};

}  // namespace tw
