// Stream level of the AAC decoder: ADTS and ADIF headers, the syntax elements of a raw data
// block, and the output interleaving.
#include "codecs/aac_decoder.h"

#include "aac_state.h"
#include "aac_steps.h"
#include "aac_tables.h"

#include <cstring>
#include <initializer_list>
#include <new>

using namespace aac;

namespace {

// The values are the 3-bit ids read from the stream, so they cannot be renumbered.
enum ElementId { kSce = 0, kCpe = 1, kCce = 2, kLfe = 3, kDse = 4, kPce = 5, kFil = 6, kEnd = 7 };

constexpr int kAdtsHeaderBytes = 7;
constexpr int kProfileLowComplexity = 1;  // ADTS profile field: object type - 1
// Channels of the ADTS channel configurations 1 to 7.
constexpr int kConfigChannels[8] = {0, 1, 2, 3, 4, 5, 6, 8};

// Parses the ADTS header at data; AAC_OK, AAC_ERR_NEED_DATA or AAC_ERR_ADTS_HEADER.
int ParseAdtsHeader(const uint8_t* data, int length, AdtsHeader& h, int& headerBytes) {
    // The fields read below add up to 56 bits, exactly these seven bytes.
    if (length < kAdtsHeaderBytes) return AAC_ERR_NEED_DATA;
    BitReader r(data, static_cast<size_t>(length));
    if (r.Read(12) != 0xFFF) return AAC_ERR_ADTS_HEADER;
    r.Read(1);  // ID: MPEG-4 or MPEG-2
    const int layer = static_cast<int>(r.Read(2));
    h.protectionAbsent = static_cast<int>(r.Read(1));
    h.profile = static_cast<int>(r.Read(2));
    h.sampleRateIndex = static_cast<int>(r.Read(4));
    r.Read(1);  // private bit
    h.channelConfig = static_cast<int>(r.Read(3));
    r.Read(4);  // original/copy, home, copyright identification bit and start
    h.frameLength = static_cast<int>(r.Read(13));
    r.Read(11);  // buffer fullness
    // The field holds the count less one, so a frame has 1 to 4 raw blocks.
    h.rawBlocks = static_cast<int>(r.Read(2)) + 1;
    // Checked before the frame length, so a false header is rejected at once instead of waiting
    // for bytes that may never come. The rate index later selects an entry of kSampleRates.
    if (layer != 0 || h.profile != kProfileLowComplexity || h.sampleRateIndex >= kNumSampleRates)
        return AAC_ERR_ADTS_HEADER;
    headerBytes = kAdtsHeaderBytes;
    // A protected frame adds a 2-byte CRC and, for each raw block after the first, a 2-byte
    // position. Three blocks give 7 + 2 + 4 = 13 bytes.
    if (!h.protectionAbsent) headerBytes += 2 + (h.rawBlocks > 1 ? 2 * (h.rawBlocks - 1) : 0);
    // Keeps the payload size, frame length less header, from going negative.
    if (h.frameLength < headerBytes) return AAC_ERR_ADTS_HEADER;
    return h.frameLength > length ? AAC_ERR_NEED_DATA : AAC_OK;
}

// adif_header(); the number of bytes it takes, or an error.
int ParseAdifHeader(AacDecoder* d, const uint8_t* data, int length, int& headerBytes) {
    BitReader r(data, static_cast<size_t>(length));
    if (r.Read(16) != 0x4144 || r.Read(16) != 0x4946) return AAC_ERR_ADIF_HEADER;  // "ADIF"
    if (r.ReadBit()) {
        for (int i = 0; i < 9; ++i) r.Read(8);  // copyright identification
    }
    r.Read(2);  // original/copy, home
    const bool constantRate = !r.ReadBit();
    r.Read(23);  // bit rate
    const int configs = static_cast<int>(r.Read(4)) + 1;
    int channels = 0;
    int rateIndex = -1;
    for (int i = 0; i < configs; ++i) {
        // The field precedes each program config, and only in constant-rate streams.
        if (constantRate) r.Read(20);  // buffer fullness
        int index = 0;
        const int declared = ReadProgramConfig(r, &index);
        // Tested before the values are judged, so a truncated header asks for more data instead of
        // being called invalid.
        if (r.Overran()) return AAC_ERR_NEED_DATA;
        // The decoder keeps one sample rate, so every program must name the same one; rateIndex is
        // -1 until the first has been read.
        if (declared < 0 || index >= kNumSampleRates || (rateIndex >= 0 && index != rateIndex))
            return AAC_ERR_ADIF_HEADER;
        rateIndex = index;
        channels += declared;
    }
    if (r.Overran()) return AAC_ERR_NEED_DATA;
    if (channels > kMaxChannels) return AAC_ERR_TOO_MANY_CHANNELS;
    if (channels == 0) return AAC_ERR_ADIF_HEADER;
    // The decoder is written only after all checks have passed, so a failed attempt can be
    // repeated with more input.
    d->channels = channels;
    d->sampleRateIndex = rateIndex;
    d->sampleRate = kSampleRates[rateIndex];
    d->profile = 1;
    headerBytes = static_cast<int>(r.BytesUsed());
    return AAC_OK;
}

void ReadDataStream(BitReader& r, AacDecoder* d) {
    r.Read(4);  // element instance tag
    const bool align = r.ReadBit();
    int count = static_cast<int>(r.Read(8));
    // 255 announces a second length byte: 255 followed by 10 means 265 bytes, and the largest
    // count is 510.
    if (count == 255) count += static_cast<int>(r.Read(8));
    if (align) r.ByteAlign();
    for (int i = 0; i < count; ++i) d->dataStream[i] = static_cast<uint8_t>(r.Read(8));
    d->dataStreamLength = count;
}

void ReadFill(BitReader& r, AacDecoder* d) {
    int count = static_cast<int>(r.Read(4));
    // 15 is an escape whose extra byte counts from 14: 15 followed by 20 gives 34 bytes, and the
    // largest count is 269.
    if (count == 15) count += static_cast<int>(r.Read(8)) - 1;
    for (int i = 0; i < count; ++i) d->fill[i] = static_cast<uint8_t>(r.Read(8));
    d->fillLength = count;
}

int DecodeSingle(AacDecoder* d, BitReader& r, ChannelState& ch) {
    WorkingState& s = *d->state;
    const int result = ReadChannelStream(r, ch, false, false, d->sampleRateIndex);
    if (result != AAC_OK) return result;
    s.msMaskPresent = 0;
    // Noise is filled in before TNS so that the filter shapes it too, and synthesis needs the
    // finished spectrum.
    SubstituteNoise(s, ch, nullptr);
    ApplyTns(ch);
    Synthesise(s, ch);
    // Accumulated over the elements of a block; DecodeRawBlock clears both flags at its start.
    d->tnsUsed |= ch.tns.present;
    d->pnsUsed |= ch.hasNoise;
    return AAC_OK;
}

int DecodePair(AacDecoder* d, BitReader& r, ChannelState& left, ChannelState& right) {
    WorkingState& s = *d->state;
    const bool commonWindow = r.ReadBit();
    // The mask outlives the element. Without this reset, a pair with separate windows would
    // inherit the previous pair's mask, and SubstituteNoise would tie its noise bands together.
    s.msMaskPresent = 0;
    if (commonWindow) {
        int result = ReadIcsInfo(r, left.ics, d->sampleRateIndex);
        if (result != AAC_OK) return result;
        // The shared layout is in the stream once, so right needs its copy before its own channel
        // stream is read.
        right.ics = left.ics;
        // 0 means no band uses the mask, 1 that a bit follows for each band, 2 that all bands are
        // set; 3 is refused.
        s.msMaskPresent = static_cast<int>(r.Read(2));
        if (s.msMaskPresent == 3) return AAC_ERR_SYNTAX;
        for (int g = 0; g < left.ics.numGroups; ++g)
            for (int band = 0; band < left.ics.maxSfb; ++band)
                s.msUsed[g][band] = s.msMaskPresent == 2   ? 1
                                    : s.msMaskPresent == 1 ? static_cast<uint8_t>(r.Read(1))
                                                           : 0;
    }
    int result = ReadChannelStream(r, left, commonWindow, false, d->sampleRateIndex);
    if (result == AAC_OK) result = ReadChannelStream(r, right, commonWindow, true, d->sampleRateIndex);
    if (result != AAC_OK) return result;
    if (!commonWindow) {
        // Intensity needs a shared window; without one the bands mean nothing.
        for (int g = 0; g < right.ics.numGroups; ++g)
            for (int band = 0; band < right.ics.maxSfb; ++band)
                if (right.bandType[g][band] == kIntensityInPhase ||
                    right.bandType[g][band] == kIntensityOutOfPhase)
                    return AAC_ERR_SYNTAX;
    }
    SubstituteNoise(s, left, &right);
    // Stereo comes after noise and before TNS: each channel's filter must act on its own separated
    // spectrum, and intensity must copy left before left is filtered.
    if (commonWindow) ApplyStereo(s, left, right);
    for (ChannelState* ch : {&left, &right}) {
        ApplyTns(*ch);
        Synthesise(s, *ch);
        d->tnsUsed |= ch->tns.present;
        d->pnsUsed |= ch->hasNoise;
    }
    return AAC_OK;
}

// raw_data_block(): decodes its elements until END; the channels found go to *channels.
int DecodeRawBlock(AacDecoder* d, BitReader& r, int* channels) {
    WorkingState& s = *d->state;
    // Also the slot of the next channel. Overlap buffers live in these slots, so a channel
    // continues its previous block only if the elements keep their order.
    int used = 0;
    d->tnsUsed = false;
    d->pnsUsed = false;
    for (;;) {
        // Stops the loop when truncated input never delivers END. An overrun inside an element is
        // caught here on the next pass, or after the loop.
        if (r.Overran()) return AAC_ERR_NEED_DATA;
        const int id = static_cast<int>(r.Read(3));
        d->previousElement = d->currentElement;
        d->currentElement = id;
        if (id == kEnd) break;
        // Peek leaves the tag for the element's own reader. A fill element has no tag; its next
        // four bits are the length.
        if (id != kFil) d->elementTag = static_cast<int>(r.Peek(4));
        int result = AAC_OK;
        switch (id) {
            case kSce:
            case kLfe:
                r.Read(4);
                if (used + 1 > kMaxChannels) return AAC_ERR_TOO_MANY_CHANNELS;
                result = DecodeSingle(d, r, s.channels[used]);
                used += 1;
                break;
            case kCpe:
                r.Read(4);
                // Both slots must exist before DecodePair gets references to them.
                if (used + 2 > kMaxChannels) return AAC_ERR_TOO_MANY_CHANNELS;
                result = DecodePair(d, r, s.channels[used], s.channels[used + 1]);
                used += 2;
                break;
            case kCce: return AAC_ERR_COUPLING;
            case kDse: ReadDataStream(r, d); break;
            case kPce: {
                int index = 0;
                // Read only to move past the element; its results are not used.
                ReadProgramConfig(r, &index);
                break;
            }
            case kFil: ReadFill(r, d); break;
        }
        if (result != AAC_OK) return result;
    }
    // A raw block is padded to a whole byte, so the byte count taken afterwards points at what
    // follows it.
    r.ByteAlign();
    if (r.Overran()) return AAC_ERR_NEED_DATA;
    *channels = used;
    return AAC_OK;
}

void Interleave(const AacDecoder* d, int16_t* output) {
    const WorkingState& s = *d->state;
    if (d->channels == 1) {
        std::memcpy(output, s.channels[0].pcm, sizeof s.channels[0].pcm);
        return;
    }
    for (int n = 0; n < kAacSamplesPerChannel; ++n) {
        // Sample 3 of the two channels goes to output[6] and output[7].
        output[2 * n] = s.channels[0].pcm[n];
        output[2 * n + 1] = s.channels[1].pcm[n];
    }
}

// Decodes one raw block of [data, data + length) and checks its channels against the stream's.
int DecodeBlock(AacDecoder* d, const uint8_t* data, int length, int16_t* output, int capacity,
                int& bytesUsed) {
    BitReader r(data, static_cast<size_t>(length));
    int channels = 0;
    const int result = DecodeRawBlock(d, r, &channels);
    // Set before the result is checked, because DecodeAdif moves past the bytes read even on a
    // syntax error.
    bytesUsed = static_cast<int>(r.BytesUsed());
    if (result != AAC_OK) return result;
    // Zero means the header gave no channel count. The first block that decodes settles it, and
    // later blocks must match.
    if (d->channels == 0) {
        if (channels == 0) return AAC_ERR_NO_CHANNELS;
        d->channels = channels;
    }
    if (channels != d->channels) return AAC_ERR_SYNTAX;
    // Needed for a count settled just above, which the callers could not check in advance.
    if (capacity < d->channels * kAacSamplesPerChannel) return AAC_ERR_OUTPUT_SPACE;
    Interleave(d, output);
    ++d->frameCount;
    return AAC_OK;
}

// Each call decodes at most one raw block. rawBlocksLeft and frameBytesLeft carry the rest of a
// frame to the next call, where headerBytes stays 0 because p already points at a block.
int DecodeAdts(AacDecoder* d, const uint8_t*& p, int& left, int16_t* output, int capacity) {
    int headerBytes = 0;
    if (d->rawBlocksLeft == 0) {
        const int sync = AacFindSyncWord(p, left);
        if (sync < 0) return AAC_ERR_NEED_DATA;
        AdtsHeader h;
        int result = ParseAdtsHeader(p + sync, left - sync, h, headerBytes);
        // Nothing has been consumed, so the caller can append data and call again.
        if (result == AAC_ERR_NEED_DATA) return result;
        if (result == AAC_OK && h.channelConfig != 0 && kConfigChannels[h.channelConfig] > kMaxChannels)
            result = AAC_ERR_TOO_MANY_CHANNELS;
        if (result != AAC_OK) {
            // Step past the sync word (a false one, or a frame this decoder cannot play).
            const int skip = result == AAC_ERR_TOO_MANY_CHANNELS ? h.frameLength : 1;
            p += sync + skip;
            left -= sync + skip;
            return result;
        }
        const int channels = kConfigChannels[h.channelConfig];
        // Returns before the input or the decoder changes, so the same frame can be tried again
        // with a larger buffer.
        if (channels != 0 && capacity < channels * kAacSamplesPerChannel) return AAC_ERR_OUTPUT_SPACE;
        // Successive frames with configuration 0 keep the count learned from their elements. A
        // change from, say, 2 to 0 clears it so that it is learned anew.
        if (channels != 0 || d->adts.channelConfig != 0)
            d->channels = channels;  // 0: counted from the elements
        p += sync;
        left -= sync;
        d->adts = h;
        d->sampleRateIndex = h.sampleRateIndex;
        d->sampleRate = kSampleRates[h.sampleRateIndex];
        d->profile = 1;
        d->rawBlocksLeft = h.rawBlocks;
        d->frameBytesLeft = h.frameLength - headerBytes;
    } else if (d->frameBytesLeft > left) {
        // The frame was complete when its header was read, but a later call may bring fewer bytes.
        return AAC_ERR_NEED_DATA;
    } else if (d->channels != 0 && capacity < d->channels * kAacSamplesPerChannel) {
        return AAC_ERR_OUTPUT_SPACE;
    }
    const uint8_t* block = p + headerBytes;
    int used = 0;
    // Bounded by the frame, so the reader does not run on into the next header.
    int result = DecodeBlock(d, block, d->frameBytesLeft, output, capacity, used);
    if (result == AAC_ERR_NEED_DATA) result = AAC_ERR_SYNTAX;  // the frame is complete, its elements are not
    // With a single raw block the CRC is already part of headerBytes.
    const bool blockCheck = !d->adts.protectionAbsent && d->adts.rawBlocks > 1;
    used += blockCheck ? 2 : 0;  // CRC after each raw block of a protected multi-block frame
    // An error, the last block or a count past the end closes the frame. If 193 bytes remain and
    // the last block uses 190, the other 3 are dropped, and the next call looks for a new sync
    // word.
    if (result != AAC_OK || --d->rawBlocksLeft == 0 || used > d->frameBytesLeft) {
        used = d->frameBytesLeft;  // the rest of the frame
        d->rawBlocksLeft = 0;
    }
    p += headerBytes + used;
    left -= headerBytes + used;
    d->frameBytesLeft -= used;
    return result;
}

int DecodeAdif(AacDecoder* d, const uint8_t*& p, int& left, int16_t* output, int capacity) {
    if (capacity < d->channels * kAacSamplesPerChannel) return AAC_ERR_OUTPUT_SPACE;
    int used = 0;
    const int result = DecodeBlock(d, p, left, output, capacity, used);
    // ADIF has no frame length, so running out of bits means the block is incomplete; the input
    // stays put for another attempt.
    if (result == AAC_ERR_NEED_DATA) return result;
    p += used;
    left -= used;
    return result;
}

}  // namespace

// Returns null if either allocation fails, releasing the first when the second does. The caller
// passes the result to AacFreeDecoder.
AacDecoder* AacInitDecoder() {
    AacDecoder* d = new (std::nothrow) AacDecoder{};
    if (!d) return nullptr;
    d->state = new (std::nothrow) WorkingState{};
    if (!d->state) {
        delete d;
        return nullptr;
    }
    return d;
}

void AacFreeDecoder(AacDecoder* decoder) {
    if (!decoder) return;
    delete decoder->state;
    delete decoder;
}

// Gives the offset of the first match, or -1 for null input or no match. A lone 0xFF at the end is
// not reported, as its second byte is still to come.
int AacFindSyncWord(const uint8_t* data, int length) {
    if (!data) return -1;
    for (int i = 0; i + 1 < length; ++i) {
        // The sync word is twelve set bits: FF F1 matches, FF EF does not.
        if (data[i] == 0xFF && data[i + 1] >= 0xF0) return i;
    }
    return -1;
}

// Advances *input and lowers *bytesLeft by what was consumed, on many errors too, so callers
// should go on from the updated values.
int AacDecode(AacDecoder* decoder, const uint8_t** input, int* bytesLeft, int16_t* output,
              int outputCapacity) {
    if (!decoder) return AAC_ERR_NULL_DECODER;
    if (!decoder->state) return AAC_ERR_NO_WORKING_STATE;
    if (!input || !*input || !bytesLeft || *bytesLeft <= 0) return AAC_ERR_NEED_DATA;
    if (!output) return AAC_ERR_OUTPUT_SPACE;
    const uint8_t* p = *input;
    int left = *bytesLeft;

    if (decoder->format == kFormatUnknown) {
        // Four bytes are needed to tell the formats apart; the choice then holds for later calls.
        if (left < 4) return AAC_ERR_NEED_DATA;
        if (std::memcmp(p, "ADIF", 4) == 0) {
            int headerBytes = 0;
            const int result = ParseAdifHeader(decoder, p, left, headerBytes);
            // The format stays unknown and the input unmoved, so the next call parses the header
            // from its start.
            if (result != AAC_OK) return result;
            decoder->format = kFormatAdif;
            p += headerBytes;
            left -= headerBytes;
            *input = p;
            *bytesLeft = left;
        } else {
            // Anything else is taken as ADTS, whose sync search passes over leading bytes that are
            // not a header.
            decoder->format = kFormatAdts;
        }
    }
    const int result = decoder->format == kFormatAdif ? DecodeAdif(decoder, p, left, output, outputCapacity)
                                                      : DecodeAdts(decoder, p, left, output, outputCapacity);
    *input = p;
    *bytesLeft = left;
    return result;
}

void AacGetFrameInfo(const AacDecoder* decoder, AacFrameInfo* info) {
    if (!info) return;
    *info = AacFrameInfo{};
    // With no decoder the caller still gets a cleared structure.
    if (!decoder) return;
    info->channels = decoder->channels;
    info->coreSampleRate = decoder->sampleRate;
    info->outputSampleRate = decoder->sampleRate;
    info->bitsPerSample = 16;
    // Counts the samples of all channels together, not per channel.
    info->outputSamples = decoder->channels * kAacSamplesPerChannel;
    info->profile = decoder->profile;
    info->tnsUsed = decoder->tnsUsed;
    info->pnsUsed = decoder->pnsUsed;
}
