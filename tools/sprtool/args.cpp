/*
 * Sorts a command's arguments into flags, options with values and positional ones by the names the
 * command knows, and reads whole numbers strictly. parseArgs walks the list once and returns at
 * the first usage error with what it has gathered so far, so a caller must look at `error` before
 * using the rest.
 */
#include "sprtool/args.h"

#include <algorithm>
#include <charconv>

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12px" is refused by the
    // pointer check and an overflow by `ec`.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> parsePair(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // "3,4,5" splits into "3" and "4,5", and parseInt refuses the second.
    const auto x = parseInt(text.substr(0, comma)), y = parseInt(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

ParsedArgs parseArgs(const std::vector<std::string>& args, const KnownOptions& known) {
    ParsedArgs parsed;
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (listed(known.flags, arg)) {
            parsed.flags.insert(arg);
        } else if (listed(known.valued, arg)) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return parsed;
            }
            // One value an option: a second would silently win.
            if (!parsed.values.emplace(arg, args[i + 1]).second) {
                parsed.error = arg + " is given twice";
                return parsed;
            }
            // Steps over the value, which is taken whatever it looks like: "--first --run" gives
            // --first the value "--run".
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-' && !parseInt(arg)) {
            // A negative number such as "-5" and a lone "-" do not come here; they are positional.
            parsed.error = "unknown option " + arg;
            return parsed;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}
