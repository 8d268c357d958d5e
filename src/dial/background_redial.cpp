#include "dial/background_redial.h"

namespace tw {

// Not built yet: no handlers dial; start only marks the line as owned and
// stop gives it back. Nothing starts it yet but the tests.
int BackgroundRedial::start(bool) {
  active_ = true;
  return 0;
}

int BackgroundRedial::stop() {
  active_ = false;
  return 0;
}

}  // namespace tw
