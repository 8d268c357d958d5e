#include "commands/settings.h"

#include "platform/encoding.h"

namespace tw {

namespace {

// Characters that must not begin a folded upload line: ASCII, half-width
// katakana, CR LF, then full-width marks and small kana (103 bytes).
std::string default_kinsoku() {
  std::string k = ".,!?;:-)}]";
  k += sjis("､｡･ｰ｣ｧｨｩｪｫｯｬｭｮﾝﾞﾟ");
  k += "\r\n";
  k += sjis("’”．，！？；：−）｝］、。・ー」ぁぃぅぇぉっゃゅょんァィゥェォッャュョン");
  return k;
}

}  // namespace

Settings::Settings() : kinsoku(default_kinsoku()) {
  // The switch members have no initialisers, so a new switch needs a table row or it stays
  // uninitialised.
  for (const SwitchRow& row : kSwitchTable) this->*row.word = row.on ? 1 : 0;
}

int kanji_code_number(std::string_view name) {
  for (size_t i = 0; i < kKanjiCodeNames.size(); ++i)
    if (kKanjiCodeNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string_view kanji_code_name(int code) {
  if (code < 0 || code >= static_cast<int>(kKanjiCodeNames.size())) return {};
  return kKanjiCodeNames[code];
}

int find_setting(std::string_view name) {
  constexpr size_t kSignificant = 4;
  auto at = [](std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; };
  for (size_t r = 0; r < kSettingTable.size(); ++r) {
    const std::string_view row = kSettingTable[r].name;
    bool same = true;
    // Later characters are ignored, so editor, the label in the listing, finds the row editot
    // through edit.
    for (size_t i = 0; i < kSignificant; ++i) {
      const char a = at(name, i), b = at(row, i);
      if (a != b) {
        same = false;
        break;
      }
      if (a == '\0') break;  // both ended together
    }
    if (same) return static_cast<int>(r);
  }
  return -1;
}

SwitchLookup find_switch(std::string_view name) {
  int prefix_of = -1, own_prefix_of = -1;
  bool own_ambiguous = false;
  for (size_t r = 0; r < kSwitchTable.size(); ++r) {
    const std::string_view row = kSwitchTable[r].name;
    if (row.substr(0, name.size()) != name) continue;
    if (row.size() == name.size()) return {SwitchMatch::Found, static_cast<int>(r)};
    if (r >= kPartSwitches) {
      own_ambiguous = own_prefix_of >= 0;
      own_prefix_of = static_cast<int>(r);
      continue;
    }
    if (prefix_of >= 0) return {SwitchMatch::Ambiguous, -1};
    prefix_of = static_cast<int>(r);
  }
  if (prefix_of >= 0) return {SwitchMatch::Found, prefix_of};
  if (own_ambiguous) return {SwitchMatch::Ambiguous, -1};
  if (own_prefix_of >= 0) return {SwitchMatch::Found, own_prefix_of};
  return {SwitchMatch::Unknown, -1};
}

}  // namespace tw
