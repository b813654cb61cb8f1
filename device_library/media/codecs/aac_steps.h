// The decoding steps of one syntax element, in the order AacDecode runs them.
#pragma once

#include "aac_state.h"

namespace aac {

// ics_info(); AAC_OK or AAC_ERR_SYNTAX.
int ReadIcsInfo(BitReader& reader, IcsInfo& ics, int sampleRateIndex);

// individual_channel_stream(): gain, sections, scalefactors, pulses, TNS data and the spectrum,
// dequantised, into channel.spectrum (noise and intensity bands 0). The ics_info comes first
// unless the element shares one window. rightOfPair permits intensity bands.
int ReadChannelStream(BitReader& reader, ChannelState& channel, bool commonWindow, bool rightOfPair,
                      int sampleRateIndex);

// Noise bands of one channel, or of a pair (right may be null); pairs share the noise of bands
// coded M/S in both channels.
void SubstituteNoise(WorkingState& state, ChannelState& left, ChannelState* right);

// M/S and intensity stereo of a channel pair with a common window.
void ApplyStereo(const WorkingState& state, ChannelState& left, ChannelState& right);

// Temporal noise shaping filters over the spectrum.
void ApplyTns(ChannelState& channel);

// Inverse MDCT, windowing and overlap-add into channel.pcm.
void Synthesise(WorkingState& state, ChannelState& channel);

// Reads program_config_element() and returns the channels it declares (a pair counts twice),
// or -1 when it is not a low-complexity configuration without coupling channels.
int ReadProgramConfig(BitReader& reader, int* sampleRateIndex);

}  // namespace aac
