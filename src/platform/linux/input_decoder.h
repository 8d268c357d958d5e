// The input decoder: bytes from the user's terminal -> PC-9801 key events.
// Legacy xterm sequences with modifiers, the kitty keyboard protocol when the
// terminal answers its query (then with true press/release state), bracketed
// paste, UTF-8 text -> Shift-JIS, and a lone ESC told apart by a time-out.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_event.h"

namespace tw {

struct DecodedInput {
  std::vector<KeyEvent> keys;
  std::string to_terminal;  // protocol answers to write back
  int bells = 0;            // typed characters that have no Shift-JIS form
  std::optional<bool> releases;        // the terminal now reports key releases
  std::optional<bool> ambiguous_wide;  // result of the width probe
  std::optional<bool> caps_lock;
};

class InputDecoder {
 public:
  // A lone ESC waits this long for the rest of a sequence.
  static constexpr int64_t kEscTimeoutMs = 40;
  // Kitty flags asked for: disambiguate, event types, all keys as escapes,
  // associated text.
  static constexpr int kKittyFlags = 1 | 2 | 8 | 16;

  // Asks the terminal what it can do: the kitty protocol query, the cursor
  // position after one ambiguous-width glyph written at the top left, and the
  // device attributes, whose answer ends the probing. Written once at start.
  std::string probe_sequence();
  // What undoes the decoder's own negotiation on exit.
  std::string stop_sequence() const;

  void feed(std::string_view bytes, int64_t now_ms, DecodedInput& out);
  // When a pending ESC or partial sequence must be decided; kNever if none.
  int64_t deadline() const;
  void expire(int64_t now_ms, DecodedInput& out);

  bool kitty_active() const { return kitty_ == Kitty::kActive; }

 private:
  enum class Kitty { kProbing, kPushed, kActive, kOff };
  struct Csi {
    char priv = 0;
    std::vector<std::vector<int>> params;  // ';'-separated, ':' sub-parameters
    char final = 0;
    int p(size_t i, size_t sub = 0, int dflt = 0) const;
  };

  size_t parse_escape(std::string_view s, DecodedInput& out);  // 0: incomplete
  size_t parse_csi(std::string_view s, DecodedInput& out);
  size_t parse_ss3(std::string_view s, DecodedInput& out);
  size_t parse_text(std::string_view s, bool alt, DecodedInput& out);
  void on_csi(const Csi& c, DecodedInput& out);
  void on_reply(const Csi& c, DecodedInput& out);
  void on_kitty_key(const Csi& c, DecodedInput& out);
  void on_paste(std::string_view s, DecodedInput& out);
  void special_key(uint8_t scan, int mods, int event, DecodedInput& out);
  void char_key(char32_t cp, int mods, int event, std::string_view text, DecodedInput& out);
  void emit(KeyEvent ev, int mods, int event, DecodedInput& out);
  void control_byte(uint8_t b, bool alt, DecodedInput& out);

  std::string pending_;
  int64_t pending_since_ = 0;
  bool in_paste_ = false;
  std::string paste_;
  Kitty kitty_ = Kitty::kOff;
  bool awaiting_cpr_ = false;
  uint8_t held_ = 0;  // modifiers held as the kitty protocol last said (shiftbit::)
  bool held_nfer_ = false;
};

}  // namespace tw
