// The interface texts in the user's language: the Japanese texts are the
// message ids (UTF-8 in the sources), the English ones come from po/en.po
// through a table compiled into the program. Every text shown to a person
// goes through tr() or trf(), so that xgettext finds it.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tw {

class Environment;

// Marks a text of a table for the catalogue; tr() translates it where it is shown.
constexpr std::string_view N_(std::string_view id) { return id; }

enum class Language { kJapanese, kEnglish };

struct CatalogueEntry {
  std::string_view id;    // the Japanese text (UTF-8)
  std::string_view text;  // its English text (UTF-8)
};

class Texts {
 public:
  // The language the environment asks for: QXLANG (ja or en) outright, else
  // LANGUAGE (unless the locale is C), LC_ALL, LC_MESSAGES, LANG as gettext
  // reads them. Japanese under ja*, C, POSIX or no locale; English under any other.
  static Language choose_language(const Environment& env);

  void set_language(Language l) { lang_ = l; }
  Language language() const { return lang_; }
  bool english() const { return lang_ == Language::kEnglish; }

  // The text of id (UTF-8) in the current language, as Shift-JIS.
  std::string tr(std::string_view id) const;
  // tr(id) with "%s" (in order) and "%1$s".."%9$s" (by number) replaced by args; "%%" is "%".
  // The args are Shift-JIS already.
  std::string trf(std::string_view id, std::initializer_list<std::string_view> args) const;
  // The UTF-8 text of id in the current language (for what is not shown through the console).
  std::string_view tr_utf8(std::string_view id) const;

  // The English text of id, or empty when the catalogue has none.
  static std::string_view english_of(std::string_view id);
  // The whole English catalogue, sorted by id.
  static std::span<const CatalogueEntry> english_catalogue();

 private:
  Language lang_ = Language::kJapanese;
};

// Replaces "%s", "%N$s" and "%%" in pattern by args as trf() does.
std::string format_text(std::string_view pattern, std::span<const std::string_view> args);
inline std::string format_text(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return format_text(pattern, std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace tw
