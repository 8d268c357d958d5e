#include "platform/gaiji.h"

#include "platform/char_width.h"
#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr uint16_t kGeta = 0x81AC;

// Slots in code order; trail bytes 40h-7Eh and 80h-FCh.
int slot_of(uint8_t lead, uint8_t trail) {
  if (!Gaiji::is_gaiji_lead(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return -1;
  return (lead - Gaiji::kFirstLead) * Gaiji::kTrailsPerLead + trail - 0x40 - (trail > 0x7F ? 1 : 0);
}

uint16_t code_of(int slot) {
  const int t = slot % Gaiji::kTrailsPerLead;
  const int trail = 0x40 + t + (t >= 0x3F ? 1 : 0);
  return static_cast<uint16_t>((Gaiji::kFirstLead + slot / Gaiji::kTrailsPerLead) << 8 | trail);
}
}  // namespace

uint16_t Gaiji::intern(char32_t cp, int columns, uint16_t sjis) {
  if (const auto it = codes_.find(cp); it != codes_.end()) return it->second;
  const int kind = columns == 1 ? 0 : 1;
  if (cp == 0 || used_[kind] == kSlotsPerWidth) return 0;
  const int slot = kind * kSlotsPerWidth + used_[kind]++;
  slots_[slot] = Slot{cp, sjis};
  const uint16_t code = code_of(slot);
  codes_.emplace(cp, code);
  return code;
}

const Gaiji::Slot* Gaiji::find(uint8_t lead, uint8_t trail) const {
  const int i = slot_of(lead, trail);
  if (i < 0 || slots_[i].cp == 0) return nullptr;
  return &slots_[i];
}

uint16_t Gaiji::stand_in(uint8_t lead, uint8_t trail) const {
  const Slot* s = find(lead, trail);
  if (s == nullptr) return static_cast<uint16_t>(lead << 8 | trail);
  return s->sjis != 0 ? s->sjis : kGeta;
}

std::string Gaiji::to_utf8(std::string_view sjis) const {
  std::string out;
  size_t from = 0;
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    if (!charset::is_lead(b) || i + 1 >= sjis.size()) {
      ++i;
      continue;
    }
    if (const Slot* slot = find(b, static_cast<uint8_t>(sjis[i + 1]))) {
      out += utf8(sjis.substr(from, i - from));
      append_utf8(out, slot->cp);
      from = i + 2;
    }
    i += 2;
  }
  return out + utf8(sjis.substr(from));
}

std::string Gaiji::from_utf8(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string_view ch = text.substr(i, n);
    i += n;
    const std::string s = sjis(ch);
    const bool none = s == "?" && ch != "?";
    if (!none && (s.size() != 2 || utf8(s) == ch)) {
      out += s;
      continue;
    }
    char32_t cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < ch.size(); ++k) cp = cp << 6 | (static_cast<uint8_t>(ch[k]) & 0x3F);
    const uint16_t stand_in = none ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(s[0]) << 8 | static_cast<uint8_t>(s[1]));
    const uint16_t code = intern(cp, char_width::columns(cp) == 2 ? 2 : 1, stand_in);
    if (code != 0) {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else if (!none) {
      out += s;
    }
  }
  return out;
}

void Gaiji::to_stand_ins(std::string& sjis) const {
  for (size_t i = 0; i + 1 < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    if (!charset::is_lead(b)) {
      ++i;
      continue;
    }
    if (is_gaiji_lead(b)) {
      const uint16_t w = stand_in(b, static_cast<uint8_t>(sjis[i + 1]));
      sjis[i] = static_cast<char>(w >> 8);
      sjis[i + 1] = static_cast<char>(w & 0xFF);
    }
    i += 2;
  }
}

}  // namespace tw
