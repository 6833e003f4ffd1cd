// ASCII letter case, the same in every locale: the C library's tolower and
// toupper follow the current locale and take no plain char.
#ifndef TSK_ALGORITHMS_ASCII_H
#define TSK_ALGORITHMS_ASCII_H

#include <cstddef>
#include <string_view>

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// For characters read as int (EOF stays EOF).
constexpr int ascii_lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The same text when ASCII letter case is ignored.
constexpr bool same_ascii_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
  return true;
}

// Whether text ends in tail, ASCII letter case ignored (".FIS" ends in ".fis").
constexpr bool ends_with_ascii(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         same_ascii_text(text.substr(text.size() - tail.size()), tail);
}

#endif
