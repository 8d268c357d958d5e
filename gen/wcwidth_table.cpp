// Writes the table of the columns a character takes on a Linux host's
// terminal, from the system's wcwidth in the C.UTF-8 locale at build time:
// every code point whose width is not 1 as a run of (first, last, width),
// width 0 for zero-width and combining marks, 2 for wide characters, -1 for
// what wcwidth calls unprintable. East Asian Ambiguous characters are narrow
// there, as on every Linux host in a UTF-8 locale.
// Usage: tw_gen_wcwidth OUTPUT-FILE
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {
struct Run {
  unsigned first, last;
  int width;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
    return 2;
  }
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "%s: no C.UTF-8 locale\n", argv[0]);
    return 1;
  }
  // The probe of a known wide and a known narrow character: a locale that
  // gives anything else is not the one the hosts use.
  if (wcwidth(0x4E9C) != 2 || wcwidth(0x2500) != 1 || wcwidth(0x0301) != 0) {
    std::fprintf(stderr, "%s: wcwidth does not give UTF-8 widths\n", argv[0]);
    return 1;
  }
  std::vector<Run> runs;
  for (unsigned cp = 0x20; cp <= 0x10FFFF; ++cp) {
    const int w = (cp >= 0xD800 && cp <= 0xDFFF) ? -1 : wcwidth(static_cast<wchar_t>(cp));
    if (w == 1) continue;
    if (!runs.empty() && runs.back().last + 1 == cp && runs.back().width == w) {
      runs.back().last = cp;
    } else {
      runs.push_back({cp, cp, w});
    }
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Made by gen/wcwidth_table.cpp from the system's wcwidth at build time.\n");
  std::fprintf(f, "constexpr std::array<WidthRun, %zu> kWidthRuns{{", runs.size());
  for (size_t i = 0; i < runs.size(); ++i)
    std::fprintf(f, "%s{0x%X,0x%X,%d},", i % 4 ? "" : "\n", runs[i].first, runs[i].last, runs[i].width);
  std::fprintf(f, "\n}};\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
