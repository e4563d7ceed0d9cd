// Small text rules the tool applies wherever names and lists are typed.
#pragma once

#include <string>
#include <vector>

namespace tessaroon::cli {

// ASCII lower case, for names matched without regard to case.
std::string Lower(std::string s);
std::string Upper(std::string s);

// A name read from a file, safe to print: control characters (C0, DEL and
// the UTF-8 forms of C1, which terminals obey as escapes) and backslashes
// are written as \xNN and \\.
std::string Printable(const std::string& name);

// The pieces between `separator`s, empty ones kept: "a,,b" is three pieces,
// "" is one.
std::vector<std::string> Split(const std::string& text, char separator);

// One to five decimal digits: small enough for std::stoi, so a typed index
// ("4") is told from a name before it is converted.
bool IsIndexText(const std::string& text);

}  // namespace tessaroon::cli
