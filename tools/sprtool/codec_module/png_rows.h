#pragma once
// PNG pictures decoded a row at a time by libspng, within its own limits
// on the picture's size and on the chunks it keeps, so that a big sheet
// is never held whole and a hostile one cannot make it allocate beyond
// what the size check allowed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The bytes of a file after those given: up to `room` into `buffer`, 0 at
// its end.
using MoreBytes = std::function<std::size_t(uint8_t* buffer, std::size_t room)>;

// Decodes a PNG whose header (checked by the caller) says width x height:
// begin(hasAlpha) once, then row(y, rgba) for each row from the top until
// it returns false or the rows end. `bytes` is the whole file, or with
// `more` its start: the rest is read only as far as the rows asked for.
bool decodePngRows(const std::vector<uint8_t>& bytes, int width, int height, const std::function<void(bool)>& begin,
                   const std::function<bool(int, const uint8_t*)>& row, std::string& error, const MoreBytes& more = {});
