// The input-method (FEP) control interface: start, finish, suspend, resume
// and forced on/off. This machine has no resident FEP (type 0): the user's
// terminal owns the input method, so every operation leaves it alone.
#pragma once

namespace tw {

class Fepctl {
 public:
  // Detects the FEP if none is known, switches it off and keeps the mode in
  // force as initial and saved mode. Returns the FEP type (0 = none).
  int fepctl_start() { return type_; }
  void fepctl_finish() {}     // back to the initial mode
  void fepctl_suspend() {}    // off; the mode in force becomes the saved mode
  void fepctl_resume() {}     // back to the saved mode
  void fepctl_force_on() {}   // the "on" mode of the detected type
  void fepctl_force_off() {}  // off; the saved mode stays

  // Shown by the settings listing as "fep_type".
  int type() const { return type_; }

 private:
  int type_ = 0;  // no FEP is ever found here
};

}  // namespace tw
