// Where the program's own files are: the sample home and the helper programs
// of an installed tree (found from the program's own place, so a tree
// unpacked under any prefix works) or of a build tree; the per-user home in
// the XDG place; a home made from the samples at the first start.
#pragma once
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace tw {

struct InstalledFiles {
  static constexpr std::string_view kDemoHost = "tw_demo_host";
  std::string samples;   // the sample home's directory, ending in '/'; empty: none found
  std::string programs;  // the demo host's and tw_modem's directory, ending in '/'

  // own_dir: the directory the running program was started from. An
  // installed tree has bin/../share/tarnwick and bin/../libexec/tarnwick; a
  // build tree (own_dir is build_dir) takes source_share and its own dir.
  static InstalledFiles find(std::string_view own_dir, std::string_view build_dir, std::string_view source_share);
};

// The sample files a home is made of.
inline constexpr std::string_view kSampleFiles[] = {"QXV.DAT",     "QX.BCH", "QXV.HLP", "QXVEN.HLP",
                                                    "QXMODEM.DIR", "QX.FEE", "qx.cal"};

// $XDG_DATA_HOME/tarnwick/, else $HOME/.local/share/tarnwick/ (XDG's default
// for it); empty when neither is set. A relative XDG_DATA_HOME is ignored,
// as the XDG rules say.
std::string user_home_place(const Environment& env);

// Makes home (a path ending in '/') when it does not exist, from the sample
// files of from: a directory the user alone may read (a phone book holds
// passwords), filled under another name and then renamed, so that a start
// cut short leaves no half-made home and two starts at once make one. The
// demo line of its QXMODEM.DIR names the demo host of from. Failed comes
// with the reason.
enum class HomeMade { Existed, Made, Failed };
HomeMade make_home(const std::string& home, const InstalledFiles& from, std::string& error);

// The sample QXMODEM.DIR's text with its demo line naming demo_host.
std::string modem_directory_for(std::string_view text, std::string_view demo_host);

}  // namespace tw
