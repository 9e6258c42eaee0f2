#pragma once
#include <string>
#include <string_view>

// Text from outside (file and folder names, command-line arguments) as a terminal may show it.

namespace mapedit {

// A file or folder name as one line of a terminal shows it safely: backslashes, control
// characters (C0 and C1, so no escape code reaches the terminal) and bytes that are not UTF-8
// are written as "\\" and "\xNN"; everything else stays as it is. On Windows, where a backslash
// only separates folders, it stays as it is too.
std::string PrintableText(std::string_view text);
// Whether the text is UTF-8 throughout: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

} // namespace mapedit
