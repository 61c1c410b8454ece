#pragma once
// The pixel size of a picture read from the first bytes of its file, without
// decoding it: PNG, JPEG, GIF, BMP, TIFF, WebP and ISO base media (HEIF,
// AVIF). Attaching pictures, texture embedding and memory estimates use it.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace zorva::ImageHeader {

// (width, height) in pixels, or nothing when the header is not one of the
// formats above or is cut short. Only the first 512 KiB are examined; a
// field reaching past them reads as 0. Never fails.
std::optional<std::pair<std::int64_t, std::int64_t>> size(std::span<const std::uint8_t> bytes);

}  // namespace zorva::ImageHeader
