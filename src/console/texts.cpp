#include "console/texts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/encoding.h"
#include "platform/environment.h"

namespace tw {
namespace {

// The English catalogue, sorted by id, made from po/en.po by gen/po_table.cpp.
#include "english_catalogue.inc"

bool starts_with_language(std::string_view value, std::string_view lang) {
  return value.substr(0, lang.size()) == lang &&
         (value.size() == lang.size() || value[lang.size()] == '_' || value[lang.size()] == '.' ||
          value[lang.size()] == '@');
}

bool is_c_locale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C." ||
         locale.substr(0, 2) == "C@";
}

Language of_locale(std::string_view locale) {
  if (is_c_locale(locale) || starts_with_language(locale, "ja")) return Language::kJapanese;
  return Language::kEnglish;
}

}  // namespace

Language Texts::choose_language(const Environment& env) {
  const auto value = [&env](std::string_view name) {
    const auto v = env.get(name);
    return v ? *v : std::string();
  };
  const std::string ours = value("QXLANG");
  if (starts_with_language(ours, "ja")) return Language::kJapanese;
  if (starts_with_language(ours, "en")) return Language::kEnglish;
  std::string locale = value("LC_ALL");
  if (locale.empty()) locale = value("LC_MESSAGES");
  if (locale.empty()) locale = value("LANG");
  if (is_c_locale(locale)) return Language::kJapanese;
  // LANGUAGE is a list in order of preference; a language with no catalogue
  // of ours is passed over, as gettext passes over one it cannot find.
  const std::string languages = value("LANGUAGE");
  std::string_view list = languages;
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view one = list.substr(0, colon);
    if (starts_with_language(one, "ja")) return Language::kJapanese;
    if (starts_with_language(one, "en")) return Language::kEnglish;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return of_locale(locale);
}

std::string_view Texts::english_of(std::string_view id) {
  const auto it = std::lower_bound(kEnglishCatalogue.begin(), kEnglishCatalogue.end(), id,
                                   [](const CatalogueEntry& e, std::string_view k) { return e.id < k; });
  if (it == kEnglishCatalogue.end() || it->id != id) return {};
  return it->text;
}

std::span<const CatalogueEntry> Texts::english_catalogue() { return kEnglishCatalogue; }

std::string_view Texts::tr_utf8(std::string_view id) const {
  if (lang_ == Language::kEnglish) {
    const std::string_view en = english_of(id);
    if (!en.empty()) return en;
  }
  return id;
}

std::string Texts::tr(std::string_view id) const { return sjis(tr_utf8(id)); }

std::string Texts::trf(std::string_view id, std::initializer_list<std::string_view> args) const {
  return format_text(tr(id), args);
}

std::string format_text(std::string_view pattern, std::span<const std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    const char d = pattern[i + 1];
    size_t index = args.size();
    if (d == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (d == 's') {
      index = next++;
      ++i;
    } else if (d >= '1' && d <= '9' && i + 3 < pattern.size() && pattern[i + 2] == '$' &&
               pattern[i + 3] == 's') {
      index = static_cast<size_t>(d - '1');
      i += 3;
    } else {
      out += c;
      continue;
    }
    if (index < args.size()) out += args[index];
  }
  return out;
}

}  // namespace tw
