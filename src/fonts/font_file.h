#pragma once
// Finding a font that shows Korean text, through fontconfig.
#include <string>

namespace fonts {
// The file of the best sans-serif font covering Korean, or "" when none is
// installed.
std::string findKoreanFontFile();
}  // namespace fonts
