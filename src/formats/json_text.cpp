/*
 * Turns JSON text into a JsonValue tree, writes a tree back as text, and finds the first
 * difference between two trees. Parsing is a recursive descent over one byte cursor: a step either
 * moves the cursor past what it consumed, or records a reason and returns false, which its callers
 * pass straight up until the line number is put in front. Writing and comparing recurse over the
 * same tree. Text quoted in messages goes through the same string writer as the output.
 */
#include "formats/json_text.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

// Scans in order, so of two members with one name the first is found. The pointer leads into
// `members`, and a later add to this object may leave it dangling.
const JsonValue* JsonValue::find(const std::string& key) const {
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

bool JsonValue::isWholeIn(long low, long high) const {
    // The value counts, not its spelling: 2.0 and 2e0 pass as 2, while 2.5 fails because its floor
    // is 2. Infinity equals its own floor but fails the bounds.
    return kind == Kind::Number && std::floor(number) == number && number >= static_cast<double>(low) &&
           number <= static_cast<double>(high);
}

JsonValue JsonValue::string(std::string value) {
    JsonValue v;
    v.kind = Kind::String;
    v.text = std::move(value);
    return v;
}
JsonValue JsonValue::whole(long value) { return real(static_cast<double>(value)); }
JsonValue JsonValue::real(double value) {
    JsonValue v;
    v.kind = Kind::Number;
    v.number = value;
    return v;
}
JsonValue JsonValue::boolValue(bool value) {
    JsonValue v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    return v;
}
JsonValue JsonValue::object() {
    JsonValue v;
    v.kind = Kind::Object;
    return v;
}
JsonValue JsonValue::array() {
    JsonValue v;
    v.kind = Kind::Array;
    return v;
}
// Leaves `kind` alone, so call it on a value made by object(): the writer looks at members for
// that kind only. The returned reference is good until the next add, which may move the members.
JsonValue& JsonValue::add(std::string key, JsonValue value) {
    members.push_back(JsonMember{std::move(key), std::move(value)});
    return members.back().value;
}

namespace {

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    // The outermost value starts at depth 0. Space is skipped once more before the end test, so a
    // final newline is accepted while a second value is refused.
    bool document(JsonValue& value, std::string& error) {
        if (!readValue(value, 0)) {
            error = "line " + std::to_string(line_) + ": " + error_;
            return false;
        }
        skipSpace();
        if (at_ != end_) {
            error = "line " + std::to_string(line_) + ": text after the end of the JSON value";
            return false;
        }
        return true;
    }

private:
    bool fail(const std::string& reason) {
        error_ = reason;
        return false;
    }

    // The one place where lines are counted. That is enough because strings refuse a raw line
    // break, so none is consumed elsewhere. A "\r\n" pair counts once, by its '\n'.
    void skipSpace() {
        for (; at_ != end_; ++at_) {
            if (*at_ == '\n')
                ++line_;
            else if (*at_ != ' ' && *at_ != '\t' && *at_ != '\r')
                return;
        }
    }

    // Does not look at the byte after the word: "truex" passes here, and is refused by the caller,
    // which finds 'x' where a comma, a bracket or the end should be.
    bool literal(const char* word) {
        for (const char* c = word; *c != '\0'; ++c, ++at_)
            if (at_ == end_ || *at_ != static_cast<uint8_t>(*c))
                return fail(std::string("not JSON (expected ") + word + ")");
        return true;
    }

    bool readValue(JsonValue& value, int depth) {
        skipSpace();
        if (at_ == end_) return fail("the text ends where a value should be");
        value.line = line_;
        switch (*at_) {
            // `depth` counts the containers already open, so with a limit of 64 the 65th nested
            // bracket is refused before it recurses. This bounds the stack that a deeply nested
            // text can use.
            case '{': return depth < kMaxJsonDepth ? readObject(value, depth) : fail("nested too deeply");
            case '[': return depth < kMaxJsonDepth ? readArray(value, depth) : fail("nested too deeply");
            case '"': value.kind = JsonValue::Kind::String; return readString(value.text);
            case 't': value.kind = JsonValue::Kind::Boolean, value.boolean = true; return literal("true");
            case 'f': value.kind = JsonValue::Kind::Boolean, value.boolean = false; return literal("false");
            case 'n': value.kind = JsonValue::Kind::Null; return literal("null");
            default: return readNumber(value);
        }
    }

    bool readObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at_;
        std::unordered_set<std::string> seen;
        skipSpace();
        // Only here may '}' come without a member before it. After a comma the loop demands
        // another name, which refuses `{"a":1,}`.
        if (at_ != end_ && *at_ == '}') return ++at_, true;
        for (;;) {
            skipSpace();
            if (at_ == end_ || *at_ != '"') return fail("a member's name must be a string in double quotes");
            std::string key;
            if (!readString(key)) return false;
            if (!seen.insert(key).second) return fail(quotedText(key) + " is given twice in one object");
            skipSpace();
            if (at_ == end_ || *at_ != ':') return fail("a ':' must follow " + quotedText(key));
            ++at_;
            JsonValue member;
            if (!readValue(member, depth + 1)) return false;
            value.members.push_back(JsonMember{std::move(key), std::move(member)});
            skipSpace();
            if (at_ != end_ && *at_ == ',') {
                ++at_;
                continue;
            }
            if (at_ != end_ && *at_ == '}') return ++at_, true;
            return fail("a ',' or '}' must follow a member");
        }
    }

    bool readArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at_;
        skipSpace();
        if (at_ != end_ && *at_ == ']') return ++at_, true;
        for (;;) {
            JsonValue item;
            if (!readValue(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            skipSpace();
            if (at_ != end_ && *at_ == ',') {
                ++at_;
                continue;
            }
            if (at_ != end_ && *at_ == ']') return ++at_, true;
            return fail("a ',' or ']' must follow an item");
        }
    }

    // Expects a code that escape() has already checked: no surrogate, and at most 0x10FFFF. U+00E9
    // takes the two-byte branch: 0xC0 | 0x03 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
    static void appendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool hex4(uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ == end_) return fail("a \\u escape is cut short");
            const uint8_t c = *at_;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return fail("a \\u escape needs four hexadecimal digits");
            code = code << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }

    bool escape(std::string& out) {
        if (at_ == end_) return fail("a string ends inside an escape");
        const uint8_t c = *at_++;
        switch (c) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': break;
            default: return fail("an unknown escape in a string");
        }
        uint32_t code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return fail("a \\u escape holds half a character");
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return fail("a \\u escape holds half a character");
            at_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a \\u escape holds half a character");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }

    // One character of UTF-8 as it stands: its continuation bytes, and no
    // overlong form, surrogate or code beyond U+10FFFF.
    bool utf8(std::string& out) {
        const uint8_t lead = *at_;
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // Below 0xC2 lie stray continuation bytes and the leads 0xC0 and 0xC1, which could only
        // begin overlong forms. The length test makes sure that the bytes read below exist.
        if (lead < 0xC2 || lead > 0xF4 || end_ - at_ <= extra) return fail("a string is not UTF-8");
        uint32_t code = lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((at_[i] & 0xC0) != 0x80) return fail("a string is not UTF-8");
            code = code << 6 | (at_[i] & 0x3Fu);
        }
        // E0 80 AF decodes to 0x2F, below the 0x800 where three bytes begin, and is refused; F4 90
        // 80 80 decodes to 0x110000, past the last code.
        const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return fail("a string is not UTF-8");
        out.append(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(extra + 1));
        at_ += extra + 1;
        return true;
    }

    // Expects the cursor on the opening quote and leaves it past the closing one. It appends to
    // `out`, so the callers pass a string that is still empty.
    bool readString(std::string& out) {
        ++at_;
        for (;;) {
            if (at_ == end_) return fail("a string has no closing quote");
            const uint8_t c = *at_;
            if (c == '"') return ++at_, true;
            if (c < 0x20) return fail("a string holds a control character (a line break?)");
            if (c == '\\') {
                ++at_;
                if (!escape(out)) return false;
            } else if (c >= 0x80) {
                if (!utf8(out)) return false;
            } else {
                out += static_cast<char>(c);
                ++at_;
            }
        }
    }

    // Scans by JSON's grammar before converting, because from_chars is looser and would also take
    // 01 or inf. After a leading 0 no further digit is consumed, so in 01 the 1 is left over and
    // the caller refuses it.
    bool readNumber(JsonValue& value) {
        const uint8_t* start = at_;
        const auto digits = [&] {
            const uint8_t* from = at_;
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
            return at_ != from;
        };
        if (at_ != end_ && *at_ == '-') ++at_;
        if (at_ != end_ && *at_ == '0')
            ++at_;
        else if (!digits())
            return fail("not JSON (a value must be an object, array, string, number, true, false or null)");
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) return fail("a number has no digits after its point");
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return fail("a number has no digits in its exponent");
        }
        value.kind = JsonValue::Kind::Number;
        const auto* first = reinterpret_cast<const char*>(start);
        // from_chars does not depend on the locale, so the decimal point is read alike everywhere.
        // A number too large for a double, such as 1e999, comes back as an error.
        const auto [ptr, problem] = std::from_chars(first, reinterpret_cast<const char*>(at_), value.number);
        if (problem != std::errc() || !std::isfinite(value.number)) return fail("a number is out of range");
        return true;
    }

    const uint8_t* at_;
    const uint8_t* end_;
    int line_ = 1;
    std::string error_;
};

void writeString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below 0x20.
        const auto byte = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

void writeNumber(std::string& out, double number) {
    char buffer[32];
    const auto [end, problem] = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, problem == std::errc() ? end : buffer);
}

bool isScalar(const JsonValue& value) {
    return value.kind != JsonValue::Kind::Array && value.kind != JsonValue::Kind::Object;
}

void writeValue(std::string& out, const JsonValue& value, int indent);

// An object or list of a few plain values, such as a rectangle, on one line.
bool writeOnOneLine(std::string& out, const JsonValue& value) {
    const bool object = value.kind == JsonValue::Kind::Object;
    const std::size_t count = object ? value.members.size() : value.items.size();
    // Both refusals come before anything is appended, because the caller then starts the many-line
    // layout in the same string. Empty containers are refused too and get their [] or {} there.
    if (count == 0 || count > 4) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!isScalar(object ? value.members[i].value : value.items[i])) return false;
    out += object ? "{" : "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        if (object) {
            writeString(out, value.members[i].key);
            out += ": ";
        }
        writeValue(out, object ? value.members[i].value : value.items[i], 0);
    }
    out += object ? "}" : "]";
    return true;
}

// `indent` is that of the line the value starts on, and its closing bracket returns to it; the
// contents stand two further in. The caller has already written the spaces before the value.
void writeValue(std::string& out, const JsonValue& value, int indent) {
    const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
    if (!isScalar(value) && writeOnOneLine(out, value)) return;
    switch (value.kind) {
        case JsonValue::Kind::Null: out += "null"; return;
        case JsonValue::Kind::Boolean: out += value.boolean ? "true" : "false"; return;
        case JsonValue::Kind::Number: writeNumber(out, value.number); return;
        case JsonValue::Kind::String: writeString(out, value.text); return;
        case JsonValue::Kind::Array:
            if (value.items.empty()) return void(out += "[]");
            out += "[\n";
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                out += inner;
                writeValue(out, value.items[i], indent + 2);
                out += i + 1 < value.items.size() ? ",\n" : "\n";
            }
            break;
        case JsonValue::Kind::Object:
            if (value.members.empty()) return void(out += "{}");
            out += "{\n";
            for (std::size_t i = 0; i < value.members.size(); ++i) {
                out += inner;
                writeString(out, value.members[i].key);
                out += ": ";
                writeValue(out, value.members[i].value, indent + 2);
                out += i + 1 < value.members.size() ? ",\n" : "\n";
            }
            break;
    }
    out.append(static_cast<std::size_t>(indent), ' ');
    out += value.kind == JsonValue::Kind::Array ? ']' : '}';
}

// A value as a message shows it: short, on one line.
std::string shown(const JsonValue& value) {
    std::string text;
    if (value.kind == JsonValue::Kind::Object) return "an object";
    if (value.kind == JsonValue::Kind::Array) return "a list of " + std::to_string(value.items.size());
    writeValue(text, value, 0);
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A name of letters, digits and underscores goes in bare, so x under a gives a.x. Any other, even
// an empty one, is quoted, so a dot inside a name is not taken for a separator.
std::string memberPath(const std::string& path, const std::string& key) {
    const bool plain =
        !key.empty() &&
        key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
    return (path.empty() ? "" : path + ".") + (plain ? key : quotedText(key));
}

std::string difference(const JsonValue& found, const JsonValue& expected, const std::string& path) {
    const std::string where = "line " + std::to_string(found.line) + ": " + (path.empty() ? "the whole file" : path);
    if (found.kind != expected.kind ||
        (found.kind == JsonValue::Kind::Array && found.items.size() != expected.items.size()))
        return where + " is " + shown(found) + " where " + shown(expected) + " belongs";
    switch (found.kind) {
        case JsonValue::Kind::Null: return "";
        case JsonValue::Kind::Boolean:
        case JsonValue::Kind::Number:
        case JsonValue::Kind::String:
            // Comparing all three fields needs no look at the kind: the reader and the makers
            // leave the unused ones at their defaults.
            if (found.boolean == expected.boolean && found.number == expected.number && found.text == expected.text)
                return "";
            return where + " is " + shown(found) + " where " + shown(expected) + " belongs";
        case JsonValue::Kind::Array:
            for (std::size_t i = 0; i < found.items.size(); ++i)
                if (std::string d = difference(found.items[i], expected.items[i], path + "[" + std::to_string(i) + "]");
                    !d.empty())
                    return d;
            return "";
        case JsonValue::Kind::Object:
            for (const auto& [key, value] : found.members) {
                const JsonValue* other = expected.find(key);
                if (other == nullptr)
                    return "line " + std::to_string(value.line) + ": " + memberPath(path, key) +
                           " is not one of the members kept";
                if (std::string d = difference(value, *other, memberPath(path, key)); !d.empty()) return d;
            }
            // The first pass has compared the members both sides share, so this one looks only for
            // names absent from `found`. A missing member is thus reported after any unknown or
            // differing one.
            for (const auto& [key, value] : expected.members)
                if (found.find(key) == nullptr)
                    return "line " + std::to_string(found.line) + ": " + memberPath(path, key) + " is missing";
            return "";
    }
    return "";
}

}  // namespace

bool parseJson(const uint8_t* data, std::size_t size, JsonValue& value, std::string& error) {
    Reader reader(data, size);
    // Parsed into a local tree first, so that on failure the caller's value stays as it was.
    JsonValue parsed;
    if (!reader.document(parsed, error)) return false;
    value = std::move(parsed);
    return true;
}

std::string jsonText(const JsonValue& value) {
    std::string out;
    writeValue(out, value, 0);
    return out + "\n";
}

std::string quotedText(const std::string& text) {
    std::string out;
    // The 40 is counted in bytes before escaping, so the result may be longer: a line break alone
    // takes six characters.
    writeString(out, text.size() > 40 ? text.substr(0, 40) : text);
    // The last character is the closing quote, so the dots go in before it.
    if (text.size() > 40) out.insert(out.size() - 1, "...");
    return out;
}

std::string firstJsonDifference(const JsonValue& found, const JsonValue& expected) {
    return difference(found, expected, "");
}
