// The byte layouts of compiled resources, shared by the resource compiler (tools/pxrc), which
// writes them, and the layer, which reads them. Numbers are little-endian; text is UTF-16.
//
// Standard layouts (as the documented resource formats describe them):
// - RT_MENU: a menu template. Header WORD version 0, WORD header size 0; then the items of each
//   level in order: WORD flags (MF_POPUP, MF_GRAYED, MF_CHECKED, ..., MF_END on the last item of
//   a level), WORD command id (absent for pop-ups), the text NUL-terminated; a pop-up's items
//   follow it at once. A separator is flags 0, id 0 and an empty text.
// - RT_STRING: blocks of 16 strings under the name id / 16 + 1; each string is a WORD count of
//   UTF-16 units followed by the units (no terminator); count 0 for an absent string.
// - RT_ACCELERATOR: 8-byte entries WORD flags (FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT),
//   WORD key, WORD command, WORD 0; 0x80 in the flags of the last entry. An empty table has no
//   bytes.
// - RT_TOOLBAR: WORD version 1, WORD button width, WORD button height, WORD count, then WORD
//   command ids, 0 for a separator.
// - RT_VERSION: VS_VERSION_INFO: WORD total length, WORD 52, WORD 0 (binary), the key
//   "VS_VERSION_INFO" NUL-terminated, padding to 4 bytes, then the 52-byte VS_FIXEDFILEINFO.
// Pictures (RT_BITMAP, RT_GROUP_ICON, RT_GROUP_CURSOR, "PNG") are the bytes of the picture
// file: a whole .bmp, .ico or .cur file, or a PNG.
//
// RT_DIALOG has the layer's own layout, which carries the initial strings of combo boxes:
//   u32 kDialogMagic, u16 kDialogLayoutVersion, u16 control count,
//   u32 style, u32 extended style, i16 x, y, cx, cy (dialog units),
//   u16 point size (0: no template font), u16 weight, u8 italic, u8 character set,
//   text caption, text face,
//   then per control: u32 style, u32 extended style, i32 id, i16 x, y, cx, cy,
//   name class, name text, u16 item count, that many texts.
//   text: u16 count of UTF-16 units (at most kMaxText), then the units.
//   name: a text, or the marker kOrdinal followed by a u16 resource id (an icon or bitmap).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace px::rc {

constexpr uint32_t kDialogMagic = 0x4C445850;  // "PXDL"
constexpr uint16_t kDialogLayoutVersion = 1;
constexpr uint16_t kOrdinal = 0xFFFF;
constexpr size_t kMaxText = 0xFFFE;

constexpr uint16_t kMenuEnd = 0x0080;  // MF_END in a menu template
constexpr int kMaxMenuDepth = 64;      // levels of pop-ups a menu template may nest below its top
constexpr uint16_t kAcceleratorLast = 0x0080;
constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr char16_t kVersionKey[] = u"VS_VERSION_INFO";

// Wide text of the platform (UTF-32) from UTF-16 and back; unpaired surrogates become U+FFFD.
inline std::wstring WideFromUtf16(std::u16string_view in) {
    std::wstring out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

inline std::u16string Utf16FromWide(std::wstring_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (wchar_t w : in) {
        auto c = static_cast<char32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Reads little-endian fields from untrusted bytes; any read past the end marks the reader
// failed and yields zeros, so callers check ok() once at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
    bool AtEnd() const { return Remaining() == 0; }

    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }

    // `count` UTF-16 units.
    std::u16string Units(size_t count) {
        std::u16string s;
        if (!ok_ || count > Remaining() / 2) {
            ok_ = false;
            return s;
        }
        s.reserve(count);
        for (size_t i = 0; i < count; ++i) s.push_back(static_cast<char16_t>(U16()));
        return s;
    }
    // UTF-16 units up to and including a NUL (not part of the result).
    std::u16string Terminated() {
        std::u16string s;
        for (;;) {
            uint16_t c = U16();
            if (!ok_ || c == 0) return s;
            s.push_back(static_cast<char16_t>(c));
        }
    }
    // A counted text (u16 count, units).
    std::u16string Text() { return Units(U16()); }
    void Skip(size_t n) {
        if (!ok_ || n > Remaining())
            ok_ = false;
        else
            pos_ += n;
    }
    void AlignTo(size_t n) {
        if (pos_ % n) Skip(n - pos_ % n);
    }

private:
    uint64_t Take(size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    std::vector<uint8_t>& Bytes() { return bytes_; }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) { Put(v, 2); }
    void U32(uint32_t v) { Put(v, 4); }
    void I16(int16_t v) { Put(static_cast<uint16_t>(v), 2); }
    void I32(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
    void Units(std::u16string_view s) {
        for (char16_t c : s) U16(static_cast<uint16_t>(c));
    }
    void Terminated(std::u16string_view s) {
        Units(s);
        U16(0);
    }
    void Text(std::u16string_view s) {
        U16(static_cast<uint16_t>(s.size()));
        Units(s);
    }
    void AlignTo(size_t n) {
        while (bytes_.size() % n) bytes_.push_back(0);
    }
    void PatchU16(size_t at, uint16_t v) {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
    }

private:
    void Put(uint32_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace px::rc
