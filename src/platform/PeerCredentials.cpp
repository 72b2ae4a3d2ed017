/*
 * Asks the kernel for the user id of the process at the other end of a connected Unix socket, by
 * SO_PEERCRED on Linux or getpeereid on the BSDs and macOS. It compares that id with this
 * process's real user id, and an unknown peer never counts as the same user.
 */
#include "platform/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace tudien {

std::optional<unsigned> PeerUid(int fd) {
  if (fd < 0) return std::nullopt;
#if defined(SO_PEERCRED) && defined(__linux__)
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return std::nullopt;
  return static_cast<unsigned>(cred.uid);
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  uid_t uid;
  gid_t gid;
  if (::getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
  return static_cast<unsigned>(uid);
#else
  return std::nullopt;
#endif
}

bool SameUser(std::optional<unsigned> peerUid, unsigned ourUid) { return peerUid && *peerUid == ourUid; }

bool PeerIsUs(int fd) { return SameUser(PeerUid(fd), static_cast<unsigned>(::getuid())); }

}  // namespace tudien
