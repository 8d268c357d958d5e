/*
 * Runs the input-method control through two starts with none present and expects type 0 from both.
 */
#include "console/fepctl.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(Fepctl, WithoutAnInputMethodStartReportsTypeZeroEveryTime) {
  Fepctl f;
  EXPECT_EQ(f.fepctl_start(), 0);
  f.fepctl_force_on();
  f.fepctl_suspend();
  f.fepctl_resume();
  f.fepctl_finish();
  EXPECT_EQ(f.fepctl_start(), 0);  // shell-out starts it again
  EXPECT_EQ(f.type(), 0);
}

}  // namespace
}  // namespace tw
