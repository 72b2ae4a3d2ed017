// Who is at the other end of a local (Unix domain) socket. The instance guard talks only
// to processes of the same user: a socket answered by another user's process, or a
// connection from one, is ignored.
#pragma once

#include <optional>

namespace tudien {

// The user id of the process at the other end of the connected socket, or nothing when
// the system cannot tell.
std::optional<unsigned> PeerUid(int fd);
// True when the peer's user is known and is the given user.
bool SameUser(std::optional<unsigned> peerUid, unsigned ourUid);
// True when the peer runs as this process's user.
bool PeerIsUs(int fd);

}  // namespace tudien
