#pragma once

namespace platform {

// Whether this machine reports a network connection: some interface other
// than loopback is up and has an address. Any connection counts.
bool systemHasNetwork();

}  // namespace platform
