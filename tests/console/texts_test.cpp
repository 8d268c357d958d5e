#include "console/texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "platform/encoding.h"
#include "platform/environment.h"
#include "support/program_rig.h"

namespace tw {
namespace {

using Vars = std::vector<std::pair<const char*, const char*>>;

Environment env_of(const Vars& vars) {
  Environment env;
  for (const auto& [name, value] : vars) env.set(name, value);
  return env;
}

TEST(Texts, TheLanguageFollowsTheLocaleVariablesInGettextsOrder) {
  using L = Language;
  const struct {
    Vars vars;
    L want;
  } cases[] = {
      {{}, L::kJapanese},
      {{{"LANG", "C"}}, L::kJapanese},
      {{{"LANG", "POSIX"}}, L::kJapanese},
      {{{"LANG", "C.UTF-8"}}, L::kJapanese},
      {{{"LANG", "ja_JP.UTF-8"}}, L::kJapanese},
      {{{"LANG", "ja"}}, L::kJapanese},
      {{{"LANG", "en_US.UTF-8"}}, L::kEnglish},
      {{{"LANG", "de_DE.UTF-8"}}, L::kEnglish},
      {{{"LANG", "java"}}, L::kEnglish},  // a language named ja..., not ja itself
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, L::kEnglish},
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "ja_JP.eucJP"}}, L::kJapanese},
      {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, L::kJapanese},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja"}}, L::kJapanese},
      {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "fr:en"}}, L::kEnglish},  // fr has no catalogue
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr"}}, L::kEnglish},
      {{{"LANG", "C"}, {"LANGUAGE", "en"}}, L::kJapanese},  // LANGUAGE does not count under C
      {{{"LANG", "en_US.UTF-8"}, {"QXLANG", "ja"}}, L::kJapanese},
      {{{"LANG", "ja_JP.UTF-8"}, {"QXLANG", "en"}}, L::kEnglish},
      {{{"QXLANG", "en"}}, L::kEnglish},
      {{{"LANG", "en_US.UTF-8"}, {"QXLANG", "xx"}}, L::kEnglish},  // not ours: the locale decides
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.vars) shown += std::string(name) + "=" + value + " ";
    EXPECT_EQ(Texts::choose_language(env_of(c.vars)), c.want) << shown;
  }
}

TEST(Texts, FormatsPutTheirValuesInOrderOrByNumber) {
  const struct {
    const char* pattern;
    std::vector<std::string_view> args;
    const char* want;
  } cases[] = {
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%2$s before %1$s", {"a", "b"}, "b before a"},
      {"100%% %s", {"done"}, "100% done"},
      {"%s %s", {"one"}, "one "},     // a missing value is nothing
      {"%d stays", {"x"}, "%d stays"},  // only %s is ours
      {"ends in %", {}, "ends in %"},
      {"%s", {"50%s"}, "50%s"},  // a value is not read again
  };
  for (const auto& c : cases) EXPECT_EQ(format_text(c.pattern, c.args), c.want) << c.pattern;
}

TEST(Texts, JapaneseIsTheIdItselfAndEnglishComesFromTheCatalogue) {
  Texts t;
  EXPECT_EQ(t.tr("回線切断"), sjis("回線切断"));
  EXPECT_EQ(t.trf("電話帳ファイル %s がありません", {"QXV.DAT"}), sjis("電話帳ファイル QXV.DAT がありません"));
  t.set_language(Language::kEnglish);
  EXPECT_EQ(t.tr("電話帳ファイル %s がありません"), "No phone book file %s");
  EXPECT_EQ(t.trf("電話帳ファイル %s がありません", {"QXV.DAT"}), "No phone book file QXV.DAT");
  EXPECT_EQ(t.tr("no such id in the catalogue"), "no such id in the catalogue");
}

// Columns on the 80-column screen: a double-byte Shift-JIS character takes two.
size_t columns(std::string_view utf8_text) {
  size_t n = 0;
  for (char c : sjis(utf8_text)) n += (c != '\n' && c != '\t' && c != '\a') ? 1 : 0;
  return n;
}

std::vector<std::string> lines_of(std::string_view s) {
  std::vector<std::string> out;
  std::stringstream in{std::string(s)};
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Texts, EveryEnglishTextFitsWhereItsJapaneseTextStands) {
  const auto catalogue = Texts::english_catalogue();
  ASSERT_FALSE(catalogue.empty());
  for (const CatalogueEntry& e : catalogue) {
    const auto ja = lines_of(e.id), en = lines_of(e.text);
    ASSERT_EQ(ja.size(), en.size()) << e.id;
    for (size_t i = 0; i < ja.size(); ++i) EXPECT_LE(columns(en[i]), columns(ja[i])) << e.id << " / " << e.text;
    EXPECT_EQ(utf8(sjis(e.text)), e.text) << "a character Shift-JIS lacks";
  }
  // Places whose width is fixed, not only bounded: the function-key labels.
  for (const char* label : {"電話 ", "自動 ", "送信 ", "編集 ", "ログ ", "切断 ", "戻る "}) {
    EXPECT_EQ(columns(Texts::english_of(label)), 5u) << label;
  }
}

// The ids xgettext found in the sources when this build was made.
std::set<std::string> source_ids() {
  std::ifstream in(TW_BUILD_DIR "/gen/sources.pot");
  std::set<std::string> ids;
  std::string line, id;
  bool in_id = false;
  const auto unquote = [](const std::string& s) {
    std::string v;
    for (size_t i = s.find('"') + 1; i < s.rfind('"'); ++i) {
      if (s[i] != '\\') { v += s[i]; continue; }
      const char c = s[++i];
      v += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'a' ? '\a' : c;
    }
    return v;
  };
  while (std::getline(in, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      id = unquote(line);
      in_id = true;
    } else if (in_id && !line.empty() && line[0] == '"') {
      id += unquote(line);
    } else if (line.rfind("msgstr", 0) == 0) {
      if (!id.empty()) ids.insert(id);
      in_id = false;
    }
  }
  return ids;
}

TEST(Texts, EveryTextTheSourcesUseHasItsEnglishText) {
  const auto ids = source_ids();
  ASSERT_GT(ids.size(), 50u) << "sources.pot was not read";
  for (const std::string& id : ids) EXPECT_FALSE(Texts::english_of(id).empty()) << id;
  for (const CatalogueEntry& e : Texts::english_catalogue()) EXPECT_TRUE(ids.count(std::string(e.id))) << e.id;
}

TEST(Texts, TheHelpOfTheOptionsIsEnglishUnderAnEnglishLocale) {
  ProgramRig r;
  r.p.texts.set_language(Language::kEnglish);
  const std::string help = r.p.startup.help_text();
  EXPECT_NE(help.find("-a10      : quit XX minutes after start\n"), std::string::npos);
  for (unsigned char c : help) EXPECT_LT(c, 0x80) << "a Japanese character is left in " << help;
}

}  // namespace
}  // namespace tw
