// A network of the test's own: moves the calling process (and the children it starts later)
// into a new network namespace whose only interface is loopback, so that broadcasts and
// answers of LAN discovery never reach the machine's networks.
#pragma once

namespace camsim::testing {

// Call while the process has a single thread. False where no such namespace can be made: the
// test should then skip.
bool EnterPrivateNetwork();

}  // namespace camsim::testing
