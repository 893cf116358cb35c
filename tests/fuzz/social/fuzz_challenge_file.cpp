// A received challenge's record kept in a file between runs, read back from
// whatever bytes the file holds: nothing or one record, which writes out as
// a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "OFChallenge.h"
#include "OFChallengeService.h"
#include "OFChallengeToUser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFChallengeToUser* record = OFChallengeService::readChallengeToUserFromData(NSData::dataWithBytes(data, size));
    if (!record) return 0;
    record->formattedResultDescription();
    std::string xml = record->toResourceArrayXml();
    OFChallengeToUser* back =
        OFChallengeService::readChallengeToUserFromData(NSData::dataWithBytes(xml.data(), xml.size()));
    if (!back) __builtin_trap();
    if (back->resourceId() != record->resourceId() || back->resultDescription() != record->resultDescription() ||
        back->result() != record->result() || back->isCompleted() != record->isCompleted())
        __builtin_trap();
    return 0;
}
