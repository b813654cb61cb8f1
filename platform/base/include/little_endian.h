// Little-endian integers in byte buffers. Every byte layout of the suite (record files, AVI and
// WAV files, the device protocol's frames, the conduit's spool, requests between processes) is
// written and read field by field through these, never by copying a struct, so a layout means
// the same bytes on any machine.
//
// Bytes are any one-byte type (uint8_t, char, std::byte), so the text buffers of std::string
// and the arrays of a layout's constants read the same way.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace px {

template <typename T>
concept ByteLike = sizeof(T) == 1 && (std::integral<T> || std::same_as<T, std::byte>);

namespace little_endian_detail {

// The value's bytes at `in`, least significant first (read as unsigned: no sign spreads).
template <std::unsigned_integral Value, ByteLike Byte>
constexpr Value Get(const Byte* in) {
    Value value = 0;
    for (size_t i = 0; i < sizeof(Value); ++i) value |= Value(static_cast<uint8_t>(in[i])) << (8 * i);
    return value;
}

template <std::unsigned_integral Value, ByteLike Byte>
constexpr void Put(Byte* out, Value value) {
    for (size_t i = 0; i < sizeof(Value); ++i)
        out[i] = static_cast<Byte>(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace little_endian_detail

template <ByteLike Byte>
constexpr uint16_t GetLe16(const Byte* in) {
    return little_endian_detail::Get<uint16_t>(in);
}
template <ByteLike Byte>
constexpr uint32_t GetLe32(const Byte* in) {
    return little_endian_detail::Get<uint32_t>(in);
}
template <ByteLike Byte>
constexpr uint64_t GetLe64(const Byte* in) {
    return little_endian_detail::Get<uint64_t>(in);
}
template <ByteLike Byte>
constexpr void PutLe16(Byte* out, uint16_t value) {
    little_endian_detail::Put(out, value);
}
template <ByteLike Byte>
constexpr void PutLe32(Byte* out, uint32_t value) {
    little_endian_detail::Put(out, value);
}
template <ByteLike Byte>
constexpr void PutLe64(Byte* out, uint64_t value) {
    little_endian_detail::Put(out, value);
}

// Appends fields, in the order of a layout, to a byte string (std::vector<uint8_t>,
// std::string): a layout's writer reads top to bottom as the layout does.
template <typename Bytes>
class LeWriter {
public:
    explicit LeWriter(Bytes& bytes) : bytes_(bytes) {}

    LeWriter& U8(uint8_t value) { return Append(value); }
    LeWriter& U16(uint16_t value) { return Append(value); }
    LeWriter& U32(uint32_t value) { return Append(value); }
    LeWriter& U64(uint64_t value) { return Append(value); }
    // Bytes as they are (identifiers, payloads).
    LeWriter& Raw(const void* data, size_t length) {
        const auto* from = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + length);
        return *this;
    }
    size_t Size() const { return bytes_.size(); }

private:
    template <std::unsigned_integral Value>
    LeWriter& Append(Value value) {
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof(Value));
        little_endian_detail::Put(bytes_.data() + at, value);
        return *this;
    }

    Bytes& bytes_;
};

}  // namespace px
