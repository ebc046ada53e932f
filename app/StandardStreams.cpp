#include "app/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

void GuardStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened the wrong way round: reads of a closed input and writes of a closed output fail.
        const int placeholder = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (placeholder >= 0 && placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
}

}  // namespace app
