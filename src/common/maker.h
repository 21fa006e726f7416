#pragma once

// Everything the program knows of its maker's servers and of the outside
// mailing service, in one place. The page templates in resources/pages carry
// the same addresses; a unit test checks that they agree with these.
namespace quillbay::maker {

// The maker's blog, opened by the link "блог автора" and linked from the pages.
inline constexpr const char* kBlogAddress = "http://blog.quillbay.ru/";
inline constexpr const char* kBlogPostAbout = "http://blog.quillbay.ru/?p=163";
inline constexpr const char* kBlogPostOffer = "http://blog.quillbay.ru/?p=314";

// The feedback form of page "P4" posts here.
inline constexpr const char* kFeedbackScriptAddress = "http://quillbay.ru/contact_quillbay.php";

// The mailing-list service that announces new versions (page "P5").
inline constexpr const char* kMailingServiceHomeLink = "http://smartresponder.ru/?ref=96144";
inline constexpr const char* kMailingSubscribeAddress = "http://smartresponder.ru/subscribe.html";
inline constexpr const char* kMailingListNumber = "418207";
inline constexpr const char* kMailingAccountNumber = "96144";

// The advert feed: plain HTTP on port 80.
inline constexpr const char* kAdvertServerHost = "quillbay.ru";
inline constexpr const char* kAdvertFeedPath = "/quillbay_advert.txt";

}  // namespace quillbay::maker
