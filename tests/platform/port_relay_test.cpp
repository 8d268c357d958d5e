#include "platform/linux/port_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

namespace tw {
namespace {

// The modes the relay's pseudo-terminal has, as the next child finds them.
termios modes_of(const std::string& path) {
  termios t{};
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  return t;
}

TEST(PortRelay, EachChildFindsTheDeviceRawWhateverTheOneBeforeLeft) {
  PortRelay relay;
  const std::string path = relay.path();
  ASSERT_FALSE(path.empty());
  // A transfer program that ends (or is killed) with the modes of a terminal.
  {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
  }
  EXPECT_EQ(relay.path(), path);  // asked for by the next child
  const termios t = modes_of(path);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

}  // namespace
}  // namespace tw
