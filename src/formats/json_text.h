#pragma once
// JSON for the files the system keeps for itself (the cut list): read as
// hostile text (depth, size and every escape checked, UTF-8 required, a key
// given twice refused) into a plain tree whose objects keep their members
// in the order of the file, and written back with two-space indents.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                 // a string's UTF-8
    std::vector<JsonValue> items;     // an array's
    std::vector<JsonMember> members;  // an object's, in order
    int line = 0;                     // where it began in the text read (from 1)

    // The member named `key` of an object, or nullptr.
    const JsonValue* find(const std::string& key) const;
    // A number that is whole and within low..high.
    bool isWholeIn(long low, long high) const;

    static JsonValue string(std::string text);
    static JsonValue whole(long number);
    static JsonValue real(double number);
    static JsonValue boolValue(bool value);
    static JsonValue object();
    static JsonValue array();
    // Appends a member to an object (no check for one of the same name).
    JsonValue& add(std::string key, JsonValue value);
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// The deepest nesting read: far beyond any file the system writes.
constexpr int kMaxJsonDepth = 64;

// Parses the whole text (one value, then only white space). False with the
// line and the reason in `error`.
bool parseJson(const uint8_t* data, std::size_t size, JsonValue& value, std::string& error);

// The value as text, objects and arrays one member a line, ending in a
// newline. Numbers are written in their shortest form that reads back the same.
std::string jsonText(const JsonValue& value);

// A text of the file as a message quotes it: in double quotes, escaped as
// JSON escapes it (so on one line), cut short after 40 characters.
std::string quotedText(const std::string& text);

// The first place where two values differ, objects compared member by
// member whatever their order ("" when they are the same): a path such as
// `frames."hero".pivot.x`, with what each side holds there.
std::string firstJsonDifference(const JsonValue& found, const JsonValue& expected);
