// The phone-book menu: the list of hosts to choose from, the multi-dial list
// and the BBS-ID prompt.
#pragma once

namespace tw {

class Program;

class PhoneBookMenu {
 public:
  explicit PhoneBookMenu(Program& p) : p_(p) {}
  PhoneBookMenu(const PhoneBookMenu&) = delete;
  PhoneBookMenu& operator=(const PhoneBookMenu&) = delete;

  // The entry chosen, or -1.
  int menu();

 private:
  Program& p_;
};

}  // namespace tw
