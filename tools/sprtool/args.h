#pragma once
// Command-line arguments of one sprtool command: positional arguments,
// flags (--run) and options with a value (--first 3).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct KnownOptions {
    std::vector<std::string> flags;
    std::vector<std::string> valued;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::map<std::string, std::string> values;
    bool help = false;
    std::string error;  // not empty: a usage error

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    const std::string* value(const std::string& option) const {
        const auto found = values.find(option);
        return found == values.end() ? nullptr : &found->second;
    }
};

ParsedArgs parseArgs(const std::vector<std::string>& args, const KnownOptions& known);

std::optional<int> parseInt(const std::string& text);
// "X,Y" as two whole numbers.
std::optional<std::pair<int, int>> parsePair(const std::string& text);
