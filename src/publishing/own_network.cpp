#include "publishing/own_network.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace quillbay {
namespace {

bool InIpv4Range(std::uint32_t address, std::uint32_t network, int prefix) {
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

bool IsOwnIpv4(std::uint32_t address) {
  struct Range {
    std::uint32_t network;
    int prefix;
  };
  static constexpr Range kRanges[] = {
      {0x00000000, 8},   // "this network"
      {0x0A000000, 8},   // private
      {0x64400000, 10},  // shared, carrier-grade NAT
      {0x7F000000, 8},   // loopback
      {0xA9FE0000, 16},  // link-local
      {0xAC100000, 12},  // private
      {0xC0A80000, 16},  // private
  };
  for (const Range& range : kRanges)
    if (InIpv4Range(address, range.network, range.prefix)) return true;
  return false;
}

}  // namespace

bool IsOwnNetworkAddress(std::string_view address) {
  // A link-local IPv6 address comes with the interface it is on.
  std::string text(address.substr(0, address.find('%')));
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return IsOwnIpv4(ntohl(v4.s_addr));
  std::array<unsigned char, 16> v6{};
  if (inet_pton(AF_INET6, text.c_str(), v6.data()) != 1) return true;
  static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(v6.data(), kMappedPrefix, sizeof kMappedPrefix) == 0)
    return IsOwnIpv4(std::uint32_t{v6[12]} << 24 | std::uint32_t{v6[13]} << 16 |
                     std::uint32_t{v6[14]} << 8 | v6[15]);
  static constexpr std::array<unsigned char, 16> kLoopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr std::array<unsigned char, 16> kUnspecified = {};
  if (v6 == kLoopback || v6 == kUnspecified) return true;
  if ((v6[0] & 0xFE) == 0xFC) return true;                   // unique local, fc00::/7
  if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) return true;  // link-local, fe80::/10
  return false;
}

bool MayFetchFor(const PageOrigin& page, std::string_view host, std::string_view address) {
  if (!IsOwnNetworkAddress(address)) return true;
  return host == page.host && address == page.address;
}

}  // namespace quillbay
