/*
 * Checks the peer-credential helpers. SameUser compares an optional peer uid with ours, PeerUid
 * reads the uid of the process at the other end of a Unix socket, and PeerIsUs combines the two.
 * The cases cover a socket pair inside this process and descriptors that are not connected
 * sockets. When run as root, a child switched to user nobody also connects to a listening socket.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "PlatformTestFolder.h"
#include "platform/PeerCredentials.h"

namespace tudien {
namespace {

using test::TScratchFolder;

struct TUserCase {
  std::optional<unsigned> Peer;
  unsigned Us;
  bool Same;
};

class SameUserCase : public ::testing::TestWithParam<TUserCase> {};

TEST_P(SameUserCase, OnlyAKnownEqualUserIsUs) { EXPECT_EQ(SameUser(GetParam().Peer, GetParam().Us), GetParam().Same); }

// A peer whose uid is unknown (nullopt) never counts as us, not even for root, and uid 0 matches
// only 0.
INSTANTIATE_TEST_SUITE_P(Users, SameUserCase,
                         ::testing::Values(TUserCase{1000u, 1000, true}, TUserCase{0u, 0, true},
                                           TUserCase{1001u, 1000, false}, TUserCase{0u, 1000, false},
                                           TUserCase{1000u, 0, false}, TUserCase{65534u, 1000, false},
                                           TUserCase{std::nullopt, 1000, false}, TUserCase{std::nullopt, 0, false}));

TEST(PeerCredentials, AProcessOfOursIsUs) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends of a socketpair belong to this process, so the peer's uid is our own.
  EXPECT_EQ(PeerUid(pair[0]), std::optional<unsigned>(::getuid()));
  EXPECT_TRUE(PeerIsUs(pair[1]));
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(PeerCredentials, WhatIsNoConnectedSocketIsNotUs) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_FALSE(PeerIsUs(pipeEnds[0]));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  // A pipe, -1 and an unconnected socket all give no peer, so none of them is us.
  EXPECT_FALSE(PeerIsUs(-1));
  int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(unconnected, 0);
  EXPECT_FALSE(PeerIsUs(unconnected));
  ::close(unconnected);
}

// A process of another user connects to our socket: it is seen for who it is.
TEST(PeerCredentials, AnotherUserIsNotUs) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user 'nobody'";
  TScratchFolder dir;
  // With the folder at 0755 and the socket at 0777, user nobody can reach the socket and connect.
  ASSERT_EQ(::chmod(dir.Path.c_str(), 0755), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir.File("s");
  // sun_path has a fixed size, so the path and its terminating zero must fit inside it.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is dropped before the user, because once the uid is nobody the process can no
    // longer change its group. Exit codes 2 and 3 tell a failed switch apart from a failed
    // connect.
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 3);
  }
  // The accepted end carries the credentials of the child that connected.
  int peer = ::accept(server, nullptr, nullptr);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_GE(peer, 0);
  // The peer must be seen as nobody's uid, not as ours.
  EXPECT_EQ(PeerUid(peer), std::optional<unsigned>(nobody->pw_uid));
  EXPECT_FALSE(PeerIsUs(peer));
  ::close(peer);
  ::close(server);
}

}  // namespace
}  // namespace tudien
