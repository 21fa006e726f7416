#pragma once
#include <string>
#include <string_view>

// The user's own network, as a page someone else wrote may not reach it: a
// picture a page names is posted publicly, so one from an intranet server
// or from this computer is taken only from the page's own host.
namespace quillbay {

// Whether `address`, an IPv4 or IPv6 address as text (as libcurl gives the
// one it connected to), is this computer or a network of the user's own:
// loopback, private, link-local, shared (carrier-grade NAT) or "this
// network", in IPv4, in IPv6 or as an IPv4 address mapped into IPv6. Text
// that is no address counts as one: it is refused rather than trusted.
bool IsOwnNetworkAddress(std::string_view address);

// A page, as what it names is judged by: its host (lower case, as in its
// address after redirects) and the address its connection went to.
struct PageOrigin {
  std::string host;
  std::string address;
};

// Whether a request for something `page` names may go on over a connection
// to `address` for `host`: anywhere outside the user's own network; inside it
// only to the page's own host at the page's own address.
bool MayFetchFor(const PageOrigin& page, std::string_view host, std::string_view address);

}  // namespace quillbay
