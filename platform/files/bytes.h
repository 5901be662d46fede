// Fields of the binary file formats, read and written byte by byte:
// little-endian unless the name says big-endian (be).  Nothing here
// overlays a type on file bytes, so the readers hold on any host and at any
// alignment.
//
// The readers and writers take bytes as uint8_t or char (the bytes of a
// std::string); the append_ writers add a field to the end of a byte
// vector or a string.  None of them checks a length: the caller makes sure
// the field lies wholly in its buffer.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
concept FileByte = std::same_as<T, uint8_t> || std::same_as<T, char> || std::same_as<T, signed char>;

// The n bytes at p (n = 1..8), least significant first.  On a
// little-endian host the bytes are copied as they stand, which the compiler
// makes one load: the series of the theories are read term by term at
// every date.
template <FileByte B>
constexpr uint64_t get_le(const B* p, int n) {
  if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
    uint64_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(n));
    return v;
  }
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

template <FileByte B>
constexpr uint16_t get_u16le(const B* p) {
  return static_cast<uint16_t>(get_le(p, 2));
}
template <FileByte B>
constexpr int16_t get_i16le(const B* p) {
  return static_cast<int16_t>(get_u16le(p));
}
template <FileByte B>
constexpr uint16_t get_u16be(const B* p) {
  return static_cast<uint16_t>((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]));
}
template <FileByte B>
constexpr uint32_t get_u24le(const B* p) {
  return static_cast<uint32_t>(get_le(p, 3));
}
template <FileByte B>
constexpr uint32_t get_u32le(const B* p) {
  return static_cast<uint32_t>(get_le(p, 4));
}
template <FileByte B>
constexpr int32_t get_i32le(const B* p) {
  return static_cast<int32_t>(get_u32le(p));
}
template <FileByte B>
constexpr uint64_t get_u64le(const B* p) {
  return get_le(p, 8);
}
// An IEEE 754 double stored as its 64 bits.
template <FileByte B>
constexpr double get_f64le(const B* p) {
  return std::bit_cast<double>(get_u64le(p));
}

// The n low bytes of v at p, least significant first.
template <FileByte B>
constexpr void put_le(B* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<B>(static_cast<uint8_t>(v >> (8 * i)));
}

template <FileByte B>
constexpr void put_u16le(B* p, uint16_t v) {
  put_le(p, v, 2);
}
template <FileByte B>
constexpr void put_u16be(B* p, uint16_t v) {
  p[0] = static_cast<B>(static_cast<uint8_t>(v >> 8));
  p[1] = static_cast<B>(static_cast<uint8_t>(v));
}
template <FileByte B>
constexpr void put_u24le(B* p, uint32_t v) {
  put_le(p, v, 3);
}
template <FileByte B>
constexpr void put_u32le(B* p, uint32_t v) {
  put_le(p, v, 4);
}
template <FileByte B>
constexpr void put_i32le(B* p, int32_t v) {
  put_le(p, static_cast<uint32_t>(v), 4);
}

// The n low bytes of v added to the end of out (a std::vector<uint8_t> or a
// std::string), least significant first.
template <typename Bytes>
requires FileByte<typename Bytes::value_type>
void append_le(Bytes& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i)
    out.push_back(static_cast<typename Bytes::value_type>(static_cast<uint8_t>(v >> (8 * i))));
}

template <typename Bytes>
void append_u8(Bytes& out, uint8_t v) {
  append_le(out, v, 1);
}
template <typename Bytes>
void append_u16le(Bytes& out, uint16_t v) {
  append_le(out, v, 2);
}
template <typename Bytes>
void append_u24le(Bytes& out, uint32_t v) {
  append_le(out, v, 3);
}
template <typename Bytes>
void append_u32le(Bytes& out, uint32_t v) {
  append_le(out, v, 4);
}
