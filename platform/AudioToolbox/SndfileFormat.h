#pragma once
// Internal to the audio-file stand-ins: how a libsndfile file is described
// in the platform's terms.
#include <sndfile.h>

#include <string>

#include "AudioToolbox/CoreAudioTypes.h"

namespace audiotoolbox_detail {

// The stream description of an open file. Linear PCM subtypes report their
// bit depth, signedness and byte order (big-endian when the raw bytes are
// stored that way, whether by an explicit RIFX header or by the container's
// own convention, as in AIFF); everything else reports a compressed format id
// with no fixed frame layout.
AudioStreamBasicDescription describe(SNDFILE* file, const SF_INFO& info);

// Opens a file for reading; answers the status the services report.
OSStatus openForReading(const std::string& path, SNDFILE** outFile, SF_INFO* outInfo);

}  // namespace audiotoolbox_detail
