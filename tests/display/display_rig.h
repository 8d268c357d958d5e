// A fresh program for the display tests, with the kanji encoder's line
// captured: every byte sent, and each sequence that went through the paced
// sender.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "support/program_rig.h"

namespace tw {

struct DisplayRig : ProgramRig {
  std::string line;                // every byte sent, in order
  std::vector<std::string> paced;  // the sequences sent paced, in order

  DisplayRig() {
    p.kanji.hooks.rs_put = [this](uint8_t b) { line.push_back(static_cast<char>(b)); };
    p.kanji.hooks.send_string_paced = [this](std::string_view s) {
      line.append(s);
      paced.emplace_back(s);
    };
  }

  // Sends Shift-JIS text through the encoder; returns what reached the line.
  std::string send(std::string_view sjis_text) {
    line.clear();
    paced.clear();
    for (char c : sjis_text) p.kanji.kanji_send_byte(static_cast<uint8_t>(c));
    return line;
  }
};

}  // namespace tw
