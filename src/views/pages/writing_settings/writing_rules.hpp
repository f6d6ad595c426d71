#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/writing.hpp"

// The pure rules of the writing settings: what each field shows for a status, how the monthly
// cap is read, and the words and figures of the usage block.
namespace views::pages::writing_settings {

// The six setting fields, in the order they are made.
inline constexpr std::string_view kFieldNames[] = {"agentModel",  "anthropicModel", "openaiModel",
                                                   "ollamaModel", "ollamaUrl",      "monthlyCapUsd"};
inline constexpr std::string_view kCapRefusal = "Type an amount in US dollars, such as 5 or 2.50.";
inline constexpr std::string_view kOlderServer = "This host has no writing assistant (an older server).";

// A cap the user typed (already trimmed): a decimal number, zero or more; none for anything else
// (empty, words, below zero, infinite, not a number).
std::optional<double> parse_cap(std::string_view text);
// "US$ 5.00"; four decimals for amounts between 0 and 0.01 ("US$ 0.0030").
std::string money_text(double usd);
// How much of the cap is spent, 0..1; a cap of 0 counts as used up.
float spent_fraction(double spent, double cap);
// "31 requests this month, on every provider"; "1 request ...".
std::string requests_text(std::uint32_t count);
// The tool of a seat: the part before its first ":".
std::string_view seat_tool(std::string_view seat);

}  // namespace views::pages::writing_settings
