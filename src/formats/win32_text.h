#pragma once
// Names and text between the program's UTF-8 and Windows' UTF-16.
#include <cstddef>
#include <string>

std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const wchar_t* text, std::size_t length);
std::string utf8Of(const wchar_t* text);
// The name to hand the file functions: as given while it is short; a
// long one (past what the functions take without the prefix) made full
// and prefixed with \\?\ (\\?\UNC\ for a share), which lifts the limit.
std::wstring systemPath(const std::string& utf8);

// Writes the whole characters of `pending` (UTF-8) to a console as UTF-16,
// as the console shows them whatever its code page; what is left is the
// start of a character still to come.
void writeToConsole(void* console, std::string& pending);
bool isConsole(void* handle);

// The name in upper case as the file system compares names (a table of
// simple upper-case mappings, whatever the user's language): two names
// that give the same are one file, "héro.spr" and "HÉRO.SPR" included.
std::string foldedForWindowsNames(const std::string& utf8);
