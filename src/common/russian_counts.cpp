#include "common/russian_counts.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillbay {
namespace {

const icu::Locale& Russian() {
  static const icu::Locale russian("ru");
  return russian;
}

// Built once: both are immutable and may be used from any thread.
const icu::PluralRules* Rules() {
  static const std::unique_ptr<icu::PluralRules> rules = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(Russian(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return rules.get();
}

icu::number::LocalizedNumberFormatter Formatter(int fractionDigits) {
  return icu::number::NumberFormatter::withLocale(Russian())
      .grouping(UNUM_GROUPING_OFF)
      .precision(icu::number::Precision::fixedFraction(fractionDigits < 0 ? 0 : fractionDigits));
}

}  // namespace

std::string_view FormFor(double count, const WordForms& word, int fractionDigits) {
  const icu::PluralRules* rules = Rules();
  // Without ICU's data the plural of "many" still reads right for most
  // counts, as the program's texts did before they were counted.
  if (!rules) return word.many;
  UErrorCode status = U_ZERO_ERROR;
  // The category comes from the number as written, so that "1,0" is not
  // taken for "1".
  const auto formatted = Formatter(fractionDigits).formatDouble(count, status);
  const icu::UnicodeString category = rules->select(formatted, status);
  if (U_FAILURE(status)) return word.many;
  if (category == u"one") return word.one;
  if (category == u"few") return word.few;
  if (category == u"many") return word.many;
  return word.other;
}

std::string CountDigits(double count, int fractionDigits) {
  UErrorCode status = U_ZERO_ERROR;
  std::string digits;
  const auto formatted = Formatter(fractionDigits).formatDouble(count, status);
  if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(digits);
  if (U_FAILURE(status) || digits.empty()) return std::to_string(static_cast<long long>(count));
  return digits;
}

std::string Counted(double count, const WordForms& word, int fractionDigits) {
  return CountDigits(count, fractionDigits) + " " +
         std::string(FormFor(count, word, fractionDigits));
}

}  // namespace quillbay
