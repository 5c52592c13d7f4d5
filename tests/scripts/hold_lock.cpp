// Holds fcntl write locks on files for a while, as apt and dpkg take them, so that a test can
// play another package manager. Usage: ynk_hold_lock SECONDS FILE...
// Prints "locked" once every lock is held, then sleeps and ends, which releases them.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const std::span args(argv, static_cast<size_t>(argc));
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: ynk_hold_lock SECONDS FILE...\n");
    return 2;
  }
  const double seconds = std::stod(args[1]);
  for (const char* path : args.subspan(2)) {
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0) {
      std::fprintf(stderr, "ynk_hold_lock: %s: %s\n", path, std::strerror(errno));
      return 1;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) {
      std::fprintf(stderr, "ynk_hold_lock: %s: %s\n", path, std::strerror(errno));
      return 1;
    }
  }
  std::printf("locked\n");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return 0;
}
