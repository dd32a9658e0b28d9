#pragma once
// Who a client is for the limits: an IPv4 address as it is, an IPv6 address by its /64 (one
// household or one server gets a whole /64 and can take any address in it).
#include <QString>
#include <string>
#include <string_view>

namespace site {

std::string addressKey(std::string_view address);
QString addressKey(const QString& address);

} // namespace site
