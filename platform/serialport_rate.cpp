// The kernel's own terminal interface for rates without a constant of <termios.h>; kept
// apart because its header and <termios.h> cannot be included together.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int SetOtherBaudRate(int fd, int baud) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return 0;
  t.c_cflag &= ~CBAUD;
  t.c_cflag |= BOTHER;
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);
  return ioctl(fd, TCSETS2, &t) == 0 ? 1 : 0;
}
