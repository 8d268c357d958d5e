// Test helper: libvterm as an independent terminal model. Bytes the frontend
// writes are fed in; the cells, renditions and cursor it then shows are read
// back and compared with a Frame.
#pragma once
#ifdef TW_HAVE_VTERM
#include <vterm.h>

#include <memory>
#include <string>

#include "platform/linux/frame.h"
#include "platform/linux/glyphs.h"

namespace tw::test {

class VtModel {
 public:
  explicit VtModel(int rows = Frame::kRows, int cols = Frame::kCols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.settermprop = &VtModel::prop;
    // libvterm keeps both pointers, so the object must stay where it was constructed; a moved one
    // would leave the callbacks aimed at the old place.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }

  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }

  VTermScreenCell cell(int r, int c) const {
    VTermScreenCell out{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &out);
    return out;
  }
  char32_t cp(int r, int c) const {
    const uint32_t ch = cell(r, c).chars[0];
    return ch == 0 ? U' ' : static_cast<char32_t>(ch);
  }
  // Row as UTF-8, the right halves of wide glyphs skipped.
  std::string row_text(int r, int cols = Frame::kCols) const {
    std::string s;
    for (int c = 0; c < cols; ++c) {
      const uint32_t ch = cell(r, c).chars[0];
      if (ch == static_cast<uint32_t>(-1)) continue;
      glyphs::append_utf8(s, ch == 0 ? U' ' : ch);
    }
    return s;
  }
  // ANSI colour index of the foreground, 7 for the default colour.
  int fg(int r, int c) const {
    const VTermColor col = cell(r, c).fg;
    if (VTERM_COLOR_IS_DEFAULT_FG(&col)) return 7;
    return VTERM_COLOR_IS_INDEXED(&col) ? col.indexed.idx : -1;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &p);
    return p;
  }
  bool cursor_visible = true;
  bool cursor_blink = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool reverse_screen = false;

  // Empty when the model shows exactly f (cells, renditions, cursor), else
  // the first difference.
  std::string differs_from(const Frame& f) const {
    for (int r = 0; r < Frame::kRows; ++r) {
      for (int c = 0; c < Frame::kCols; ++c) {
        const std::string d = cell_differs(f, r, c);
        if (!d.empty()) return "row " + std::to_string(r) + " col " + std::to_string(c) + ": " + d;
      }
    }
    const VTermPos p = cursor();
    if (p.row != f.cursor.row || p.col != f.cursor.col)
      return "cursor at " + std::to_string(p.row) + "," + std::to_string(p.col);
    // Shape and blink are not part of this comparison; a test that cares reads cursor_shape and
    // cursor_blink itself.
    if (cursor_visible != f.cursor.visible) return "cursor visibility";
    return {};
  }

 private:
  std::string cell_differs(const Frame& f, int r, int c) const {
    const Cell& want = f.cells[r][c];
    const VTermScreenCell got = cell(r, c);
    // Only a right half behind a wide glyph is checked this way, and its renditions are not looked
    // at. Any other right cell goes on to be compared as a glyph of its own.
    if (want.kind == CellKind::kRight && c > 0 && f.cells[r][c - 1].kind == CellKind::kWide) {
      return got.chars[0] == static_cast<uint32_t>(-1) ? "" : "wide glyph lost its right half";
    }
    if (cp(r, c) != want.cp) {
      std::string s = "glyph ";
      glyphs::append_utf8(s, cp(r, c));
      s += " instead of ";
      glyphs::append_utf8(s, want.cp);
      return s;
    }
    if (want.kind == CellKind::kWide && got.width != 2) return "not drawn two columns wide";
    if (fg(r, c) != (want.rend & rend::kColourMask)) return "colour " + std::to_string(fg(r, c));
    // The double negation turns the masked bit into 0 or 1, the values the one-bit field can hold.
    if (got.attrs.reverse != !!(want.rend & rend::kReverse)) return "reverse";
    if ((got.attrs.underline != 0) != !!(want.rend & rend::kUnderline)) return "underline";
    if (got.attrs.blink != !!(want.rend & rend::kBlink)) return "blink";
    return {};
  }

  static int prop(VTermProp p, VTermValue* v, void* user) {
    auto* self = static_cast<VtModel*>(user);
    if (p == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = v->boolean;
    if (p == VTERM_PROP_CURSORBLINK) self->cursor_blink = v->boolean;
    if (p == VTERM_PROP_CURSORSHAPE) self->cursor_shape = v->number;
    if (p == VTERM_PROP_REVERSE) self->reverse_screen = v->boolean;
    return 1;
  }

  struct Free {
    void operator()(VTerm* v) const { vterm_free(v); }
  };
  std::unique_ptr<VTerm, Free> vt_;
  // Belongs to the terminal in vt_ and goes with it, so it is not freed here.
  VTermScreen* screen_ = nullptr;
  // Zeroed, because libvterm skips callbacks that are null and only settermprop is set.
  VTermScreenCallbacks callbacks_{};
};

}  // namespace tw::test
#endif
