// Makes the English catalogue table of console/texts.cpp from po/en.po, and
// checks it against the ids xgettext found in the sources: every id used has
// a translation, no id of the catalogue is unused, none is marked fuzzy.
// Usage: tw_gen_po_table en.po sources.pot out.inc
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string id;
  std::string text;
  bool fuzzy = false;
  int line = 0;
};

// The value of a quoted PO string (C escapes).
bool unquote(const std::string& s, std::string& out) {
  const size_t a = s.find('"');
  const size_t b = s.rfind('"');
  if (a == std::string::npos || b == a) return false;
  for (size_t i = a + 1; i < b; ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= b) return false;
    c = s[i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        int v = 0, n = 0;
        while (i + 1 < b && n < 2 && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
          v = v * 16 + std::stoi(std::string(1, s[++i]), nullptr, 16);
          ++n;
        }
        out += static_cast<char>(v);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0', n = 1;
          while (i + 1 < b && n < 3 && s[i + 1] >= '0' && s[i + 1] <= '7') v = v * 8 + (s[++i] - '0'), ++n;
          out += static_cast<char>(v);
        } else {
          return false;
        }
    }
  }
  return true;
}

bool read_po(const char* path, std::vector<Entry>& entries) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return false;
  }
  std::string line;
  Entry cur;
  std::string* target = nullptr;
  bool have = false, fuzzy = false;
  int n = 0;
  const auto flush = [&] {
    if (have) {
      cur.fuzzy = fuzzy;
      entries.push_back(cur);
    }
    cur = Entry{};
    have = fuzzy = false;
    target = nullptr;
  };
  while (std::getline(in, line)) {
    ++n;
    if (line.rfind("#,", 0) == 0) {
      if (have && target == &cur.text) flush();
      if (line.find("fuzzy") != std::string::npos) fuzzy = true;
      continue;
    }
    if (line.empty() || line[0] == '#') {
      if (have && target == &cur.text) flush();
      continue;
    }
    if (line.rfind("msgid ", 0) == 0) {
      const bool keep_fuzzy = fuzzy;
      flush();
      fuzzy = keep_fuzzy;
      have = true;
      cur.line = n;
      target = &cur.id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      target = &cur.text;
    } else if (line.rfind("msgctxt", 0) == 0 || line.rfind("msgid_plural", 0) == 0 ||
               line.rfind("msgstr[", 0) == 0) {
      std::cerr << path << ":" << n << ": contexts and plural forms are not used here\n";
      return false;
    } else if (line[0] != '"') {
      std::cerr << path << ":" << n << ": not a PO line\n";
      return false;
    }
    if (!target || !unquote(line, *target)) {
      std::cerr << path << ":" << n << ": a string is broken\n";
      return false;
    }
  }
  flush();
  return true;
}

// A C++ string literal of s: printable ASCII as it is, every other byte octal.
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tw_gen_po_table en.po sources.pot out.inc\n";
    return 2;
  }
  std::vector<Entry> po, pot;
  if (!read_po(argv[1], po) || !read_po(argv[2], pot)) return 1;
  std::set<std::string> used;
  for (const Entry& e : pot)
    if (!e.id.empty()) used.insert(e.id);
  std::map<std::string, Entry> catalogue;
  int faults = 0;
  for (const Entry& e : po) {
    if (e.id.empty()) continue;  // the header
    if (!catalogue.emplace(e.id, e).second) {
      std::cerr << argv[1] << ":" << e.line << ": the id stands twice\n";
      ++faults;
    } else if (!used.count(e.id)) {
      std::cerr << argv[1] << ":" << e.line << ": stale: no source uses \"" << e.id << "\"\n";
      ++faults;
    } else if (e.text.empty() || e.fuzzy) {
      std::cerr << argv[1] << ":" << e.line << ": no translation for \"" << e.id << "\"\n";
      ++faults;
    }
  }
  for (const std::string& id : used) {
    if (!catalogue.count(id)) {
      std::cerr << argv[1] << ": missing: \"" << id << "\" is used in the sources\n";
      ++faults;
    }
  }
  if (faults) {
    std::cerr << argv[1] << ": " << faults << " faults; add or mend the entries (msgmerge po/en.po "
              << argv[2] << " helps)\n";
    return 1;
  }
  std::ostringstream out;
  out << "// Made by gen/po_table.cpp from po/en.po; do not edit.\n"
      << "constexpr std::array<CatalogueEntry, " << catalogue.size() << "> kEnglishCatalogue{{\n";
  for (const auto& [id, e] : catalogue) out << "    {" << literal(id) << ", " << literal(e.text) << "},\n";
  out << "}};\n";
  std::ofstream f(argv[3]);
  f << out.str();
  return f ? 0 : 1;
}
