// "Did you mean": the known name closest to a misspelt one, for faults that
// name something unknown (a class, field, operation, enumeration value, asset,
// objective...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Edit distance between two names (insertions, deletions, substitutions and
// swaps of neighbours each count 1), ignoring case.
std::size_t name_distance(std::string_view a, std::string_view b);

// The known name closest to `wrong`, when it is close enough to be what was
// meant (a case slip, or about one edit in three characters); empty otherwise
// or when two names are equally close.
std::string closest_name(std::string_view wrong, const std::vector<std::string_view>& known);

// "; did you mean \"Name\"?" for a fault message, or "" when nothing is close.
std::string did_you_mean(std::string_view wrong, const std::vector<std::string_view>& known);

}  // namespace eng
