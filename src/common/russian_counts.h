#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// A counted word in the four forms Russian numbers ask for, by ICU's plural
// categories: one (1, 21, 101), few (2–4, 22–24), many (0, 5–20, 25–30) and
// other (fractions, "1,5").
struct WordForms {
  std::string_view one;
  std::string_view few;
  std::string_view many;
  std::string_view other;
};

// "знак" after a number in the nominative or the accusative: "осталось 2
// знака", "за 5 знаков".
inline constexpr WordForms kSignWord{"знак", "знака", "знаков", "знака"};
// "знак" after a number in the genitive: "до 1 знака", "длиннее 40 знаков".
inline constexpr WordForms kSignWordGenitive{"знака", "знаков", "знаков", "знака"};
inline constexpr WordForms kByteWord{"байт", "байта", "байт", "байта"};
// After "до" or "из": "до 1 байта", "до 1000000 байт".
inline constexpr WordForms kByteWordGenitive{"байта", "байт", "байт", "байта"};
// After "на" in a span of time: "на 1 час", "на 2 часа", "на 5 дней".
inline constexpr WordForms kHourWord{"час", "часа", "часов", "часа"};
inline constexpr WordForms kDayWord{"день", "дня", "дней", "дня"};
// The verb before a count of what is left: "Остался 1 знак", "Осталось 2 знака".
inline constexpr WordForms kLeftVerb{"Остался", "Осталось", "Осталось", "Осталось"};

// The form of `word` that goes with `count` written with `fractionDigits`
// digits after the comma, chosen by ICU's Russian plural rules.
std::string_view FormFor(double count, const WordForms& word, int fractionDigits = 0);
// `count` as the program writes it: digits without grouping, a comma before
// the fraction ("1,5").
std::string CountDigits(double count, int fractionDigits = 0);
// The number and its word: "1 знак", "2 знака", "5 знаков", "1,5 знака".
std::string Counted(double count, const WordForms& word, int fractionDigits = 0);

}  // namespace quillbay
