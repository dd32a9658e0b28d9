#pragma once
#include <QUrl>

namespace online {

// Whether the computer has a connection to send over, answered at once: an address on this
// computer always counts; otherwise the system's reachability report (Qt's network information,
// through NetworkManager or GLib), and where it knows nothing, whether some network interface
// other than the loopback is up and running.
bool isConnected(const QUrl& target);

} // namespace online
