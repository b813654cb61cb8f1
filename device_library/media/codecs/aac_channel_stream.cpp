// Noiseless decoding of one channel stream: ics_info, section data, scalefactors, pulse data,
// TNS data and the Huffman-coded spectrum.
#include "aac_steps.h"
#include "aac_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace aac {
namespace {

constexpr int kNoiseOffset = 90;
// Centres the 9-bit start value of the noise energy: raw 0 to 511 becomes -256 to 255.
constexpr int kNoisePcmOffset = 256;
// Scalefactor symbols are differences shifted by 60: symbol 60 means no change, 63 means +3 and 57
// means -3.
constexpr int kScalefactorDiffOffset = 60;
constexpr int kEscapeValue = 16;
constexpr int kMaxQuantised = 8191;
constexpr int kScalefactorOffset = 100;

// A codeword longer than the lookup table's bits, by the canonical code's limits.
int DecodeLongSymbol(BitReader& reader, const HuffmanBook& book) {
    // The limits are compared at the full width of maxLength bits, so one peek serves all lengths.
    // The first length whose limit lies above the bits is the codeword's own; its leading bits
    // plus base[len] then index the symbols. Shorter codewords are found in the lookup table, so
    // the search starts one bit beyond it.
    const uint32_t bits = reader.Peek(book.maxLength);
    for (int len = kHuffmanLutBits + 1; len <= book.maxLength; ++len) {
        if (bits < book.limit[len]) {
            reader.Skip(len);
            return book.symbols[static_cast<int32_t>(bits >> (book.maxLength - len)) + book.base[len]];
        }
    }
    return -1;  // not reached: every codebook is complete
}

int DecodeSymbol(BitReader& reader, const HuffmanBook& book) {
    // An entry packs the symbol above a 5-bit codeword length: 101 is 3 * 32 + 5, symbol 3 in 5
    // bits. A real codeword has a length of at least 1, so 0 is free to mark the longer ones, even
    // for symbol 0.
    const uint16_t entry = book.lut[reader.Peek(kHuffmanLutBits)];
    if (entry == 0) return DecodeLongSymbol(reader, book);
    reader.Skip(entry & 31);
    return entry >> 5;
}

// escape_sequence(): a prefix of N ones (at most 8), a zero, then N + 4 bits.
int ReadEscape(BitReader& reader) {
    // No prefix gives 16 to 31 and two ones give 64 plus 6 bits, 64 to 127. The longest prefix
    // gives 4096 plus 12 bits, at most 8191, which is the last entry of the dequantising table; a
    // ninth one is refused.
    int prefix = 0;
    while (reader.ReadBit()) {
        if (++prefix > 8) return -1;
    }
    return (1 << (prefix + 4)) + static_cast<int>(reader.Read(prefix + 4));
}

// Gives the bands of each window group their codebook, section by section. A section is a 4-bit
// book number and a length; later steps use bandType to decide what, if anything, a band has in
// the stream.
int ReadSectionData(BitReader& reader, ChannelState& ch, bool rightOfPair) {
    const IcsInfo& ics = ch.ics;
    const int lengthBits = ics.windowSequence == kEightShort ? 3 : 5;
    const uint32_t escape = (1u << lengthBits) - 1;
    std::memset(ch.bandType, kZeroBand, sizeof ch.bandType);
    for (int g = 0; g < ics.numGroups; ++g) {
        int band = 0;
        while (band < ics.maxSfb) {
            // Past the end the reader yields zeros, which read as book 0 with length 0. The band
            // would then never advance, so this check is what ends the loop.
            if (reader.Overran()) return AAC_ERR_NEED_DATA;
            const int book = static_cast<int>(reader.Read(4));
            if (book == kReservedBook) return AAC_ERR_SYNTAX;
            if ((book == kIntensityInPhase || book == kIntensityOutOfPhase) && !rightOfPair)
                return AAC_ERR_SYNTAX;
            int length = 0;
            uint32_t increment;
            do {
                // An increment with all bits set means that another follows. With 5 bits, a length
                // of 40 is sent as 31 and 9; a length of exactly 31 needs 31 and 0.
                increment = reader.Read(lengthBits);
                length += static_cast<int>(increment);
                // Tested after each increment and before the fill below, so a section cannot write
                // beyond maxSfb.
                if (band + length > ics.maxSfb) return AAC_ERR_SYNTAX;
            } while (increment == escape && !reader.Overran());
            for (int i = 0; i < length; ++i) ch.bandType[g][band + i] = static_cast<uint8_t>(book);
            band += length;
        }
    }
    return AAC_OK;
}

// Keeps three separate running values, for gain, intensity position and noise energy. A band
// changes just the one its type uses, and the difference is taken from the last band of that kind,
// even across groups. With a global gain of 120, symbol 63 makes the first spectral band 123. Zero
// bands take no bits.
int ReadScalefactors(BitReader& reader, ChannelState& ch, int globalGain) {
    const IcsInfo& ics = ch.ics;
    const HuffmanBook& book = kHuffmanBooks[0];
    int gain = globalGain;
    int intensityPosition = 0;
    int noiseEnergy = globalGain - kNoiseOffset;
    bool firstNoise = true;
    ch.hasNoise = false;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            int16_t& value = ch.scalefactor[g][band];
            switch (ch.bandType[g][band]) {
                case kZeroBand: value = 0; break;
                case kIntensityInPhase:
                case kIntensityOutOfPhase:
                    intensityPosition += DecodeSymbol(reader, book) - kScalefactorDiffOffset;
                    if (intensityPosition < -255 || intensityPosition > 255) return AAC_ERR_SYNTAX;
                    value = static_cast<int16_t>(intensityPosition);
                    break;
                case kNoiseBand:
                    // The first noise band has a plain 9-bit value in place of a codeword. With a
                    // global gain of 150 the energy starts at 60, and a raw 270 adds 14, giving
                    // 74. Reading a codeword here would put the rest of the stream out of step.
                    if (firstNoise) {
                        noiseEnergy += static_cast<int>(reader.Read(9)) - kNoisePcmOffset;
                        firstNoise = false;
                    } else {
                        noiseEnergy += DecodeSymbol(reader, book) - kScalefactorDiffOffset;
                    }
                    if (noiseEnergy < -255 || noiseEnergy > 255) return AAC_ERR_SYNTAX;
                    value = static_cast<int16_t>(noiseEnergy);
                    ch.hasNoise = true;
                    break;
                default:
                    gain += DecodeSymbol(reader, book) - kScalefactorDiffOffset;
                    if (gain < 0 || gain > 255) return AAC_ERR_SYNTAX;
                    value = static_cast<int16_t>(gain);
                    break;
            }
        }
    }
    return AAC_OK;
}

// Reads the filters window by window. Short windows use narrower fields, and a window without
// filters has no resolution bit, so the early continue keeps the reader in step.
int ReadTnsData(BitReader& reader, ChannelState& ch) {
    const bool isShort = ch.ics.windowSequence == kEightShort;
    TnsData& tns = ch.tns;
    for (int w = 0; w < ch.ics.numWindows; ++w) {
        tns.numFilters[w] = static_cast<uint8_t>(reader.Read(isShort ? 1 : 2));
        if (tns.numFilters[w] == 0) continue;
        tns.resolution[w] = static_cast<uint8_t>(reader.Read(1));
        for (int f = 0; f < tns.numFilters[w]; ++f) {
            TnsFilter& filter = tns.filters[w][f];
            filter.length = static_cast<uint8_t>(reader.Read(isShort ? 4 : 6));
            filter.order = static_cast<uint8_t>(reader.Read(isShort ? 3 : 5));
            // Checked before the coefficients are read, since order sets how many are written to
            // coef.
            if (filter.order > (isShort ? kMaxTnsOrderShort : kMaxTnsOrderLong)) return AAC_ERR_SYNTAX;
            if (filter.order == 0) continue;
            filter.downward = reader.ReadBit();
            const int compress = static_cast<int>(reader.Read(1));
            // Coefficients take 3 or 4 bits by resolution, one fewer when compressed, and are in
            // two's complement. With 3 bits, raw 5 is at least 4 and becomes 5 - 8 = -3, while raw
            // 3 stays 3.
            const int bits = tns.resolution[w] + 3 - compress;
            for (int i = 0; i < filter.order; ++i) {
                const int raw = static_cast<int>(reader.Read(bits));
                filter.coef[i] = static_cast<int8_t>(raw >= (1 << (bits - 1)) ? raw - (1 << bits) : raw);
            }
        }
    }
    return AAC_OK;
}

// Per spectral book: values per codeword, signed values, largest absolute value + 1 (modulus).
struct BookShape {
    int dimension;
    bool isSigned;
    int modulus;
};
// Indexed by book number; row 0 is a filler, as book 0 has no spectral values. The modulus to the
// power of the dimension is the number of codewords: 81 for 3^4, and 289 for 17^2, the largest,
// which sets the row size of Unpacked.
constexpr BookShape kBookShapes[12] = {
    {0, false, 0}, {4, true, 3},  {4, true, 3},  {4, false, 3},  {4, false, 3},  {2, true, 9},
    {2, true, 9},  {2, false, 8}, {2, false, 8}, {2, false, 13}, {2, false, 13}, {2, false, 17},
};

// The values of every codeword of every book, unpacked once at compile time, with the count of
// non-zero values: the sign bits that follow the codeword in an unsigned book.
struct Codeword {
    int8_t values[4];
    uint8_t nonZero;
};
struct Unpacked {
    Codeword codewords[12][289];
};
// Reads a symbol as a number in base modulus with the first value as its highest digit, so digits
// come off from the last value backwards. In book 1, symbol 50 is 1212 in base 3; less the offset
// of 1 that is 0, 1, 0, 1, with nonZero 2.
constexpr Unpacked UnpackAll() {
    Unpacked u{};
    for (int book = 1; book <= kEscapeBook; ++book) {
        const BookShape shape = kBookShapes[book];
        const int offset = shape.isSigned ? shape.modulus / 2 : 0;
        int count = 1;
        for (int i = 0; i < shape.dimension; ++i) count *= shape.modulus;
        for (int symbol = 0; symbol < count; ++symbol) {
            Codeword& c = u.codewords[book][symbol];
            int rest = symbol;
            for (int i = shape.dimension - 1; i >= 0; --i) {
                c.values[i] = static_cast<int8_t>(rest % shape.modulus - offset);
                rest /= shape.modulus;
                c.nonZero += c.values[i] != 0;
            }
        }
    }
    return u;
}
constexpr Unpacked kUnpacked = UnpackAll();

// The value as the spectrum takes it: dequantised with the band's gain into a float, or kept
// quantised for the pulses, which add to it first.
inline void Store(float& out, int value, float gain) {
    // The limit is applied to the magnitude before the sign is put back, so both signs are capped
    // alike. The value must be within 8191 either way, as it indexes the table.
    const float magnitude = std::min(kPow43[std::abs(value)] * gain, kSpectrumLimit);
    out = std::copysign(magnitude, static_cast<float>(value));
}
inline void Store(int16_t& out, int value, float) { out = static_cast<int16_t>(value); }

// The values of one band of one window (count values) in a book of the given dimension and
// signedness. Each codeword with its sign bits takes at most 20 bits: one fill covers it.
template <int Dimension, bool Signed, bool Escape, typename Output>
int ReadBand(BitReader& reader, const HuffmanBook& book, const Codeword* codewords, Output* out, int count,
             float gain) {
    // A codeword writes Dimension values at once, so count must be a multiple of it or the last
    // one would run past the band.
    for (int k = 0; k < count; k += Dimension) {
        reader.Fill();
        const uint16_t entry = book.lut[reader.PeekFilled(kHuffmanLutBits)];
        int symbol = entry >> 5;
        if (entry != 0) {
            reader.SkipFilled(entry & 31);
        } else {
            // This uses the checked Peek and Skip, but finds the bits already in the cache after
            // the fill, so the unchecked sign read that follows still has enough.
            symbol = DecodeLongSymbol(reader, book);
            if (symbol < 0) return AAC_ERR_SYNTAX;
        }
        const Codeword& c = codewords[symbol];
        uint32_t signs = 0;
        int bit = 0;
        if constexpr (!Signed) {
            // The sign bits of the non-zero values, first value first, taken in one go.
            signs = reader.PeekFilled(4) >> (4 - c.nonZero);
            reader.SkipFilled(c.nonZero);
            bit = c.nonZero;
        }
        for (int i = 0; i < Dimension; ++i) {
            int value = c.values[i];  // NOLINT(bugprone-signed-char-misuse): a small signed number
            if constexpr (!Signed) {
                // Applies the sign without a branch: value ^ -1 plus 1 is -value, and with
                // negative 0 nothing changes. For 2, 0, 1, 0 with sign bits 10, the first value
                // takes the 1 and becomes -2, the zero takes no bit, and the 1 takes the 0 and
                // stays positive.
                const int nonZero = value != 0;
                bit -= nonZero;
                const int negative = static_cast<int>(signs >> bit) & nonZero;
                value = (value ^ -negative) + negative;
            }
            if constexpr (Escape) {
                // The sign bits of both values come before any escape sequence, so the sign is
                // already in place here and is carried over to the escaped magnitude. ReadEscape
                // refills for itself and is not part of the 20 bits.
                if (value == kEscapeValue || value == -kEscapeValue) {
                    const int escaped = ReadEscape(reader);
                    if (escaped < 0) return AAC_ERR_SYNTAX;
                    value = value < 0 ? -escaped : escaped;
                }
            }
            Store(out[k + i], value, gain);
        }
    }
    return AAC_OK;
}

// spectral_data() into `spectrum`: floats dequantised band by band, or the quantised values.
template <typename Output>
int ReadSpectralData(BitReader& reader, ChannelState& ch, Output* spectrum) {
    const IcsInfo& ics = ch.ics;
    // Bands skipped below keep these zeros: zero bands, noise and intensity bands, whose numbers
    // lie above the spectral books, and the bands from maxSfb up.
    std::memset(spectrum, 0, 1024 * sizeof *spectrum);
    int window = 0;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            const int bookIndex = ch.bandType[g][band];
            if (bookIndex == kZeroBand || bookIndex > kEscapeBook) continue;
            const HuffmanBook& book = kHuffmanBooks[bookIndex];
            const Codeword* codewords = kUnpacked.codewords[bookIndex];
            const float gain = Pow2Quarters(ch.scalefactor[g][band] - kScalefactorOffset);
            const int start = ics.swbOffset[band];
            const int count = ics.swbOffset[band + 1] - start;
            // Within a group the stream holds one band for all its windows before the next band,
            // while the output keeps 128 values per window. In a group that starts at window 3,
            // the second window writes from 4 * 128 = 512 plus the band start.
            for (int w = window; w < window + ics.groupLength[g]; ++w) {
                Output* out = spectrum + w * 128 + start;
                int result;
                // Picks a ReadBand built for the book's shape, so that the inner loop has no shape
                // tests. The template arguments must agree with kBookShapes, because the codewords
                // were unpacked from it.
                switch (bookIndex) {
                    case 1:
                    case 2:
                        result = ReadBand<4, true, false>(reader, book, codewords, out, count, gain);
                        break;
                    case 3:
                    case 4:
                        result = ReadBand<4, false, false>(reader, book, codewords, out, count, gain);
                        break;
                    case 5:
                    case 6:
                        result = ReadBand<2, true, false>(reader, book, codewords, out, count, gain);
                        break;
                    case kEscapeBook:
                        result = ReadBand<2, false, true>(reader, book, codewords, out, count, gain);
                        break;
                    default:
                        result = ReadBand<2, false, false>(reader, book, codewords, out, count, gain);
                        break;
                }
                if (result != AAC_OK) return result;
                // One check per band and window is enough: the reader gives zeros past the end,
                // and the loop in ReadBand is bounded by count.
                if (reader.Overran()) return AAC_ERR_NEED_DATA;
            }
        }
        window += ics.groupLength[g];
    }
    return AAC_OK;
}

// pulse_data(): positions and amplitudes to add to the magnitude of quantised long-window values.
int ReadPulses(BitReader& reader, ChannelState& ch, int (&positions)[4], int (&amplitudes)[4], int& count) {
    // Two bits give 1 to 4 pulses, which fit the arrays of four.
    count = static_cast<int>(reader.Read(2)) + 1;
    const int startBand = static_cast<int>(reader.Read(6));
    if (startBand >= ch.ics.numSwb) return AAC_ERR_SYNTAX;
    int position = ch.ics.swbOffset[startBand];
    for (int i = 0; i < count; ++i) {
        // Each offset counts from the pulse before. From a band start of 40, offsets 3, 0 and 5
        // give 43, 43 and 48, so a position can repeat. The sum is checked before it is stored, as
        // it later indexes the 1024 values.
        position += static_cast<int>(reader.Read(5));
        if (position >= 1024) return AAC_ERR_SYNTAX;
        positions[i] = position;
        amplitudes[i] = static_cast<int>(reader.Read(4));
    }
    return AAC_OK;
}

// The quantised values of the spectral bands to the spectrum, as readSpectralData stores them.
void Dequantise(ChannelState& ch) {
    const IcsInfo& ics = ch.ics;
    std::memset(ch.spectrum, 0, sizeof ch.spectrum);
    int window = 0;
    for (int g = 0; g < ics.numGroups; ++g) {
        for (int band = 0; band < ics.maxSfb; ++band) {
            const int type = ch.bandType[g][band];
            // A pulse that landed in a band without a spectral book has no effect, since the band
            // is passed over here.
            if (type == kZeroBand || type > kEscapeBook) continue;
            const float gain = Pow2Quarters(ch.scalefactor[g][band] - kScalefactorOffset);
            for (int w = window; w < window + ics.groupLength[g]; ++w) {
                for (int k = ics.swbOffset[band]; k < ics.swbOffset[band + 1]; ++k)
                    Store(ch.spectrum[w * 128 + k], ch.quantised[w * 128 + k], gain);
            }
        }
        window += ics.groupLength[g];
    }
}

}  // namespace

// Fills in the window layout that the other readers loop over. sampleRateIndex picks the band
// tables and must be a valid index for them.
int ReadIcsInfo(BitReader& reader, IcsInfo& ics, int sampleRateIndex) {
    if (reader.ReadBit()) return AAC_ERR_SYNTAX;  // reserved bit
    ics.windowSequence = static_cast<uint8_t>(reader.Read(2));
    ics.windowShape = static_cast<uint8_t>(reader.Read(1));
    ics.numGroups = 1;
    ics.groupLength[0] = 1;
    if (ics.windowSequence == kEightShort) {
        ics.maxSfb = static_cast<uint8_t>(reader.Read(4));
        const uint32_t grouping = reader.Read(7);
        ics.numWindows = 8;
        // A set bit joins window w to the group before it, the highest bit standing for window 1.
        // Grouping 1100101 gives groups of 3, 1, 2 and 2 windows.
        for (int w = 1; w < 8; ++w) {
            if (grouping & (1u << (7 - w))) {
                ++ics.groupLength[ics.numGroups - 1];
            } else {
                ics.groupLength[ics.numGroups++] = 1;
            }
        }
        ics.numSwb = kNumSwbShort[sampleRateIndex];
        ics.swbOffset = kSwbShort[sampleRateIndex];
        ics.tnsMaxBands = kTnsMaxBandsShort[sampleRateIndex];
    } else {
        ics.maxSfb = static_cast<uint8_t>(reader.Read(6));
        if (reader.ReadBit()) return AAC_ERR_SYNTAX;  // prediction is not part of the LC profile
        ics.numWindows = 1;
        ics.numSwb = kNumSwbLong[sampleRateIndex];
        ics.swbOffset = kSwbLong[sampleRateIndex];
        ics.tnsMaxBands = kTnsMaxBandsLong[sampleRateIndex];
    }
    // Later loops read swbOffset[band + 1] for bands below maxSfb, so this test keeps them inside
    // the table.
    return ics.maxSfb > ics.numSwb ? AAC_ERR_SYNTAX : AAC_OK;
}

// Reads the parts in stream order, each needing the ones before: sections give the band types for
// the scalefactors, and both are needed for the spectrum. With commonWindow, ch.ics must already
// be filled in by the caller, since nothing is read into it here.
int ReadChannelStream(BitReader& reader, ChannelState& ch, bool commonWindow, bool rightOfPair,
                      int sampleRateIndex) {
    const int globalGain = static_cast<int>(reader.Read(8));
    int result = AAC_OK;
    if (!commonWindow && (result = ReadIcsInfo(reader, ch.ics, sampleRateIndex)) != AAC_OK) return result;
    if ((result = ReadSectionData(reader, ch, rightOfPair)) != AAC_OK) return result;
    if ((result = ReadScalefactors(reader, ch, globalGain)) != AAC_OK) return result;

    int pulsePositions[4];
    int pulseAmplitudes[4];
    int pulseCount = 0;
    if (reader.ReadBit()) {
        // Pulse positions count through one long window, so they are refused with eight short
        // ones.
        if (ch.ics.windowSequence == kEightShort) return AAC_ERR_SYNTAX;
        if ((result = ReadPulses(reader, ch, pulsePositions, pulseAmplitudes, pulseCount)) != AAC_OK)
            return result;
    }
    ch.tns.present = reader.ReadBit();
    if (ch.tns.present && (result = ReadTnsData(reader, ch)) != AAC_OK) return result;
    if (reader.ReadBit()) return AAC_ERR_SYNTAX;  // gain control belongs to the SSR profile
    if (pulseCount == 0) return ReadSpectralData(reader, ch, ch.spectrum);

    // With pulses the values are kept quantised: a pulse adds to the magnitude (a zero becomes
    // negative). Escapes reach 8191 and pulses add up to 15; the table of |q|^(4/3) ends at 8191.
    if ((result = ReadSpectralData(reader, ch, ch.quantised)) != AAC_OK) return result;
    // Pulses at the same position add up: a 0 with amplitudes 3 and 2 becomes -3, then -5, while a
    // 4 with amplitude 2 becomes 6.
    for (int i = 0; i < pulseCount; ++i) {
        int16_t& q = ch.quantised[pulsePositions[i]];
        const int magnitude = std::min(std::abs(q) + pulseAmplitudes[i], kMaxQuantised);
        q = static_cast<int16_t>(q > 0 ? magnitude : -magnitude);
    }
    Dequantise(ch);
    return reader.Overran() ? AAC_ERR_NEED_DATA : AAC_OK;
}

// Returns the channel count of a program config element, or -1 for another object type or when
// coupling elements are listed. The fields are read to the end even then, which leaves the reader
// behind the element. sampleRateIndex gets the raw 4-bit value, 0 to 15.
int ReadProgramConfig(BitReader& reader, int* sampleRateIndex) {
    reader.Read(4);  // element instance tag
    const int objectType = static_cast<int>(reader.Read(2));
    *sampleRateIndex = static_cast<int>(reader.Read(4));
    const int front = static_cast<int>(reader.Read(4));
    const int side = static_cast<int>(reader.Read(4));
    const int back = static_cast<int>(reader.Read(4));
    const int lfe = static_cast<int>(reader.Read(2));
    const int assocData = static_cast<int>(reader.Read(3));
    const int coupling = static_cast<int>(reader.Read(4));
    if (reader.ReadBit()) reader.Read(4);  // mono mixdown element
    if (reader.ReadBit()) reader.Read(4);  // stereo mixdown element
    if (reader.ReadBit()) reader.Read(3);  // matrix mixdown index and pseudo surround
    int channels = lfe;
    // One bit per element tells a channel pair from a single channel. Two front elements, one
    // single and one pair, with a back pair and one LFE give 3 + 2 + 1 = 6.
    for (int i = 0; i < front + side + back; ++i) {
        channels += reader.ReadBit() ? 2 : 1;
        reader.Read(4);  // element instance tag
    }
    // These tags and the 5-bit coupling entries below add no channels, but must be consumed to
    // reach the comment field.
    for (int i = 0; i < lfe + assocData; ++i) reader.Read(4);
    for (int i = 0; i < coupling; ++i) reader.Read(5);
    // Alignment counts from where the reader was created, so that has to be the byte boundary the
    // element is aligned to.
    reader.ByteAlign();
    const int commentBytes = static_cast<int>(reader.Read(8));
    for (int i = 0; i < commentBytes; ++i) reader.Read(8);
    return (objectType == 1 && coupling == 0) ? channels : -1;
}

}  // namespace aac
