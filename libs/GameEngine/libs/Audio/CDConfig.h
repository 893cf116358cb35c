#pragma once
// Values shared by the audio classes: the refusal results of a play, the
// "no buffer" sound id, pool and table sizes, and the notification names.
#include <AL/al.h>

#include <string>

// Answered by a play in place of an OpenAL source id; both lie outside the
// range of real source ids.
// No free source in the group, a bad group id, or OpenAL failed to start the sound.
constexpr ALuint CDSourceUnavailable = 0xFEEDFAC;
// The engine is disabled or not functioning, the sound id is not a loaded
// buffer, or the group refuses plays.
constexpr ALuint CDPlayRefused = 0xFEEDBAB;

// A file with no buffer.
constexpr int CDBufferNone = -1;

// The source pool holds at most this many OpenAL sources.
constexpr int CD_SOURCE_LIMIT = 32;
// The buffer table starts with this many records and grows in steps of the increment.
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;

// States of a buffer record; only a loaded buffer can be played.
constexpr int CD_BS_EMPTY = 0;
constexpr int CD_BS_LOADED = 1;
constexpr int CD_BS_FAILED = 2;

// A play failed while no OpenAL context was current (posted with object nil).
inline const std::string kCDN_BadAlContext = "kCDN_BadAlContext";
// The shared audio manager exists (posted on the thread that created it).
inline const std::string kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";
// An asynchronous buffer load has finished (posted on the loader's thread).
inline const std::string kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";
